#pragma once

#include "core/models/app_language.h"
#include "core/models/news_article.h"
#include "core/models/news_category.h"

#include <QList>
#include <QString>

#include <optional>

class AppState;

// What the channels screen shows, worked out from the application state alone, so that the screen only
// draws it and tests can check it without a window.
namespace channels {

inline constexpr int narrowBelow = 760;
inline constexpr int threeColumnsFrom = 1180;
inline constexpr int gridSpacing = 13;
inline constexpr int wideCellHeight = 470;
inline constexpr int narrowCellHeight = 360;
// The advertisement joins the grid only once the channel has more stories than this.
inline constexpr int adAfterMoreThan = 3;
// The advertisement place that the channels screen fills.
inline constexpr int adSlot = 2;

// The twelve categories the reader can browse here, in strip order (top, travel, life, education and
// breaking are not offered).
const QList<NewsCategory> &stripCategories();

// The category the screen shows: the selected one when the strip offers it, else world. The selection
// itself stays as it is.
NewsCategory shownCategory(NewsCategory selected);

// The subchannel the screen shows: the selected slug when one of `subchannels` has it, else none (the
// "All" chip).
std::optional<NewsChannel> shownSubchannel(const QList<NewsChannel> &subchannels,
                                           const std::optional<QString> &selectedSlug);

// Decides when the growing grid starts again at one page.
QString feedKey(AppLanguage language, NewsCategory category, const std::optional<NewsChannel> &subchannel,
                bool mostRead);

struct GridShape {
    int columns = 2;
    int cellHeight = wideCellHeight;
    bool compactCards = false;

    friend bool operator==(const GridShape &, const GridShape &) = default;
};
// From the window's logical width.
GridShape gridShape(int windowWidth);

// Everything the screen draws on one refresh.
struct ChannelsView {
    NewsCategory category;
    QList<NewsChannel> subchannels;
    std::optional<NewsChannel> subchannel;
    QList<NewsArticle> list; // the whole channel list
    QString key;
    bool showAd = false;
};
ChannelsView channelsView(const AppState &state);

} // namespace channels
