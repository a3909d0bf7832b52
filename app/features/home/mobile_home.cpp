/*
 * Builds the narrow home page once as a column of blocks, which refresh then fills, shows or hides
 * from one set of inputs. Choices made in the header go to the application state, and the page
 * shows them when it is next refreshed. The featured stories go to the carousel, while the visible
 * ones are split into a few picks and the rest, with the advertisement between them. Stories from
 * all these blocks open through the same m_open callback.
 */
#include "mobile_home.h"
#include "core/widgets/plain_tooltip.h"

#include "hero_carousel.h"
#include "home_controls.h"
#include "home_sections.h"
#include "home_slots.h"
#include "features/listen/radio_bar.h"
#include "home_text.h"

#include "core/state/app_state.h"
#include "core/widgets/ad_card.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/tag_pill.h"
#include "features/leaderboard/leaderboard_screen.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QRgb kOrange = 0xFFFF6A2B;

} // namespace

// ---- MobileHeader ----

MobileHeader::MobileHeader(AppState &state, const home::HomeTiming &timing, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(MobileHome::margin, 16, MobileHome::margin, 2);
    v->setSpacing(12);

    auto *first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(7);
    m_mark = new HomeBrandMark(true, true);
    first->addWidget(m_mark, 0, Qt::AlignVCenter);
    first->addStretch(1);
    // Tooltips stay empty here; refresh sets them in the current language.
    m_leaderboard = new SoftIconButton({QStringLiteral("leaderboard"), 40, QString(), QColor(), false},
                                       [this] { openLeaderboard(); });
    m_search = new SoftIconButton({QStringLiteral("search"), 40, QString(), QColor(), false},
                                  [this] { m_state.setSection(2); });
    m_bell = new DotIconButton({QStringLiteral("notifications"), 40, QString(), QColor(), false}, [this] {
        // Only the notice: the alerts switch lives in the settings.
        if (OverlayHost *host = OverlayHost::of(this))
            host->showNotice(L10n(m_state.language()).t(QStringLiteral("notificationsOn")), OverlayHost::longNotice);
    });
    first->addWidget(m_leaderboard, 0, Qt::AlignVCenter);
    first->addWidget(m_search, 0, Qt::AlignVCenter);
    first->addWidget(m_bell, 0, Qt::AlignVCenter);
    v->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(10);
    m_language = new HomeChip(QStringLiteral("public"));
    m_dateLine = new PaintedText([] {
        return display::styleAt(TextRole::BodySmall, 12, QFont::Medium, 1.3, display::grey(display::theme()));
    });
    second->addWidget(m_language, 0, Qt::AlignVCenter);
    second->addWidget(m_dateLine, 1, Qt::AlignVCenter);
    v->addLayout(second);

    m_strip = new CategoryStrip(home::stripCategories(),
                                [this](NewsCategory category) { m_state.selectCategory(category); },
                                timing.stripUnderline);
    v->addWidget(m_strip);
}

void MobileHeader::openLeaderboard()
{
    // Inside a page stack the leaderboard opens as a page of its own. Without a stack a notice
    // takes its place, and without an overlay host either, the tap does nothing.
    if (PageStack *stack = PageStack::of(this)) {
        stack->push(new LeaderboardScreen(m_state, stack));
        return;
    }
    if (OverlayHost *host = OverlayHost::of(this))
        host->showNotice(L10n(m_state.language()).t(QStringLiteral("comingSoon")));
}

void MobileHeader::refresh(const HomeInputs &in)
{
    const L10n &l10n = in.l10n;
    const AppState &state = *in.state;
    m_mark->setTagline(l10n.t(QStringLiteral("appTagline")));
    setPlainToolTip(m_leaderboard, l10n.t(QStringLiteral("trending")));
    setPlainToolTip(m_search, l10n.t(QStringLiteral("navSearch")));
    setPlainToolTip(m_bell, l10n.t(QStringLiteral("notifications")));
    // The dot means that notifications are switched on, not that something is unread.
    m_bell->setDot(state.notificationsEnabled());
    m_language->setText(state.language().nativeName());
    // The date comes from in.now, the same moment MobileHome::refresh uses to order the picks, and
    // not from the system clock.
    m_dateLine->setText(l10n.shortDate(in.now) + QStringLiteral(" · ") + l10n.t(QStringLiteral("editionNote")));
    // Built from the same list, in the same order, as the categories given to the strip, so each
    // label lands on its own category.
    QStringList labels;
    for (NewsCategory category : home::stripCategories())
        labels.append(l10n.t(category.labelKey()));
    m_strip->setLabels(labels);
    m_strip->setSelected(state.selectedCategory());
}

void MobileHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF r = QRectF(rect());
    // In both themes the gradient ends in the page colour, so the header runs into the body
    // without a visible edge.
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    if (display::theme().isDark()) {
        gradient.setColorAt(0, QColor::fromRgba(0xFF0E2142));
        gradient.setColorAt(1, display::theme().scaffoldBackground());
    } else {
        gradient.setColorAt(0, QColor::fromRgba(0xFFDDE9FF));
        gradient.setColorAt(1, display::theme().scaffoldBackground());
    }
    painter.fillRect(r, gradient);
}

// ---- MobileHome ----

MobileHome::MobileHome(AppState &state, OpenStory open, const home::HomeTiming &timing, QWidget *parent)
    : HomeLayout(state, std::move(open), timing, parent), m_content(new QWidget)
{
    m_content->setObjectName(QStringLiteral("homeMobileContent"));
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_header = new MobileHeader(state, timing, m_content);
    page->addWidget(m_header);

    // The header stays outside the body because its gradient has to reach both window edges; the
    // blocks in the body share the side margins.
    auto *body = new QWidget(m_content);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(margin, 0, margin, 0);
    m_body->setSpacing(0);
    page->addWidget(body);

    m_radio = new RadioBar(m_state);
    m_body->addWidget(homeBlock(m_radio, 12, body));

    m_carouselBox = new QWidget(body);
    m_carouselLayout = new QVBoxLayout(m_carouselBox);
    // The gap above the carousel is a margin of this box, so hiding the box takes the gap away
    // too. The carousel itself is made in refresh, once there are featured stories.
    m_carouselLayout->setContentsMargins(0, 12, 0, 0);
    m_carouselBox->hide();
    m_body->addWidget(m_carouselBox);

    m_breaking = new BreakingStrip;
    connect(m_breaking, &BreakingStrip::activated, this, [this](const NewsArticle &article) { m_open(article); });
    m_breakingBox = homeBlock(m_breaking, 14, body);
    // The whole block is hidden, not just the strip, so that it leaves no gap while there is no
    // breaking story.
    m_breakingBox->hide();
    m_body->addWidget(m_breakingBox);

    auto *headingRow = new QWidget;
    m_headingRow = new QHBoxLayout(headingRow);
    m_headingRow->setContentsMargins(0, 0, 0, 0);
    m_headingRow->setSpacing(8);
    m_heading = new PaintedText([] {
        return display::styleAt(TextRole::TitleLarge, 19, QFont::ExtraBold, 1.2, display::strongText(display::theme()));
    });
    m_count = new HomeChip(QString());
    m_headingRow->addWidget(m_heading, 0, Qt::AlignVCenter);
    m_headingRow->addWidget(m_count, 0, Qt::AlignVCenter);
    // refresh adds the offline pill after this stretch, which pushes it to the far end of the row.
    m_headingRow->addStretch(1);
    m_body->addWidget(homeBlock(headingRow, 22, body));

    m_picks = new StoryFeedView;
    connect(m_picks, &StoryFeedView::activated, this, [this](const NewsArticle &article) { m_open(article); });
    m_picksBox = homeBlock(m_picks, 12, body);
    m_body->addWidget(m_picksBox);

    m_ad = new HomeAdSlot(0, HomeAdSlot::Picture::Standard16x9, body);
    // The same spacing as between the cards, so the advertisement keeps the rhythm of the lists
    // around it.
    m_ad->setContentsMargins(0, gridSpacing, 0, 0);
    m_ad->setOnTap([this](const AdCreative &ad) { showAdDetails(this, m_state, ad); });
    m_body->addWidget(m_ad);

    m_others = new StoryFeedView;
    connect(m_others, &StoryFeedView::activated, this, [this](const NewsArticle &article) { m_open(article); });
    m_othersBox = homeBlock(m_others, gridSpacing, body);
    m_body->addWidget(m_othersBox);

    m_emptyBox = new QWidget(body);
    m_emptyLayout = new QVBoxLayout(m_emptyBox);
    m_emptyLayout->setContentsMargins(0, 24, 0, 8);
    m_emptyBox->hide();
    m_body->addWidget(m_emptyBox);

    m_indicator = new FeedLoadingIndicator(QString());
    m_indicatorBox = homeCentredBlock(m_indicator, 16, body);
    m_indicatorBox->hide();
    m_body->addWidget(m_indicatorBox);

    m_highlights = new ChannelHighlights(false, m_open);
    m_highlightsBox = homeBlock(m_highlights, 28, body);
    m_highlightsBox->hide(); // until its rows are filled
    m_body->addWidget(m_highlightsBox);

    m_footer = new HomeFooter(false);
    m_body->addWidget(homeBlock(m_footer, 28, body));
    // Room under the end of the page for the floating navigation.
    m_body->addSpacing(bottomRoom);
    // Takes up the spare height in a tall window, so the blocks above are not spread apart.
    page->addStretch(1);

    setWidget(m_content);
    // Done for the body and the header alike: they are separate layouts with the same side
    // margins, and their contents have to stay in line.
    keepWidthBesideScrollBar(m_body);
    keepWidthBesideScrollBar(m_header->layout());
}

HeroCarousel *MobileHome::carousel() const
{
    return m_carousel;
}

EmptyState *MobileHome::emptyState() const
{
    return m_empty;
}

TagPill *MobileHome::offlinePill() const
{
    return m_offline;
}

bool MobileHome::showsBreakingStrip() const
{
    // isHidden() reports what refresh decided even while the page is off screen, when isVisible()
    // would be false for every block.
    return !m_breakingBox->isHidden();
}

bool MobileHome::showsLoadingIndicator() const
{
    return !m_indicatorBox->isHidden();
}

QString MobileHome::headingText() const
{
    return m_heading->text();
}

void MobileHome::applyGrid(int windowWidth)
{
    const home::NarrowGrid grid = home::narrowGrid(windowWidth);
    // Many changes of width give the same grid, and the lists are then left alone. All three
    // values have to be compared, as each of them goes into the spec.
    if (grid.columns == m_columns && grid.cellHeight == m_cellHeight && grid.showSummary == m_summaries)
        return;
    m_columns = grid.columns;
    m_cellHeight = grid.cellHeight;
    m_summaries = grid.showSummary;
    StoryFeedGrid spec;
    spec.columns = grid.columns;
    spec.spacing = gridSpacing;
    spec.cellHeight = grid.cellHeight;
    spec.card = StoryCard::Spec{grid.showSummary, std::nullopt, true};
    // Both lists get the same spec, so the cards above and below the advertisement line up.
    m_picks->setGrid(spec);
    m_others->setGrid(spec);
}

void MobileHome::refresh(const HomeInputs &in)
{
    const L10n &l10n = in.l10n;
    AppState &state = *in.state;
    const NewsCategory category = state.selectedCategory();
    const int w = in.windowWidth;

    m_header->refresh(in);
    // Comes before the lists are filled, so new articles go straight into the grid for this width.
    applyGrid(w);

    // The carousel lives as long as there are featured stories; its timer was decided when it was made.
    if (in.featured.isEmpty()) {
        delete m_carousel;
        m_carouselBox->hide();
    } else if (!m_carousel) {
        m_carousel = new HeroCarousel(in.featured, home::carouselHeight(w), m_open, m_timing);
        m_carouselLayout->addWidget(m_carousel);
        m_carouselBox->show();
        QPointer<HeroCarousel> carousel = m_carousel;
        AppState *target = &m_state;
        // Put off to the next turn of the event loop, so the advertisements are not refreshed in
        // the middle of this refresh. With the carousel as context the call is dropped if the
        // carousel is deleted first. It is posted once for each carousel made, and reads the
        // selected category only when it runs.
        QTimer::singleShot(0, carousel, [carousel, target] {
            if (carousel)
                target->detach(target->refreshAds(target->selectedCategory().name()));
        });
    } else {
        // The height depends on the window width, so it is passed again even when the stories are
        // the same.
        m_carousel->setArticles(in.featured, home::carouselHeight(w));
        m_carouselBox->show();
    }

    // The strip shows the newest breaking story of the whole language when the feed holds one.
    const bool feedHasBreaking =
        std::any_of(in.feed.begin(), in.feed.end(), [](const NewsArticle &a) { return a.breaking(); });
    std::optional<NewsArticle> breaking;
    // The feed decides whether there is a strip, and the headlines decide which story it shows. If
    // the feed holds only breaking story B, but the headlines have breaking story A ahead of B,
    // the strip shows A. Without a breaking story in the feed it stays hidden, whatever the
    // headlines hold.
    if (feedHasBreaking) {
        const QList<NewsArticle> headlines = state.headlines();
        for (const NewsArticle &article : headlines) {
            if (article.breaking()) {
                breaking = article;
                break;
            }
        }
        // A personalised feed can hold a breaking story the language's list lacks: show that one.
        if (!breaking) {
            for (const NewsArticle &article : in.feed) {
                if (article.breaking()) {
                    breaking = article;
                    break;
                }
            }
        }
    }
    if (breaking)
        m_breaking->setStory(*breaking, l10n.t(QStringLiteral("breaking")));
    // With no breaking story the strip keeps its last one unseen, as setStory is not called.
    m_breakingBox->setVisible(breaking.has_value());

    m_heading->setText(category == NewsCategory::top ? l10n.t(QStringLiteral("recommended"))
                                                      : l10n.t(category.labelKey()));
    // Counts the whole feed, while the lists below are filled from in.visible.
    m_count->setText(QString::number(in.feed.size()));
    const QString offlineLabel = l10n.t(QStringLiteral("offline"));
    if (state.offlineMode()) {
        // The label in the spec tells which language the pill was made for. It is made again only
        // when that text differs, not at every refresh.
        if (!m_offline || m_offline->spec().label != offlineLabel) {
            delete m_offline;
            m_offline = new TagPill({offlineLabel, QColor::fromRgba(kOrange), false, QStringLiteral("cloud_off")});
            m_headingRow->addWidget(m_offline, 0, Qt::AlignVCenter);
        }
    } else {
        delete m_offline;
    }

    if (!in.visible.isEmpty()) {
        // Only the top category is put in a personal order; the others keep the order they came
        // in.
        const QList<NewsArticle> ordered =
            category == NewsCategory::top ? home::personalizedForYou(state, in.visible, in.now) : in.visible;
        const QList<NewsArticle> picks = ordered.mid(0, pickCount);
        // Personal picks can come from anywhere in the list, so they are taken out by id and not
        // by position. If A to E are visible and the picks are C and A, the others are B, D and E,
        // still in the order of in.visible.
        const QList<NewsArticle> others = home::withoutIds(in.visible, picks);
        m_picks->setArticles(picks);
        m_picksBox->show();
        // The advertisement stands between the two lists, so it is left out when the picks have
        // used up all the visible stories. The 0 is the slot number m_ad was made with.
        m_ad->setAd(state.repository().adFor(0, state.language().code()), !others.isEmpty());
        m_others->setArticles(others);
        m_othersBox->setVisible(!others.isEmpty());
        delete m_empty;
        m_emptyBox->hide();
    } else {
        // Emptied as well as hidden, so neither list holds on to stories of an earlier feed.
        m_picks->setArticles({});
        m_others->setArticles({});
        m_picksBox->hide();
        m_othersBox->hide();
        m_ad->setAd(state.repository().adFor(0, state.language().code()), false);
        const QString title = l10n.t(QStringLiteral("noStories"));
        // As with the offline pill, a changed text, for instance after a change of language, is
        // the reason to make the widget again.
        if (!m_empty || m_empty->spec().title != title) {
            delete m_empty;
            m_empty = new EmptyState({QStringLiteral("newspaper"), title, QString(), QString()});
            m_emptyLayout->addWidget(m_empty);
        }
        m_emptyBox->show();
    }

    m_indicator->setLabel(in.loadingText);
    m_indicatorBox->setVisible(in.loadingMore);

    // l10n is captured by value because the name above is a reference into the inputs, which need
    // not outlive this call if the function runs later. The groups are read from the state when it
    // runs.
    fillBelowTheFold([this, l10n] {
        m_highlights->setGroups(highlightGroups(m_state), l10n);
        // setGroups hides only the highlights themselves; the block around them has to follow the
        // group count separately.
        m_highlightsBox->setVisible(m_highlights->groupCount() > 0);
    });
    m_footer->setTexts(l10n);
}
