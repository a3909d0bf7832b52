/*
 * Turns the AppState into plain values for the channel page. channelsView settles the category
 * first, since the subchannels, the story list and the key all depend on it, then checks the
 * stored slug against that category's subchannels. gridShape works apart from this, from the
 * window width alone.
 */
#include "channels_model.h"

#include "core/state/app_state.h"

namespace channels {

const QList<NewsCategory> &stripCategories()
{
    // Built on the first call and kept, so the returned reference stays valid. The strip's chip
    // indexes are positions in this list.
    static const QList<NewsCategory> categories{
        NewsCategory::world,   NewsCategory::china,   NewsCategory::business, NewsCategory::tech,
        NewsCategory::sports,  NewsCategory::culture, NewsCategory::health,   NewsCategory::society,
        NewsCategory::politics, NewsCategory::opinion, NewsCategory::special, NewsCategory::video,
    };
    return categories;
}

NewsCategory shownCategory(NewsCategory selected)
{
    return stripCategories().contains(selected) ? selected : NewsCategory(NewsCategory::world);
}

std::optional<NewsChannel> shownSubchannel(const QList<NewsChannel> &subchannels,
                                           const std::optional<QString> &selectedSlug)
{
    // A slug that no listed subchannel has ends like no slug at all: nothing is chosen.
    if (!selectedSlug)
        return std::nullopt;
    for (const NewsChannel &channel : subchannels) {
        if (channel.slug == *selectedSlug)
            return channel;
    }
    return std::nullopt;
}

QString feedKey(AppLanguage language, NewsCategory category, const std::optional<NewsChannel> &subchannel,
                bool mostRead)
{
    // Without a subchannel the third part is empty but its separators stay, so the parts keep
    // their places.
    return QStringList{language.code(), category.name(), subchannel ? subchannel->slug : QString(),
                       mostRead ? QStringLiteral("true") : QStringLiteral("false")}
        .join(QLatin1Char('|'));
}

GridShape gridShape(int windowWidth)
{
    GridShape shape;
    // Width 1180 gives three columns, 760 two of 470 px, and 759 two compact ones of 360 px.
    shape.columns = windowWidth >= threeColumnsFrom ? 3 : 2;
    shape.cellHeight = windowWidth >= narrowBelow ? wideCellHeight : narrowCellHeight;
    shape.compactCards = windowWidth < narrowBelow;
    return shape;
}

ChannelsView channelsView(const AppState &state)
{
    ChannelsView view;
    view.category = shownCategory(state.selectedCategory());
    view.subchannels = state.subchannelsFor(view.category);
    view.subchannel = shownSubchannel(view.subchannels, state.selectedSubcategory());
    // Uses the slug that was found, not the stored one, so a slug left from another category does
    // not filter the list.
    view.list = state.channelArticles(view.category,
                                      view.subchannel ? std::optional<QString>(view.subchannel->slug) : std::nullopt);
    view.key = feedKey(state.language(), view.category, view.subchannel, state.mostRead());
    view.showAd = view.list.size() > adAfterMoreThan;
    return view;
}

} // namespace channels
