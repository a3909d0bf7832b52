#pragma once

#include "home_layout.h"

#include <QPointer>

class BreakingStrip;
class CategoryStrip;
class ChannelHighlights;
class DotIconButton;
class EmptyState;
class FeedLoadingIndicator;
class HeroCarousel;
class HomeAdSlot;
class HomeBrandMark;
class HomeChip;
class HomeFooter;
class PaintedText;
class QHBoxLayout;
class QVBoxLayout;
class RadioBar;
class SoftIconButton;
class StoryFeedView;
class TagPill;

// The narrow home's header on its soft gradient: the brand with shortcuts to the leaderboard, search and
// the alerts notice; the edition's language and date; the categories.
class MobileHeader : public QWidget {
    Q_OBJECT
public:
    MobileHeader(AppState &state, const home::HomeTiming &timing, QWidget *parent = nullptr);

    void refresh(const HomeInputs &inputs);

    SoftIconButton *leaderboardButton() const { return m_leaderboard; }
    SoftIconButton *searchButton() const { return m_search; }
    DotIconButton *bellButton() const { return m_bell; }
    CategoryStrip *categoryStrip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openLeaderboard();

    AppState &m_state;
    HomeBrandMark *m_mark;
    SoftIconButton *m_leaderboard;
    SoftIconButton *m_search;
    DotIconButton *m_bell;
    HomeChip *m_language;
    PaintedText *m_dateLine;
    CategoryStrip *m_strip;
};

// The home page of windows narrower than 760: header, radio, the carousel of featured stories, the
// breaking strip, the picks for the reader with the advertisement and the rest of the list, the channel
// highlights and the footer, with room at the end for the floating navigation.
class MobileHome : public HomeLayout {
    Q_OBJECT
public:
    static constexpr int margin = 16;
    static constexpr int gridSpacing = 12;
    static constexpr int pickCount = 4;
    static constexpr int bottomRoom = 96;

    MobileHome(AppState &state, OpenStory open, const home::HomeTiming &timing, QWidget *parent = nullptr);

    QString storageKey() const override { return QStringLiteral("home-mobile"); }
    void refresh(const HomeInputs &inputs) override;

    MobileHeader *header() const { return m_header; }
    HeroCarousel *carousel() const;
    BreakingStrip *breakingStrip() const { return m_breaking; }
    bool showsBreakingStrip() const;
    StoryFeedView *picksGrid() const { return m_picks; }
    StoryFeedView *othersGrid() const { return m_others; }
    HomeAdSlot *adSlot() const { return m_ad; }
    EmptyState *emptyState() const;
    bool showsLoadingIndicator() const;
    TagPill *offlinePill() const;
    ChannelHighlights *highlights() const { return m_highlights; }
    QString headingText() const;
    int gridColumns() const { return m_columns; }
    int cellHeight() const { return m_cellHeight; }

private:
    void applyGrid(int windowWidth);

    QWidget *m_content;
    QVBoxLayout *m_body;
    MobileHeader *m_header;
    RadioBar *m_radio;
    QWidget *m_carouselBox;
    QVBoxLayout *m_carouselLayout;
    QPointer<HeroCarousel> m_carousel;
    QWidget *m_breakingBox;
    BreakingStrip *m_breaking;
    PaintedText *m_heading;
    HomeChip *m_count;
    QHBoxLayout *m_headingRow;
    QPointer<TagPill> m_offline;
    QWidget *m_picksBox;
    StoryFeedView *m_picks;
    HomeAdSlot *m_ad;
    QWidget *m_othersBox;
    StoryFeedView *m_others;
    QWidget *m_emptyBox;
    QVBoxLayout *m_emptyLayout;
    QPointer<EmptyState> m_empty;
    QWidget *m_indicatorBox;
    FeedLoadingIndicator *m_indicator;
    QWidget *m_highlightsBox;
    ChannelHighlights *m_highlights;
    HomeFooter *m_footer;
    int m_columns = 0;
    int m_cellHeight = 0;
    bool m_summaries = false;
};
