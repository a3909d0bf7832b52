#pragma once

#include "core/models/news_article.h"

#include <QList>
#include <QStringList>

// The ids of articles in their order: how tests compare the lists the repository and the state give.
inline QStringList ids(const QList<NewsArticle> &articles) {
    QStringList list;
    list.reserve(articles.size());
    for (const NewsArticle &article : articles)
        list.append(article.id());
    return list;
}
