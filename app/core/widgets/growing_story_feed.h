#pragma once

#include "core/models/news_article.h"
#include "infinite_feed.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class FeedLoadingIndicator;
class QAbstractScrollArea;
class StoryFeedView;

// Wires a growing list together for a screen whose list is one StoryFeedView: the whole list and its key
// go in, the view shows the first visibleCount() articles and the indicator shows while a page is being
// added; the area's scrolling asks for more.
//
//     m_growing = new GrowingStoryFeed(m_view, m_indicator, m_scrollArea, this);
//     ...on every refresh:
//     m_growing->setList(language + "|" + query, results);
//
// Screens that split their list over several views (the home grids) use InfiniteFeed directly.
class GrowingStoryFeed : public QObject {
    Q_OBJECT
public:
    GrowingStoryFeed(StoryFeedView *view, FeedLoadingIndicator *indicator, QAbstractScrollArea *area,
                     QObject *screen);

    InfiniteFeed *feed() const { return m_feed; }
    const QList<NewsArticle> &list() const { return m_list; }

    // The screen's whole list and the key that defines it; a new key starts again at one page.
    void setList(const QString &key, const QList<NewsArticle> &list);

private:
    void show();

    InfiniteFeed *m_feed;
    QPointer<StoryFeedView> m_view;
    QPointer<FeedLoadingIndicator> m_indicator;
    QList<NewsArticle> m_list;
};
