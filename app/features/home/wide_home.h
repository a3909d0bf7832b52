#pragma once

#include "home_layout.h"

class CategoryStrip;
class ChannelHighlights;
class FeedLoadingIndicator;
class HomeAdSlot;
class HomeChip;
class HomeFooter;
class PaintedText;
class RadioBar;
class SoftIconButton;
class SortToggle;
class StoryFeedView;
class WideHero;

// The home page of windows at least 760 wide: the headline header with the order switch and the
// categories, the radio, the hero area, the grid of the list in two parts around the advertisement, the
// loading indicator while a page is being added, the channel highlights and the footer.
class WideHome : public HomeLayout {
    Q_OBJECT
public:
    static constexpr int margin = 28;
    static constexpr int gridSpacing = 14;
    static constexpr int cellHeight = 326;
    static constexpr int pictureHeight = 166;
    static constexpr int firstGridCount = 6;

    WideHome(AppState &state, OpenStory open, const home::HomeTiming &timing, QWidget *parent = nullptr);

    QString storageKey() const override { return QStringLiteral("home-wide"); }
    void refresh(const HomeInputs &inputs) override;

    // For tests and the screen: the pieces as they stand.
    SortToggle *sortToggle() const { return m_sort; }
    CategoryStrip *categoryStrip() const { return m_strip; }
    SoftIconButton *refreshButton() const { return m_refresh; }
    WideHero *hero() const { return m_hero; }
    bool showsHero() const;
    StoryFeedView *firstGrid() const { return m_grid1; }
    StoryFeedView *secondGrid() const { return m_grid2; }
    bool showsSecondGrid() const;
    HomeAdSlot *adSlot() const { return m_ad; }
    FeedLoadingIndicator *loadingIndicator() const { return m_indicator; }
    bool showsLoadingIndicator() const;
    ChannelHighlights *highlights() const { return m_highlights; }
    QString headingText() const;
    int gridColumns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColumns();

    QWidget *m_content;
    PaintedText *m_title;
    HomeChip *m_date;
    PaintedText *m_subline;
    SortToggle *m_sort;
    SoftIconButton *m_refresh;
    CategoryStrip *m_strip;
    RadioBar *m_radio;
    QWidget *m_heroBox;
    WideHero *m_hero;
    PaintedText *m_heading;
    PaintedText *m_headingCount;
    StoryFeedView *m_grid1;
    HomeAdSlot *m_ad;
    QWidget *m_grid2Box;
    StoryFeedView *m_grid2;
    QWidget *m_indicatorBox;
    FeedLoadingIndicator *m_indicator;
    QWidget *m_highlightsBox;
    ChannelHighlights *m_highlights;
    HomeFooter *m_footer;
    int m_columns = 0;
};
