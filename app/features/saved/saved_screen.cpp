/*
 * Builds the saved section's widgets once and from then on rewrites them in place from AppState.
 * Taps and swipes change the state, whose changed signal posts one queued refreshNow; that method
 * reads the language, both lists and the manage mode afresh, so the screen's own record is little
 * more than the chosen tab and a total. The total goes to InfiniteFeed, and the list gets the
 * prefix the feed allows, growing when the feed reports a change. The window is watched for its
 * width, which picks the narrow or wide measures, and it carries the scroll position from one
 * screen to the next.
 */
#include "saved_screen.h"

#include "saved_list.h"
#include "saved_model.h"
#include "saved_parts.h"

#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/scroll_memory.h"
#include "features/article/article_route.h"
#include "features/shell/width_mode.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The leading FF is the alpha byte, which QColor::fromRgba reads in refreshNow; with 00 there the
// icon would be fully transparent.
constexpr QRgb kDeleteOrange = 0xFFFF5A1F;
constexpr int kBottomRoom = 100;
// Wait in milliseconds between showing the screen and settling the scroll memory. Layout requests
// are posted events, so the page needs some turns of the event loop before its height is right.
constexpr int kSettleMs = 120;

// The scroll position is kept on the window under the page's storage key, so a screen made anew (the
// wider shells make the section again each time it is chosen) finds the page where the reader left it.
const char *const kScrollProperty = "tidranews.pageStorage.saved";

// The scrolled page: the theme's page background across the whole width, and the column centred on it,
// at most as wide as the page's limit.
class SavedPage : public QWidget {
public:
    explicit SavedPage(QWidget *parent) : QWidget(parent) {
        // The page has no QLayout, and for such a widget QScrollArea looks at the size policy, not
        // at hasHeightForWidth(), to decide whether to ask heightForWidth(). Without this flag the
        // scroll range would not follow the wrapped height of the column.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setColumn(QWidget *column) {
        m_column = column;
        placeColumn();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_column ? columnHeight(columnWidth(width)) : 0; }
    QSize sizeHint() const override {
        // Before the page has been given a width, the hint is worked out for the widest column.
        const int w = width() > 0 ? width() : saved::maxContentWidth;
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override {
        // The minimum height stays 0 because the real height depends on the width and comes from
        // heightForWidth().
        return m_column ? QSize(m_column->minimumSizeHint().width(), 0) : QSize();
    }

protected:
    bool event(QEvent *event) override {
        // The column's layout asks for room: the page's own height follows it.
        if (event->type() == QEvent::LayoutRequest) {
            // updateGeometry() makes the scroll area ask for the height again. placeColumn() is
            // still needed after it: if the page's size stays the same, no resize event follows
            // and the column would keep its old geometry.
            updateGeometry();
            placeColumn();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        placeColumn();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), display::theme().scaffoldBackground());
    }

private:
    static int columnWidth(int width) { return std::min(width, saved::maxContentWidth); }
    int columnHeight(int width) const {
        // QWidget answers -1 when the column's layout has no height-for-width piece; the size hint
        // is used then.
        const int h = m_column->heightForWidth(width);
        return h >= 0 ? h : m_column->sizeHint().height();
    }
    void placeColumn() {
        if (!m_column)
            return;
        const int w = columnWidth(width());
        // Centres the column and makes it at least as tall as the page, so the layout's final
        // stretch takes up the spare height. If the limit were 800, a page 1000 wide would place
        // the column at x = 100, and a page 600 wide would give it x = 0 and the full 600.
        m_column->setGeometry((width() - w) / 2, 0, w, std::max(height(), columnHeight(w)));
    }

    QPointer<QWidget> m_column;
};

// A piece of the column with `top` pixels of room above it; hiding the piece hides the room too.
QWidget *block(QWidget *parent, int top, QVBoxLayout **inner) {
    // The box is returned for the caller to place, show or hide, and its layout is handed back
    // through `inner`, which is written without a null check.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    *inner = layout;
    return box;
}

} // namespace

SavedScreen::SavedScreen(AppState &state, QWidget *parent, SavedScreenOptions options)
    : QWidget(parent), m_state(state), m_options(std::move(options)), m_feed(new InfiniteFeed(this)) {
    setObjectName(QStringLiteral("savedScreen"));
    // Filled in once here, so that refreshNow can call the clock without testing it.
    if (!m_options.clock)
        m_options.clock = systemClock();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *page = new SavedPage(m_scroll->viewport());
    m_page = page;
    auto *column = new QWidget(m_page);
    column->setObjectName(QStringLiteral("savedColumn"));
    m_column = new QVBoxLayout(column);
    m_column->setSpacing(0);

    // Header: title and edition line, the tab's action at the end.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(4);
    m_title = new PaintedText(
        [] {
            return display::styleAt(TextRole::HeadlineSmall, 29, QFont::ExtraBold, 1.15,
                                    display::strongText(display::theme()));
        },
        1, column);
    m_subtitle = new PaintedText(
        [] {
            return display::styleAt(TextRole::BodySmall, 10.5, QFont::Normal, 1.3,
                                    display::grey(display::theme()));
        },
        1, column);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_action = new SavedTextButton([this] { actOnHeader(); }, column);
    m_action->setObjectName(QStringLiteral("savedHeaderAction"));
    m_action->hide();
    header->addWidget(m_action, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    m_column->addSpacing(16);
    m_tabs = new SavedTabs(column);
    m_tabs->setAnimationDuration(m_options.tabAnimationMs);
    connect(m_tabs, &SavedTabs::tabTapped, this, &SavedScreen::selectTab);
    m_column->addWidget(m_tabs);

    QVBoxLayout *inner = nullptr;
    // The box is not kept in a member: refreshNow reaches it through m_list->parentWidget() to
    // hide the list together with its room, so the list has to stay a direct child of it.
    QWidget *listBox = block(column, 16, &inner);
    m_list = new SavedListView(listBox);
    m_list->setSlideDuration(m_options.slideMs);
    inner->addWidget(m_list);
    m_column->addWidget(listBox);
    connect(m_list, &SavedListView::activated, this, &SavedScreen::open);
    // Serves both looks of the end button, the bookmark and the manage mode's delete icon. The tab
    // is not tested because refreshNow sets a trailing icon for saved articles alone.
    connect(m_list, &SavedListView::trailingActivated, this,
            [this](const NewsArticle &article) { m_state.removeBookmark(article.id()); });
    // Which list loses the article depends on the tab current when the signal arrives. The row
    // itself is not touched here; it goes when refreshNow sets the entries again.
    connect(m_list, &SavedListView::dismissed, this, [this](const NewsArticle &article) {
        if (m_showHistory)
            m_state.removeHistoryEntry(article.id());
        else
            m_state.removeBookmark(article.id());
    });

    m_emptyBox = block(column, 16, &m_emptyLayout);
    // Replaces the 16 pixels given to block(), so the empty state stands 40 below the tabs and
    // leaves 16 under itself.
    m_emptyLayout->setContentsMargins(0, 40, 0, 16);
    m_emptyBox->hide();
    m_column->addWidget(m_emptyBox);

    QVBoxLayout *indicatorLayout = nullptr;
    m_indicatorBox = block(column, 16, &indicatorLayout);
    m_indicator = new FeedLoadingIndicator(QString(), m_indicatorBox);
    indicatorLayout->addWidget(m_indicator, 0, Qt::AlignHCenter);
    m_indicatorBox->hide();
    m_column->addWidget(m_indicatorBox);

    QVBoxLayout *noteLayout = nullptr;
    QWidget *noteBox = block(column, 22, &noteLayout);
    m_note = new LibraryNote(noteBox);
    noteLayout->addWidget(m_note);
    m_column->addWidget(noteBox);
    m_column->addSpacing(kBottomRoom);
    // Takes the height left over when the page is taller than its content, which keeps the pieces
    // together at the top.
    m_column->addStretch(1);

    page->setColumn(column);
    // Has to come before the background settings below, because QScrollArea::setWidget() turns
    // autoFillBackground on for the widget it is given.
    m_scroll->setWidget(m_page);
    // The page paints its own background; the area and its viewport stay out of the way.
    m_page->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    // The callback reads m_total when it is called, so the feed sees the length found by the
    // latest refresh, whichever tab that was for.
    m_feed->attach(m_scroll, [this] { return m_total; });
    // The feed's signal refreshes at once, while the state's goes through scheduleRefresh, since
    // one action may bring several notices.
    connect(m_feed, &InfiniteFeed::changed, this, &SavedScreen::refreshNow);
    connect(&m_state, &AppState::changed, this, &SavedScreen::scheduleRefresh);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_scrollMemory = new ScrollMemory(bar, kScrollProperty, this);

    // Comes after the scroll memory is made, because watchWindow hands it the window. m_narrow is
    // then set directly, not through updateNarrow, as the refresh that follows is needed in either
    // case.
    watchWindow();
    m_narrow = windowLogicalWidth(this) < saved::narrowBelow;
    refreshNow();
}

SavedScreen::~SavedScreen() {
    // Done in the destructor's body, while the scroll bar still exists; QWidget's destructor
    // deletes the children afterwards.
    m_scrollMemory->finish();
}

EmptyState *SavedScreen::emptyState() const {
    // isHidden() tells the box's own flag, so the answer holds even while the whole screen is not
    // shown.
    return m_emptyBox->isHidden() ? nullptr : m_empty.data();
}

bool SavedScreen::showsLoadingIndicator() const {
    return !m_indicatorBox->isHidden();
}

void SavedScreen::scheduleRefresh() {
    // Three notices in one turn give one refresh: the first posts it and the other two return
    // here. A direct refreshNow clears the flag but does not withdraw a posted call, which then
    // simply refreshes once more.
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &SavedScreen::refreshNow, Qt::QueuedConnection);
}

void SavedScreen::selectTab(bool history) {
    // Set before the toggle, so that a refresh caused by it already sees the new tab. The mode is
    // tested first because the call flips it: without the test, a tap outside the manage mode
    // would switch it on.
    m_showHistory = history;
    // Either tap leaves the manage mode, the current tab's too; the state's notice refreshes the page.
    if (m_state.libraryManageMode())
        m_state.toggleLibraryManageMode();
    refreshNow();
}

void SavedScreen::actOnHeader() {
    if (m_showHistory) {
        // Tested again although the button is hidden for an empty list: the state may have been
        // emptied while the refresh that hides the button is still queued.
        if (!m_state.historyItems().isEmpty())
            m_state.clearHistory();
        return;
    }
    if (!m_state.bookmarkedArticles().isEmpty())
        m_state.toggleLibraryManageMode();
}

void SavedScreen::open(const NewsArticle &article) {
    openStory(this, m_state, article);
}

void SavedScreen::refreshNow() {
    // Cleared first, so a notice that arrives during the refresh posts another one and is not
    // lost.
    m_refreshPosted = false;
    ++m_refreshes;
    const AppLanguage language = m_state.language();
    const L10n l10n(language);
    const QList<NewsArticle> favorites = m_state.bookmarkedArticles();
    const QList<ArticleHistory> history = m_state.historyItems();
    const bool manage = m_state.libraryManageMode();

    // The key is made from the language, the tab and both lengths. It has to be synced before
    // visibleCount() is read, so that the count belongs to the list about to be shown.
    m_feed->syncFeed(saved::feedKey(language, m_showHistory, int(favorites.size()), int(history.size())));
    m_total = int(m_showHistory ? history.size() : favorites.size());
    // Keeps the prefix within the list: a feed answering 20 for a list of 7 gives 7.
    const int visible = std::clamp(m_feed->visibleCount(), 0, m_total);

    const int pad = m_narrow ? 16 : 24;
    m_column->setContentsMargins(pad, m_narrow ? 18 : 26, pad, 0);

    m_title->setText(l10n.t(QStringLiteral("navSaved")));
    m_subtitle->setText(language.nativeName() + QStringLiteral(" · ") + l10n.t(QStringLiteral("appTagline")));
    // With an empty list the old text is left alone, as the button is hidden just below.
    if (m_showHistory && !history.isEmpty())
        m_action->setText(l10n.t(QStringLiteral("clearHistory")));
    else if (!m_showHistory && !favorites.isEmpty())
        m_action->setText(l10n.t(manage ? QStringLiteral("done") : QStringLiteral("manage")));
    m_action->setVisible(m_showHistory ? !history.isEmpty() : !favorites.isEmpty());

    m_tabs->setLabels(l10n.t(QStringLiteral("favorites")), l10n.t(QStringLiteral("history")));
    m_tabs->setCounts(int(favorites.size()), int(history.size()));
    m_tabs->setHistoryCurrent(m_showHistory);

    if (m_total == 0) {
        // Emptied as well as hidden, so the rows of the list shown before are not kept.
        m_list->setEntries({});
        m_list->parentWidget()->hide();
        // The empty state takes its texts when it is made, so another language or tab needs a new
        // one. The signature, such as "en|history", tells when; otherwise the present widget
        // stays.
        const QString signature =
            language.code() + (m_showHistory ? QStringLiteral("|history") : QStringLiteral("|favorites"));
        if (!m_empty || signature != m_emptySignature) {
            delete m_empty;
            m_emptySignature = signature;
            if (m_showHistory)
                m_empty = new EmptyState({QStringLiteral("history"), l10n.t(QStringLiteral("emptyHistory")),
                                          l10n.t(QStringLiteral("editionNote")), QString()},
                                         {}, m_emptyBox);
            else
                m_empty = new EmptyState(
                    {QStringLiteral("bookmark"), l10n.t(QStringLiteral("emptySaved")),
                     l10n.t(QStringLiteral("editionNote")), l10n.t(QStringLiteral("navHome"))},
                    [this] { m_state.goHome(); }, m_emptyBox);
            m_emptyLayout->addWidget(m_empty);
        }
        m_emptyBox->show();
    } else {
        m_emptyBox->hide();
        SavedListRows rows;
        QList<SavedListEntry> entries;
        if (m_showHistory) {
            rows.row = StoryRow::Spec{m_narrow ? 96.0 : 118.0, false, std::nullopt};
            rows.dividers = false;
            // The list is cut before it is grouped, so a heading counts the items loaded so far.
            // With 20 visible, 15 read today and 10 yesterday, yesterday's heading says 5 until
            // the feed grows.
            for (const saved::HistoryGroup &group :
                 saved::groupHistory(history.mid(0, visible), m_options.clock(), l10n)) {
                entries.append(SavedListEntry::heading(group.label, int(group.items.size())));
                // The prefix gives an article that is both saved and read two different keys,
                // "history-42" here and "fav-42" among the saved ones.
                for (const ArticleHistory &item : group.items)
                    entries.append(
                        SavedListEntry::row(QStringLiteral("history-") + item.article.id(), item.article));
            }
        } else {
            rows.row = StoryRow::Spec{m_narrow ? 104.0 : 136.0, true, std::nullopt};
            rows.dividers = true;
            rows.trailingIcon = manage ? QStringLiteral("delete") : QStringLiteral("bookmark");
            rows.trailingColor = manage ? QColor::fromRgba(kDeleteOrange) : display::brandBlue();
            rows.trailingFilled = !manage;
            for (const NewsArticle &article : favorites.mid(0, visible))
                entries.append(SavedListEntry::row(QStringLiteral("fav-") + article.id(), article));
        }
        const SavedListRows &was = m_list->rows();
        // The rows are set again only on a real difference. The spec's third value is not compared
        // because both branches give nullopt; a setting that comes to vary has to be added to this
        // test, or its change would not reach the list.
        if (was.row.imageWidth != rows.row.imageWidth || was.row.showCategory != rows.row.showCategory ||
            was.dividers != rows.dividers || was.trailingIcon != rows.trailingIcon ||
            was.trailingColor != rows.trailingColor || was.trailingFilled != rows.trailingFilled)
            m_list->setRows(rows);
        m_list->setLanguage(language);
        m_list->setTrailingLabel(m_showHistory ? QString()
                                               : l10n.t(manage ? QStringLiteral("delete") : QStringLiteral("remove")));
        m_list->setEntries(entries);
        m_list->parentWidget()->show();
    }

    m_indicator->setLabel(l10n.t(QStringLiteral("loading")));
    // The total is tested too, so a page still pending when the list runs empty shows no indicator
    // under the empty state.
    m_indicatorBox->setVisible(m_feed->loadingMore() && m_total > 0);
    m_note->setText(l10n.t(QStringLiteral("offline")) + QStringLiteral(" · ") +
                    l10n.t(QStringLiteral("editionNote")));
}

// ---- Width and window ----

void SavedScreen::updateNarrow() {
    // The limit itself counts as wide. Dragging the window's edge refreshes the page only when the
    // limit is crossed.
    const bool narrow = windowLogicalWidth(this) < saved::narrowBelow;
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    refreshNow();
}

void SavedScreen::watchWindow() {
    // Run from the constructor, on a change of parent and on each show. The last is needed because
    // ParentChange reaches only the widget that was moved, not a screen whose ancestor went to
    // another window.
    QWidget *top = window();
    if (top == m_window)
        return;
    // m_window is a QPointer, so a window destroyed in the meantime reads as null and is not
    // touched.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    // A position kept on this window from an earlier screen comes back.
    if (m_scrollMemory)
        m_scrollMemory->setWindow(m_window);
}

bool SavedScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        updateNarrow();
    return QWidget::eventFilter(watched, event);
}

void SavedScreen::showEvent(QShowEvent *event) {
    // The window may have been changed or resized while the screen was hidden, so both are looked
    // at again before it shows.
    watchWindow();
    updateNarrow();
    QWidget::showEvent(event);
    // A kept position the page can no longer reach (fewer items now) goes as far as it can once the page
    // has been laid out, so that positions are kept again from then on.
    QTimer::singleShot(kSettleMs, this, [this] { m_scrollMemory->settle(); });
}

void SavedScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A screen that is its own window (tests, previews) sees its width here.
    if (window() == this)
        updateNarrow();
}

void SavedScreen::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    QWidget::changeEvent(event);
}
