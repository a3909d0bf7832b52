/*
 * Builds the scrolling page once and refills it from a new ChannelsView at each refresh. Taps on
 * chips and order controls change only the AppState; its changed signal posts a refreshNow, which
 * reads the state back and fills the strips, heading, grid, empty panel and advertisement. The
 * InfiniteFeed says how many stories to show and calls refreshNow directly. Width takes its own
 * path: watchWindow listens to the top-level window, followWidth reads its width, and applyShape
 * changes header and grid. applyShape must come before the first refreshNow, which writes into the
 * header's labels.
 */
#include "channels_screen.h"
#include "core/widgets/plain_tooltip.h"

#include "channels_controls.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/ad_card.h"
#include "core/widgets/category_color.h"
#include "core/widgets/display_context.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/scroll_memory.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/story_feed_view.h"
#include "features/article/article_route.h"
#include "features/home/home_slots.h"
#include "features/shell/width_mode.h"

#include <QEvent>
#include <QPaintEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kNarrowMargin = 16;
constexpr int kWideMargin = 28;
constexpr int kNarrowTop = 18;
constexpr int kWideTop = 24;
constexpr int kBottomRoom = 90;

// Where the page keeps its scroll position on the window, shared with every screen made anew there.
const char *const kScrollProperty = "tidranews.pageStorage.channels";

// The page behind everything, in the theme's page colour.
class ChannelsPage : public QWidget {
public:
    explicit ChannelsPage(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("channelsContent"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Fills only the part that needs painting, so scrolling does not repaint the whole page.
        painter.fillRect(event->rect(), display::theme().scaffoldBackground());
    }
};

// A block with `top` pixels of room above it; hiding the block hides the room too.
QWidget *block(QWidget *parent, int top, QVBoxLayout **layout = nullptr)
{
    // The box belongs to `parent`. The caller gets the layout through the pointer, where it wants
    // one, to put the content in.
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, top, 0, 0);
    v->setSpacing(0);
    if (layout)
        *layout = v;
    return box;
}

ChipStrip::Look categoryLook()
{
    // In field order: height, radius, label size, icon size and label limit; the last 0 leaves
    // category labels uncut.
    return ChipStrip::Look{38, 19, 11.5, 13, 0};
}

ChipStrip::Look subchannelLook()
{
    // The 0 leaves out icons, and names wider than 180 px end in an ellipsis.
    return ChipStrip::Look{34, 20, 11, 0, 180};
}

TextStyle greyLine(qreal px)
{
    return display::styleAt(TextRole::BodySmall, px, QFont::Medium, 1.3, display::grey(display::theme()));
}

} // namespace

ChannelsScreen::ChannelsScreen(AppState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_feed(new InfiniteFeed(this))
{
    setObjectName(QStringLiteral("channelsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("channelsScroll"));
    m_area->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so its layout narrows with the window while its height
    // scrolls.
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_area);

    // The page is put into the area before anything is made in it, so every piece is made in its final
    // place and styled once.
    m_content = new ChannelsPage;
    m_area->setWidget(m_content);
    m_page = new QVBoxLayout(m_content);
    m_page->setContentsMargins(kWideMargin, kWideTop, kWideMargin, 0);
    m_page->setSpacing(0);

    // The header (index 0) is made by buildHeader once the width is known.
    QVBoxLayout *v = nullptr;
    QWidget *strip = block(m_content, 16, &v);
    // The index can be looked up directly because refreshNow fills the strip from the same list in
    // the same order.
    m_categories = new ChipStrip(categoryLook(), [this](int index) {
        m_state.selectCategory(channels::stripCategories().at(index));
    }, strip);
    m_categories->setObjectName(QStringLiteral("categoryStrip"));
    v->addWidget(m_categories);
    m_page->addWidget(strip);

    m_subchannelBox = block(m_content, 8, &v);
    m_subchannels = new ChipStrip(subchannelLook(), [this](int index) {
        // Chip 0 stands for the whole category, so the subchannels are shifted by one: chip 3 is
        // m_view.subchannels.at(2).
        if (index == 0) {
            m_state.selectSubcategory(std::nullopt);
            return;
        }
        const int at = index - 1;
        if (at < m_view.subchannels.size())
            m_state.selectSubcategory(m_view.subchannels.at(at).slug);
    }, m_subchannelBox);
    m_subchannels->setObjectName(QStringLiteral("subchannelStrip"));
    v->addWidget(m_subchannels);
    // Hidden until a refresh finds subchannels; hiding the box rather than the strip takes the 8
    // px above it away too.
    m_subchannelBox->hide();
    m_page->addWidget(m_subchannelBox);

    QWidget *headingBox = block(m_content, 20, &v);
    auto *headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(8);
    m_heading = new ChannelHeading(headingBox);
    m_order = new IconTextButton(QStringLiteral("swap_vert"), [this] { showChannelOrderSheet(this, m_state); },
                                 headingBox);
    m_order->setObjectName(QStringLiteral("orderButton"));
    // Shown by refreshNow on narrow windows only; wide ones have the SortPill in the header.
    m_order->hide();
    headingRow->addWidget(m_heading, 1, Qt::AlignVCenter);
    headingRow->addWidget(m_order, 0, Qt::AlignVCenter);
    v->addLayout(headingRow);
    m_page->addWidget(headingBox);

    m_gridBox = block(m_content, 14, &v);
    m_grid = new StoryFeedView(m_gridBox);
    m_grid->setObjectName(QStringLiteral("channelGrid"));
    connect(m_grid, &StoryFeedView::activated, this,
            [this](const NewsArticle &article) { openStory(this, m_state, article); });
    v->addWidget(m_grid);
    m_page->addWidget(m_gridBox);

    // The layout is kept because the panel inside is made later, when a refresh finds no stories.
    m_emptyBox = block(m_content, 24, &m_emptyLayout);
    m_emptyBox->hide();
    m_page->addWidget(m_emptyBox);

    m_adBox = block(m_content, channels::gridSpacing, &v);
    m_ad = new HomeAdSlot(channels::adSlot, HomeAdSlot::Picture::Standard16x9, m_adBox);
    m_ad->setObjectName(QStringLiteral("channelAd"));
    // The details show the advertisement the reader tapped, even if a refresh has changed the list since.
    m_ad->setOnTap([this](const AdCreative &ad) { showAdDetails(this, m_state, ad); });
    v->addWidget(m_ad);
    m_adBox->hide();
    m_page->addWidget(m_adBox);

    m_indicatorBox = new QWidget(m_content);
    auto *indicatorRow = new QHBoxLayout(m_indicatorBox);
    indicatorRow->setContentsMargins(0, 16, 0, 0);
    // The stretches on both sides keep the indicator centred.
    indicatorRow->addStretch(1);
    m_indicator = new FeedLoadingIndicator(QString(), m_indicatorBox);
    indicatorRow->addWidget(m_indicator);
    indicatorRow->addStretch(1);
    m_indicatorBox->hide();
    m_page->addWidget(m_indicatorBox);

    m_page->addSpacing(kBottomRoom);
    // Takes up the spare height, so a short page stays at the top instead of spreading its blocks.
    m_page->addStretch(1);

    connect(&m_state, &AppState::changed, this, &ChannelsScreen::scheduleRefresh);
    // A page added to the grid, or the indicator switched on.
    connect(m_feed, &InfiniteFeed::changed, this, &ChannelsScreen::refreshNow);
    // The feed gets a function and not a number, because the total changes with each refresh.
    m_feed->attach(m_area, [this] { return int(m_view.list.size()); });

    QScrollBar *bar = m_area->verticalScrollBar();
    // Made before watchWindow runs, which hands it the window to keep the position on.
    m_scrollMemory = new ScrollMemory(bar, kScrollProperty, this);

    watchWindow();
    const int width = windowLogicalWidth(this);
    // The width may not be known yet. The wide layout then stands in, so that a header exists for
    // refreshNow; showEvent measures again.
    applyShape(width > 0 ? width : kWideWidth);
    refreshNow();
}

ChannelsScreen::~ChannelsScreen()
{
    // The page's pieces go after this body has run; their last scroll moves must not come back here.
    m_scrollMemory->finish();
    disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
}

bool ChannelsScreen::showsSubchannels() const
{
    // isHidden() tells the block's own state, while isVisible() would be false as long as the
    // window is not shown. The other queries below do the same.
    return !m_subchannelBox->isHidden();
}

bool ChannelsScreen::showsOrderButton() const
{
    return !m_order->isHidden();
}

bool ChannelsScreen::showsGrid() const
{
    return !m_gridBox->isHidden();
}

bool ChannelsScreen::showsAd() const
{
    return !m_adBox->isHidden() && m_ad->isPlaced();
}

bool ChannelsScreen::showsLoadingIndicator() const
{
    return !m_indicatorBox->isHidden();
}

// Gathers changes: three signals before control returns to the event loop lead to one refresh.
void ChannelsScreen::scheduleRefresh()
{
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    // Queued, so the handler that changed the state finishes first. The empty panel's button needs
    // this: its tap changes the state, and the refresh may delete the panel.
    QMetaObject::invokeMethod(this, &ChannelsScreen::refreshNow, Qt::QueuedConnection);
}

void ChannelsScreen::refreshNow()
{
    // Cleared at the start, so a change reported during this refresh posts another one.
    m_refreshPosted = false;
    ++m_refreshes;
    const L10n l10n(m_state.language());
    m_view = channels::channelsView(m_state);
    // Comes before visibleCount() is read below, so that a changed key takes effect on the number
    // of cards in this same refresh.
    m_feed->syncFeed(m_view.key);
    const int total = int(m_view.list.size());
    const QString nativeName = m_state.language().nativeName();
    const QString dot = QStringLiteral(" · ");

    m_title->setText(l10n.t(QStringLiteral("navChannels")));
    // m_search and m_tune exist only in the narrow header, m_sort only in the wide one;
    // buildHeader sets the others to null. This test must match the one there.
    if (m_narrow) {
        m_subline->setText(nativeName + dot + l10n.t(QStringLiteral("editionNote")));
        setPlainToolTip(m_search, l10n.t(QStringLiteral("navSearch")));
        setPlainToolTip(m_tune, l10n.t(QStringLiteral("sortPopular")) + QStringLiteral(" / ") +
                           l10n.t(QStringLiteral("sortLatest")));
    } else {
        // Counts the whole channel list, not just the cards shown so far.
        m_subline->setText(QString::number(total) + QLatin1Char(' ') + l10n.t(QStringLiteral("storyCount")) + dot +
                           nativeName);
        m_sort->setLabels(l10n.t(QStringLiteral("sortLatest")), l10n.t(QStringLiteral("sortPopular")));
        m_sort->setMostRead(m_state.mostRead());
    }

    QList<ChipStrip::Chip> categories;
    // The loop finds a match, as shownCategory only returns a category that the strip has.
    int chosen = -1;
    for (NewsCategory category : channels::stripCategories()) {
        if (category == m_view.category)
            chosen = int(categories.size());
        categories.append({l10n.t(category.labelKey()), category.icon(), category.iconFilled(),
                           categoryColor(category), categoryColor(category)});
    }
    // Chips first, then the choice: setSelected checks the index against the chips the strip holds
    // at that moment.
    m_categories->setChips(categories);
    m_categories->setSelected(chosen);

    if (m_view.subchannels.isEmpty()) {
        m_subchannelBox->hide();
    } else {
        QList<ChipStrip::Chip> chips;
        chips.append({l10n.t(QStringLiteral("subcategoryAll")), QString(), false, QColor(), display::brandBlue()});
        // Stays 0, the chip for all, unless a subchannel is in force. The size before appending is
        // the new chip's index, so the first subchannel gets 1.
        int chosenChip = 0;
        for (const NewsChannel &channel : std::as_const(m_view.subchannels)) {
            if (m_view.subchannel && channel.slug == m_view.subchannel->slug)
                chosenChip = int(chips.size());
            chips.append({channel.name, QString(), false, QColor(), display::brandBlue()});
        }
        m_subchannels->setChips(chips);
        m_subchannels->setSelected(chosenChip);
        m_subchannelBox->show();
    }

    QString heading = l10n.t(m_view.category.labelKey());
    if (m_view.subchannel)
        heading += dot + m_view.subchannel->name;
    m_heading->setChannel(m_view.category, heading, total);
    m_order->setText(m_state.mostRead() ? l10n.t(QStringLiteral("sortPopular")) : l10n.t(QStringLiteral("sortLatest")));
    m_order->setVisible(m_narrow);

    if (total > 0) {
        // The feed may allow more than there is: 20 allowed with 7 stories gives 7 cards.
        m_grid->setArticles(m_view.list.mid(0, std::clamp(m_feed->visibleCount(), 0, total)));
        m_gridBox->show();
        delete m_empty;
        m_emptyBox->hide();
    } else {
        m_grid->setArticles({});
        m_gridBox->hide();
        const EmptyState::Spec spec{QStringLiteral("explore_off"), l10n.t(QStringLiteral("noStories")), QString(),
                                    l10n.t(QStringLiteral("navHome"))};
        // An existing panel is kept while its texts are the same; a change of language brings a
        // new one.
        if (!m_empty || m_empty->spec().title != spec.title || m_empty->spec().actionLabel != spec.actionLabel) {
            delete m_empty;
            m_empty = new EmptyState(spec, [this] { m_state.goHome(); }, m_emptyBox);
            m_empty->setObjectName(QStringLiteral("channelEmpty"));
            m_emptyLayout->addWidget(m_empty);
        }
        m_emptyBox->show();
    }

    m_ad->setAd(m_state.repository().adFor(channels::adSlot, m_state.language().code()), m_view.showAd);
    // The whole block is hidden, so the gap above the advertisement goes with it.
    m_adBox->setVisible(m_view.showAd);

    m_indicator->setLabel(l10n.t(QStringLiteral("loading")));
    m_indicatorBox->setVisible(m_feed->loadingMore());
}

// Applies two limits separately. From 1200 to 1000 px the grid drops from three columns to two and
// the header stays; below 760 both change. Until m_shaped is set both parts run, whatever the
// members held before.
void ChannelsScreen::applyShape(int windowWidth)
{
    const bool narrow = windowWidth < channels::narrowBelow;
    if (!m_shaped || narrow != m_narrow) {
        m_narrow = narrow;
        const int margin = narrow ? kNarrowMargin : kWideMargin;
        m_page->setContentsMargins(margin, narrow ? kNarrowTop : kWideTop, margin, 0);
        buildHeader();
    }
    const channels::GridShape shape = channels::gridShape(windowWidth);
    if (!m_shaped || !(shape == m_shape)) {
        m_shape = shape;
        StoryFeedGrid grid;
        grid.columns = shape.columns;
        grid.spacing = channels::gridSpacing;
        grid.cellHeight = shape.cellHeight;
        grid.card = StoryCard::Spec{true, std::nullopt, shape.compactCards};
        m_grid->setGrid(grid);
    }
    m_shaped = true;
}

// Replaces the header by the one for m_narrow. Its labels are still without text afterwards, so a
// refreshNow has to follow.
void ChannelsScreen::buildHeader()
{
    // Deletes the child widgets with it, so the pointers to them are cleared before the new header
    // sets those it has.
    delete m_header;
    m_search = nullptr;
    m_tune = nullptr;
    m_sort = nullptr;

    m_header = new QWidget(m_content);
    m_header->setObjectName(m_narrow ? QStringLiteral("channelsNarrowHeader") : QStringLiteral("channelsWideHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(m_narrow ? 3 : 5);
    const qreal titlePx = m_narrow ? 29 : 30;
    PaintedText::Options oneLine;
    oneLine.holdToLine = true;
    // The style is given as a function, so each call takes the theme of that moment.
    m_title = new PaintedText(
        [titlePx] {
            return display::styleAt(TextRole::HeadlineSmall, titlePx, QFont::ExtraBold, 1.15,
                                    display::strongText(display::theme()));
        },
        oneLine, m_header);
    const qreal linePx = m_narrow ? 10.5 : 11.5;
    m_subline = new PaintedText([linePx] { return greyLine(linePx); }, oneLine, m_header);
    texts->addWidget(m_title);
    texts->addWidget(m_subline);
    row->addLayout(texts, 1);

    if (m_narrow) {
        m_search = new SoftIconButton({QStringLiteral("search"), 42, QString(), QColor(), false},
                                      [this] { m_state.setSection(2); }, m_header);
        m_search->setObjectName(QStringLiteral("channelsSearch"));
        m_tune = new SoftIconButton({QStringLiteral("tune"), 42, QString(), QColor(), false},
                                    [this] { showChannelOrderSheet(this, m_state); }, m_header);
        m_tune->setObjectName(QStringLiteral("channelsOrderSheet"));
        row->addWidget(m_search, 0, Qt::AlignVCenter);
        row->addWidget(m_tune, 0, Qt::AlignVCenter);
    } else {
        m_sort = new SortPill([this](bool mostRead) { m_state.setMostRead(mostRead); }, m_header);
        m_sort->setObjectName(QStringLiteral("channelsSort"));
        row->addWidget(m_sort, 0, Qt::AlignVCenter);
    }
    // Deleting the old header also took it out of the layout, so index 0 is again the place above
    // the category strip.
    m_page->insertWidget(0, m_header);
}

void ChannelsScreen::followWidth()
{
    const int width = windowLogicalWidth(this);
    if (width <= 0)
        return;
    // Kept for comparison, since applyShape overwrites both. A resize that crosses no limit ends
    // without a refresh, which keeps dragging the window edge cheap.
    const bool narrow = m_narrow;
    const channels::GridShape shape = m_shape;
    applyShape(width);
    if (narrow != m_narrow || !(shape == m_shape))
        refreshNow();
}

// Moves the event filter to the present top-level window. It is called again whenever that may
// have changed, and returns at once when it has not.
void ChannelsScreen::watchWindow()
{
    QWidget *top = window();
    if (top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    // A screen that is its own window needs no filter, as resizeEvent covers that case.
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    // A screen that is its own window keeps the position on itself.
    if (m_scrollMemory)
        m_scrollMemory->setWindow(m_window);
}

bool ChannelsScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        followWidth();
    // The resize is only observed; the result comes from the base class, so the window still
    // handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void ChannelsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // By now the screen stands in its window, so both the window and its width may differ from
    // those seen in the constructor.
    watchWindow();
    followWidth();
    // Asked once for each screen object, however often it is shown again.
    if (!m_adsAsked) {
        m_adsAsked = true;
        // After the first frame, for the stored category (also when world is shown in its place).
        QTimer::singleShot(0, this, [this] {
            // The screen may have been hidden before the timer fired. If it was destroyed, Qt
            // drops the call, as `this` is its context.
            if (isVisible())
                m_state.detach(m_state.refreshAds(m_state.selectedCategory().name()));
        });
    }
}

void ChannelsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A screen that is its own window (tests, previews) sees its width here.
    if (window() == this)
        followWidth();
}

void ChannelsScreen::changeEvent(QEvent *event)
{
    // A new parent can mean a new top-level window with another width, so the filter moves first
    // and the width is read after.
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        followWidth();
    }
    QWidget::changeEvent(event);
}
