/*
 * Builds the wide home once, as a single column of blocks, and afterwards changes only what the
 * blocks hold. The constructor creates the widgets and connects their callbacks; refresh() then
 * writes texts, stories and visibility from one HomeInputs. Choosing a category or an order goes
 * to AppState, and the controls take their position back from there at the next refresh(). The
 * number of grid columns depends on the width alone, so applyColumns() handles it apart from the
 * content.
 */
#include "wide_home.h"
#include "core/widgets/plain_tooltip.h"

#include "home_controls.h"
#include "home_sections.h"
#include "home_slots.h"
#include "features/listen/radio_bar.h"
#include "home_text.h"
#include "wide_hero.h"

#include "core/state/app_state.h"
#include "core/widgets/ad_card.h"
#include "core/widgets/display_context.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/story_feed_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The small blue dot beside the section heading.
class HeadingDot : public QWidget {
public:
    explicit HeadingDot(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(display::brandBlue());
        // Inset by half a pixel on each side, which leaves the smoothed edge room inside the 8 by
        // 8 widget.
        painter.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    }
};


// Both grids take their spec from here, so their cards keep the same size and line up above and
// below the advertisement.
StoryFeedGrid gridSpec(int columns)
{
    StoryFeedGrid grid;
    grid.columns = columns;
    grid.spacing = WideHome::gridSpacing;
    grid.cellHeight = WideHome::cellHeight;
    grid.card = StoryCard::Spec{true, qreal(WideHome::pictureHeight), false};
    return grid;
}

} // namespace

// `open` is moved into the base class here, so the body has to use m_open; the parameter is empty
// or unspecified by then.
WideHome::WideHome(AppState &state, OpenStory open, const home::HomeTiming &timing, QWidget *parent)
    : HomeLayout(state, std::move(open), timing, parent), m_content(new QWidget)
{
    m_content->setObjectName(QStringLiteral("homeWideContent"));
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(margin, 22, margin, 28);
    page->setSpacing(0);

    // Header: headline, date chip, count line; the order switch and the edition-note button at its end.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    // The style is passed as a function, so the theme is looked up when the style is asked for and
    // not fixed at construction.
    m_title = new PaintedText([] {
        return display::styleAt(TextRole::HeadlineSmall, 28, QFont::ExtraBold, 1.15, display::strongText(display::theme()));
    });
    m_date = new HomeChip(QString());
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_date, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    left->addLayout(titleRow);
    m_subline = new PaintedText([] {
        return display::styleAt(TextRole::BodyMedium, 13, QFont::Normal, 1.35, display::grey(display::theme()));
    });
    left->addWidget(m_subline);
    header->addLayout(left, 1);
    // Writes the choice to the state and nothing else; refresh() sets the switch from
    // state.mostRead().
    m_sort = new SortToggle([this](bool mostRead) { m_state.setMostRead(mostRead); }, m_timing.sortToggle);
    header->addWidget(m_sort, 0, Qt::AlignVCenter);
    m_refresh = new SoftIconButton({QStringLiteral("refresh"), 38, QString(), QColor(), false}, [this] {
        // Shows what the edition holds; the content is not loaded again.
        if (OverlayHost *host = OverlayHost::of(this))
            host->showNotice(L10n(m_state.language()).t(QStringLiteral("editionNote")), OverlayHost::shortNotice);
    });
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    page->addLayout(header);

    // Built without labels; refresh() supplies them from the same stripCategories() list, which
    // keeps labels and categories in step.
    m_strip = new CategoryStrip(home::stripCategories(),
                                [this](NewsCategory category) { m_state.selectCategory(category); },
                                m_timing.stripUnderline);
    page->addWidget(homeBlock(m_strip, 12, m_content));

    m_radio = new RadioBar(m_state);
    page->addWidget(homeBlock(m_radio, 14, m_content));

    m_hero = new WideHero(m_open);
    // The block is kept as well as the hero, because refresh() hides the whole block when there
    // are no featured stories.
    m_heroBox = homeBlock(m_hero, 18, m_content);
    page->addWidget(m_heroBox);

    auto *headingRow = new QWidget;
    auto *h = new QHBoxLayout(headingRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    m_heading = new PaintedText([] {
        return display::styleAt(TextRole::TitleLarge, 21, QFont::ExtraBold, 1.2, display::strongText(display::theme()));
    });
    m_headingCount = new PaintedText([] {
        return display::styleAt(TextRole::LabelLarge, 12.5, QFont::DemiBold, 1.2, display::grey(display::theme()));
    });
    m_headingCount->setAlignment(Qt::AlignRight);
    h->addWidget(m_heading, 0, Qt::AlignVCenter);
    h->addWidget(new HeadingDot, 0, Qt::AlignVCenter);
    h->addStretch(1);
    h->addWidget(m_headingCount, 0, Qt::AlignVCenter);
    page->addWidget(homeBlock(headingRow, 26, m_content));

    m_grid1 = new StoryFeedView;
    connect(m_grid1, &StoryFeedView::activated, this, [this](const NewsArticle &article) { m_open(article); });
    page->addWidget(homeBlock(m_grid1, 14, m_content));

    m_ad = new HomeAdSlot(1, HomeAdSlot::Picture::Wide16x7, m_content);
    // Added to the page without a homeBlock around it, so the slot carries the gap above it as its
    // own top margin.
    m_ad->setContentsMargins(0, gridSpacing, 0, 0);
    m_ad->setOnTap([this](const AdCreative &ad) { showAdDetails(this, m_state, ad); });
    page->addWidget(m_ad);

    m_grid2 = new StoryFeedView;
    connect(m_grid2, &StoryFeedView::activated, this, [this](const NewsArticle &article) { m_open(article); });
    m_grid2Box = homeBlock(m_grid2, gridSpacing, m_content);
    page->addWidget(m_grid2Box);

    m_indicator = new FeedLoadingIndicator(QString());
    m_indicatorBox = homeCentredBlock(m_indicator, 18, m_content);
    // Hidden until a refresh() reports that more stories are loading.
    m_indicatorBox->hide();
    page->addWidget(m_indicatorBox);

    m_highlights = new ChannelHighlights(true, m_open);
    m_highlightsBox = homeBlock(m_highlights, 32, m_content);
    m_highlightsBox->hide(); // until its rows are filled
    page->addWidget(m_highlightsBox);

    m_footer = new HomeFooter(true);
    page->addWidget(homeBlock(m_footer, 32, m_content));
    // Takes up spare height below the footer, so a short page stays at the top and its blocks are
    // not spread apart.
    page->addStretch(1);

    setWidget(m_content);
    keepWidthBesideScrollBar(page);
    // Needs both grids to exist, since it gives them their first spec; resizeEvent() corrects the
    // column count once the real width is known.
    applyColumns();
}

bool WideHome::showsHero() const
{
    // isHidden() reads the block's own flag, whereas isVisible() would also be false while the
    // window is not on screen. The two methods below rely on the same difference.
    return !m_heroBox->isHidden();
}

bool WideHome::showsSecondGrid() const
{
    return !m_grid2Box->isHidden();
}

bool WideHome::showsLoadingIndicator() const
{
    return !m_indicatorBox->isHidden();
}

QString WideHome::headingText() const
{
    return m_heading->text();
}

void WideHome::refresh(const HomeInputs &in)
{
    const L10n &l10n = in.l10n;
    const AppState &state = *in.state;
    const AppLanguage language = state.language();

    m_title->setText(l10n.t(QStringLiteral("todayHeadlines")));
    m_date->setText(l10n.shortDate(in.now) + QStringLiteral(" · ") + language.shortLabel());
    // Counts the whole feed, while the count beside the section heading further down covers only
    // the visible list.
    m_subline->setText(QString::number(in.feed.size()) + QLatin1Char(' ') + l10n.t(QStringLiteral("storyCount")) +
                       QStringLiteral(" · ") + l10n.t(QStringLiteral("editionNote")));
    m_sort->setLabels(l10n.t(QStringLiteral("sortLatest")), l10n.t(QStringLiteral("sortPopular")));
    m_sort->setMostRead(state.mostRead());
    setPlainToolTip(m_refresh, l10n.t(QStringLiteral("retry")));

    QStringList labels;
    for (NewsCategory category : home::stripCategories())
        labels.append(l10n.t(category.labelKey()));
    m_strip->setLabels(labels);
    m_strip->setSelected(state.selectedCategory());

    m_heroBox->setVisible(!in.featured.isEmpty());
    m_hero->setArticles(in.featured);

    const NewsCategory category = state.selectedCategory();
    // The top category is headed "latest"; the others go by their own label.
    m_heading->setText(category == NewsCategory::top ? l10n.t(QStringLiteral("latest")) : l10n.t(category.labelKey()));
    m_headingCount->setText(QString::number(in.visible.size()) + QLatin1Char(' ') + l10n.t(QStringLiteral("storyCount")));

    // mid() copes with a list shorter than firstGridCount and returns what there is.
    m_grid1->setArticles(in.visible.mid(0, firstGridCount));
    // The advertisement follows the first grid even when the list is empty.
    m_ad->setAd(state.repository().adFor(1, language.code()), true);
    // Continues exactly where the first grid stopped, so no story is repeated or lost. A list of
    // just firstGridCount stories leaves this empty, and the second grid's block is hidden.
    const QList<NewsArticle> others = in.visible.size() > firstGridCount ? in.visible.mid(firstGridCount)
                                                                         : QList<NewsArticle>();
    m_grid2->setArticles(others);
    m_grid2Box->setVisible(!others.isEmpty());

    m_indicator->setLabel(in.loadingText);
    m_indicatorBox->setVisible(in.loadingMore);

    // l10n is captured by value, which copies the object behind the reference, so the callback
    // does not depend on `in` still existing when it runs. The highlight groups are read from the
    // state at that point too.
    fillBelowTheFold([this, l10n] {
        m_highlights->setGroups(highlightGroups(m_state), l10n);
        // Set after the groups are filled, because the count it tests comes from them; with no
        // groups the block stays hidden.
        m_highlightsBox->setVisible(m_highlights->groupCount() > 0);
    });
    m_footer->setTexts(l10n);
}

void WideHome::applyColumns()
{
    // The room the page has, not what is left inside its margins.
    const int columns = home::wideGridColumns(width());
    // Resizing passes through many widths with the same column count; stopping here spares both
    // grids a new spec for each of them.
    if (columns == m_columns)
        return;
    m_columns = columns;
    m_grid1->setGrid(gridSpec(columns));
    m_grid2->setGrid(gridSpec(columns));
}

void WideHome::resizeEvent(QResizeEvent *event)
{
    // The grids get their new column count before the base class handles the resize, so it works
    // with the arrangement that fits the new width.
    applyColumns();
    HomeLayout::resizeEvent(event);
}
