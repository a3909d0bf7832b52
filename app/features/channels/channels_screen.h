#pragma once

#include "channels_model.h"

#include "core/widgets/painted_text.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
class ScrollMemory;
class ChannelHeading;
class ChipStrip;
class EmptyState;
class FeedLoadingIndicator;
class HomeAdSlot;
class IconTextButton;
class InfiniteFeed;
class QScrollArea;
class QVBoxLayout;
class SoftIconButton;
class SortPill;
class StoryFeedView;

// The channels section: the reader picks a category from the strip, optionally one of its subchannels,
// and newest-first or most-read order, and browses that channel's stories in a grid that grows page by
// page, with one advertisement after it. Everything it changes goes through the application state; each
// notification refreshes the page in place (bursts coalesced into one refresh), and only the header is
// made anew when the window crosses into or out of the narrow layout. The scroll position is kept on
// the window, so a screen made anew finds the page where the reader left it.
class ChannelsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChannelsScreen(AppState &state, QWidget *parent = nullptr);
    ~ChannelsScreen() override;

    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();
    int refreshCount() const { return m_refreshes; }

    bool isNarrow() const { return m_narrow; }
    const channels::GridShape &gridShape() const { return m_shape; }
    NewsCategory shownCategory() const { return m_view.category; }
    const std::optional<NewsChannel> &shownSubchannel() const { return m_view.subchannel; }
    // The whole channel list, of which the grid shows the first growingFeed()->visibleCount().
    const QList<NewsArticle> &channelList() const { return m_view.list; }
    InfiniteFeed *growingFeed() const { return m_feed; }

    QScrollArea *scrollArea() const { return m_area; }
    PaintedText *title() const { return m_title; }
    PaintedText *subline() const { return m_subline; }
    // Narrow header only (nullptr in the wide one).
    SoftIconButton *searchButton() const { return m_search; }
    SoftIconButton *orderSheetButton() const { return m_tune; }
    // Wide header only (nullptr in the narrow one).
    SortPill *sortPill() const { return m_sort; }

    ChipStrip *categoryStrip() const { return m_categories; }
    ChipStrip *subchannelStrip() const { return m_subchannels; }
    bool showsSubchannels() const;
    ChannelHeading *heading() const { return m_heading; }
    // The heading's order button, shown on narrow screens only.
    IconTextButton *orderButton() const { return m_order; }
    bool showsOrderButton() const;
    StoryFeedView *grid() const { return m_grid; }
    bool showsGrid() const;
    // nullptr while the channel has stories.
    EmptyState *emptyState() const { return m_empty; }
    HomeAdSlot *adSlot() const { return m_ad; }
    bool showsAd() const;
    bool showsLoadingIndicator() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    void watchWindow();
    void followWidth();
    void applyShape(int windowWidth);
    void buildHeader();

    AppState &m_state;
    InfiniteFeed *m_feed;
    channels::ChannelsView m_view;
    channels::GridShape m_shape;
    bool m_narrow = false;
    bool m_shaped = false;
    bool m_refreshPosted = false;
    bool m_adsAsked = false;
    int m_refreshes = 0;
    ScrollMemory *m_scrollMemory = nullptr;
    QPointer<QWidget> m_window;

    QScrollArea *m_area = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_page = nullptr;

    QWidget *m_header = nullptr;
    PaintedText *m_title = nullptr;
    PaintedText *m_subline = nullptr;
    SoftIconButton *m_search = nullptr;
    SoftIconButton *m_tune = nullptr;
    SortPill *m_sort = nullptr;

    ChipStrip *m_categories = nullptr;
    QWidget *m_subchannelBox = nullptr;
    ChipStrip *m_subchannels = nullptr;
    ChannelHeading *m_heading = nullptr;
    IconTextButton *m_order = nullptr;
    QWidget *m_gridBox = nullptr;
    StoryFeedView *m_grid = nullptr;
    QWidget *m_emptyBox = nullptr;
    QVBoxLayout *m_emptyLayout = nullptr;
    QPointer<EmptyState> m_empty;
    QWidget *m_adBox = nullptr;
    HomeAdSlot *m_ad = nullptr;
    QWidget *m_indicatorBox = nullptr;
    FeedLoadingIndicator *m_indicator = nullptr;
};
