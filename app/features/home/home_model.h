#pragma once

#include "core/models/clock.h"
#include "core/models/news_article.h"
#include "core/models/news_category.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>

class AppState;

// What the home screen shows, worked out from the application state on every refresh, and the
// measurements that decide its layouts. Kept apart from the widgets so the rules can be checked alone.
namespace home {

// Windows narrower than this get the narrow layout.
inline constexpr int narrowBelow = 760;

// The home's clocks; tests pass shorter ones.
struct HomeTiming {
    std::chrono::milliseconds carouselInterval{6000}; // the carousel moves on by itself
    std::chrono::milliseconds carouselPage{520};      // one page's slide
    std::chrono::milliseconds carouselDots{250};      // the page dots follow
    std::chrono::milliseconds sortToggle{180};        // the selected segment slides over
    std::chrono::milliseconds stripUnderline{220};    // the category underline grows
};

// The categories of the strip, in order (13, top first), and of the channel highlights (the same without
// top).
const QList<NewsCategory> &stripCategories();
const QList<NewsCategory> &highlightCategories();

struct HomeLists {
    QList<NewsArticle> feed;     // the home feed of the selected category, in its order
    QList<NewsArticle> featured; // the hero's articles; none outside the top category
    QList<NewsArticle> rest;     // the feed without the featured articles, in feed order
};
HomeLists homeLists(const AppState &state);
// The feed without the articles whose id is among `featured`.
QList<NewsArticle> withoutIds(const QList<NewsArticle> &feed, const QList<NewsArticle> &featured);

// Everything that defines the home list: language code, selected category, order. A new key starts the
// growing list again at one page.
QString feedKey(const AppState &state);

// The narrow layout's picks reordered by the reader's own habits: the categories of the 30 latest reads
// and of the bookmarks weigh 1000 points each, then views, less 2 points per whole hour of age. Signed
// out, with personalisation off, or over a feed the backend already personalised: unchanged. Equal
// scores keep their feed order.
QList<NewsArticle> personalizedForYou(const AppState &state, const QList<NewsArticle> &articles,
                                      const QDateTime &now);
// The score of one article for a category count, as above.
qint64 personalScore(const NewsArticle &article, int categoryCount, const QDateTime &now);

// Wide layout: grid columns for the width available to the page, and whether the hero gets its wide
// arrangement (lead story beside a column) for the width it has.
int wideGridColumns(int pageWidth);
bool wideHeroIsWide(int heroWidth);

// Narrow layout, by window width.
struct NarrowGrid {
    int columns = 2;
    int cellHeight = 252;
    bool showSummary = false;
};
NarrowGrid narrowGrid(int windowWidth);
int carouselHeight(int windowWidth);

} // namespace home
