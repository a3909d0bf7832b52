#pragma once

#include "core/models/news_article.h"

#include <QList>

// The reader's own feed as the backend ranks it. `personalized` is false when the backend fell back to a
// general list (a new reader, or personalisation switched off).
struct PersonalizedFeed {
    QList<NewsArticle> items;
    bool personalized = false;
};
