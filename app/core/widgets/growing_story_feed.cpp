/*
 * Keeps one story view showing the first part of a longer list: the list is stored here, the
 * InfiniteFeed says how many articles are visible, and its changed() signal leads back to show().
 */
#include "growing_story_feed.h"

#include "feed_loading_indicator.h"
#include "story_feed_view.h"

GrowingStoryFeed::GrowingStoryFeed(StoryFeedView *view, FeedLoadingIndicator *indicator, QAbstractScrollArea *area,
                                   QObject *screen)
    : QObject(screen), m_feed(new InfiniteFeed(this)), m_view(view), m_indicator(indicator)
{
    m_feed->attach(area, [this] { return int(m_list.size()); });
    connect(m_feed, &InfiniteFeed::changed, this, &GrowingStoryFeed::show);
    if (m_indicator)
        m_indicator->hide();
}

void GrowingStoryFeed::setList(const QString &key, const QList<NewsArticle> &list)
{
    // The list is replaced before syncFeed(), because the feed reads its length through the
    // callback given to attach().
    m_list = list;
    m_feed->syncFeed(key);
    show();
}

void GrowingStoryFeed::show()
{
    if (m_view)
        m_view->setArticles(m_list.mid(0, std::min<qsizetype>(m_feed->visibleCount(), m_list.size())));
    if (m_indicator)
        m_indicator->setVisible(m_feed->loadingMore());
}
