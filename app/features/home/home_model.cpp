/*
 * Works out the lists and measurements behind the home screen, keeping no state beyond two
 * constant category lists. homeLists splits the feed into hero stories and the rest; HomeScreen
 * cuts the visible part from that rest and hands feedKey to its growing list. personalizedForYou
 * counts the reader's categories, scores articles through personalScore and sorts them. The
 * remaining functions turn widths into columns, heights and flags.
 */
#include "home_model.h"

#include "core/state/app_state.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace home {

const QList<NewsCategory> &stripCategories()
{
    static const QList<NewsCategory> list{
        NewsCategory::top,     NewsCategory::world,   NewsCategory::china,    NewsCategory::business,
        NewsCategory::tech,    NewsCategory::sports,  NewsCategory::culture,  NewsCategory::health,
        NewsCategory::society, NewsCategory::politics, NewsCategory::opinion, NewsCategory::special,
        NewsCategory::video,
    };
    return list;
}

const QList<NewsCategory> &highlightCategories()
{
    // Dropping the first entry relies on top standing first in stripCategories.
    static const QList<NewsCategory> list = stripCategories().mid(1);
    return list;
}

QList<NewsArticle> withoutIds(const QList<NewsArticle> &feed, const QList<NewsArticle> &featured)
{
    if (featured.isEmpty())
        return feed;
    QSet<QString> ids;
    for (const NewsArticle &article : featured)
        ids.insert(article.id());
    QList<NewsArticle> rest;
    rest.reserve(feed.size());
    for (const NewsArticle &article : feed) {
        if (!ids.contains(article.id()))
            rest.append(article);
    }
    return rest;
}

HomeLists homeLists(const AppState &state)
{
    HomeLists lists;
    lists.feed = state.feed();
    if (state.selectedCategory() == NewsCategory::top)
        lists.featured = state.featured();
    // Outside the top category featured is still empty here, so rest is the whole feed.
    lists.rest = withoutIds(lists.feed, lists.featured);
    return lists;
}

QString feedKey(const AppState &state)
{
    return state.language().code() + QLatin1Char('|') + state.selectedCategory().name() + QLatin1Char('|') +
           (state.mostRead() ? QStringLiteral("true") : QStringLiteral("false"));
}

qint64 personalScore(const NewsArticle &article, int categoryCount, const QDateTime &now)
{
    // Whole hours, truncated towards zero (a story dated in the future gains nothing beyond its hours).
    const qint64 hours = article.publishedAt().msecsTo(now) / 3600000;
    // With a count of 3, 250 views and an age of 5 hours 30 minutes this gives 3000 + 250 - 10 =
    // 3240. A story dated 90 minutes ahead has -1 hours and gains 2 points.
    return qint64(categoryCount) * 1000 + article.views() - 2 * hours;
}

QList<NewsArticle> personalizedForYou(const AppState &state, const QList<NewsArticle> &articles,
                                      const QDateTime &now)
{
    if (!state.profile() || !state.personalizationEnabled() || state.feedPersonalized())
        return articles;

    const ContentRepository &repository = state.repository();
    QHash<int, int> counts; // category index -> count
    const QList<ArticleHistory> history = state.historyItems();
    for (qsizetype i = 0; i < history.size() && i < 30; ++i) {
        // An entry the repository can't find adds no count but still uses up one of the 30 places.
        if (const std::optional<NewsArticle> article = repository.byId(history.at(i).article.id()))
            ++counts[article->category().index()];
    }
    for (const QString &id : state.bookmarks()) {
        // An article both read and bookmarked adds to its category in both loops.
        if (const std::optional<NewsArticle> article = repository.byId(id))
            ++counts[article->category().index()];
    }
    // Without any counts the sort would go by views and age alone, so the feed order is kept
    // instead.
    if (counts.isEmpty())
        return articles;

    struct Scored {
        qint64 score;
        NewsArticle article;
    };
    std::vector<Scored> scored;
    scored.reserve(size_t(articles.size()));
    for (const NewsArticle &article : articles)
        scored.push_back({personalScore(article, counts.value(article.category().index()), now), article});
    // A plain sort could shuffle articles with equal scores; the stable one leaves them in feed
    // order.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored &a, const Scored &b) { return a.score > b.score; });
    QList<NewsArticle> result;
    result.reserve(articles.size());
    for (const Scored &s : scored)
        result.append(s.article);
    return result;
}

int wideGridColumns(int pageWidth)
{
    // The limit itself belongs to the smaller layout: 980 gives 2 columns, 981 gives 3.
    return pageWidth > 980 ? 3 : 2;
}

bool wideHeroIsWide(int heroWidth)
{
    return heroWidth > 720;
}

NarrowGrid narrowGrid(int windowWidth)
{
    // Widths up to 620 keep the struct's 2 columns and 252 height; from 361 they show the summary
    // too.
    NarrowGrid grid;
    if (windowWidth > 620) {
        grid.columns = 3;
        grid.cellHeight = 300;
    }
    grid.showSummary = windowWidth > 360;
    return grid;
}

int carouselHeight(int windowWidth)
{
    return windowWidth >= 380 ? 292 : 260;
}

} // namespace home
