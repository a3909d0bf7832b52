/*
 * Shows either search results or suggestions, depending on whether the state's query is blank. The
 * query lives in AppState: typing, chips and the clear button write it there, the changed signal
 * posts one queued refreshNow, and that brings the field in line with the state and fills the half
 * to be shown. What is read from the repository is kept in m_derived until the content or language
 * changes, so other refreshes do not search again. While the screen is hidden, refreshes are
 * merely noted and made up for when it is shown. The window is watched for the search shortcut and
 * keeps the scroll position.
 */
#include "search_screen.h"

#include "search_widgets.h"

#include "core/l10n/l10n.h"
#include "core/state/app_state.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/growing_story_feed.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/scroll_memory.h"
#include "core/widgets/section_card.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/trending_row.h"
#include "features/article/article_route.h"
#include "features/shell/width_mode.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kSearchSection = 2;

// The scroll position lives on the window, so a screen made anew (the wider shells make the section's
// screen each time it is chosen) finds the page where the reader left it.
const char *const kScrollProperty = "tidranews.pageStorage.search";

// A block with `top` pixels of room above it; hiding it hides the room too.
QVBoxLayout *block(QWidget *box, int top) {
    // The box must not have a layout yet, as Qt refuses a second one.
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

SearchScreen::SearchScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("searchScreen"));
    // Comes first because the calls below use the widgets and the scroll memory made in it.
    build();
    connect(&m_state, &AppState::changed, this, &SearchScreen::scheduleRefresh);
    watchWindow();
    updateNarrow();
    // The field starts with the query the state holds, so the last results are still there.
    refreshNow();
}

SearchScreen::~SearchScreen() {
    // Done in the destructor's body, while the scroll bar still exists; the child widgets are
    // deleted afterwards by QWidget.
    m_scrollMemory->finish();
}

void SearchScreen::build() {
    // The fixed widgets are made once and without their texts, which the refresh methods set, so a
    // change of language needs no rebuilding here. The empty state and the trending rows are made
    // later, when their content is known.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("searchScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A tap on the page (a chip, a heading) leaves the focus where it was; the keyboard still reaches it.
    m_scroll->setFocusPolicy(Qt::TabFocus);
    outer->addWidget(m_scroll);

    auto *page = new QWidget(m_scroll->viewport());
    page->setObjectName(QStringLiteral("searchPage"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    m_head = new SearchHead(page);
    pageLayout->addWidget(m_head);
    m_column = new SearchColumn(page);
    pageLayout->addWidget(m_column);
    // Keeps the head and the column at the top when the page is shorter than the viewport.
    pageLayout->addStretch(1);

    QWidget *content = m_column->content();
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);

    // ---- results ----
    m_results = new QWidget(content);
    m_results->setObjectName(QStringLiteral("searchResults"));
    QVBoxLayout *results = block(m_results, 22);
    m_resultsHeader = new SearchHeading(SearchHeading::Kind::Results, false, m_results);
    m_resultsHeader->setObjectName(QStringLiteral("searchResultsHeader"));
    results->addWidget(m_resultsHeader);
    results->addSpacing(8);
    m_resultsView = new StoryFeedView(m_results);
    m_resultsView->setObjectName(QStringLiteral("searchResultsList"));
    connect(m_resultsView, &StoryFeedView::activated, this, &SearchScreen::open);
    results->addWidget(m_resultsView);
    m_indicator = new FeedLoadingIndicator(QString(), m_results);
    results->addSpacing(4);
    results->addWidget(m_indicator, 0, Qt::AlignHCenter);

    m_noResults = new QWidget(m_results);
    m_noResultsLayout = block(m_noResults, 28);
    m_noResultsChips = new SearchChips(SearchChips::Kind::Hot, m_noResults);
    m_noResultsChips->setObjectName(QStringLiteral("searchNoResultsChips"));
    connect(m_noResultsChips, &SearchChips::termActivated, this, &SearchScreen::useSuggestion);
    // The room and the chips are added now; refreshResults later inserts the empty state at index
    // 0, above both.
    m_noResultsLayout->addSpacing(22);
    m_noResultsLayout->addWidget(m_noResultsChips);
    results->addWidget(m_noResults);
    m_body->addWidget(m_results);

    // Takes the list, the indicator and the scroll area together, so it has to be made after them.
    // From here on the screen passes found articles through setList and does not fill the list
    // view itself.
    m_growing = new GrowingStoryFeed(m_resultsView, m_indicator, m_scroll, this);

    // ---- suggestions ----
    m_suggestions = new QWidget(content);
    m_suggestions->setObjectName(QStringLiteral("searchSuggestions"));
    auto *suggestions = block(m_suggestions, 0);

    m_recentBox = new QWidget(m_suggestions);
    QVBoxLayout *recent = block(m_recentBox, 24);
    m_recentHeading = new SearchHeading(SearchHeading::Kind::Section, false, m_recentBox);
    m_recentHeading->setObjectName(QStringLiteral("searchRecentHeading"));
    m_clearHistory = new SearchTextButton(m_recentHeading);
    m_clearHistory->setObjectName(QStringLiteral("searchClearHistory"));
    m_recentHeading->setAction(m_clearHistory);
    connect(m_clearHistory, &TappableWidget::tapped, this, [this] { m_state.clearSearchHistory(); });
    recent->addWidget(m_recentHeading);
    recent->addSpacing(12);
    m_recentChips = new SearchChips(SearchChips::Kind::Recent, m_recentBox);
    m_recentChips->setObjectName(QStringLiteral("searchRecentChips"));
    connect(m_recentChips, &SearchChips::termActivated, this, &SearchScreen::useSuggestion);
    // Only the state is changed; the chip disappears when refreshSuggestions sets the terms again.
    connect(m_recentChips, &SearchChips::removeRequested, this,
            [this](const QString &term) { m_state.removeSearch(term); });
    recent->addWidget(m_recentChips);
    suggestions->addWidget(m_recentBox);

    auto *hotBox = new QWidget(m_suggestions);
    QVBoxLayout *hot = block(hotBox, 26);
    m_hotHeading = new SearchHeading(SearchHeading::Kind::Section, true, hotBox);
    m_hotHeading->setObjectName(QStringLiteral("searchHotHeading"));
    hot->addWidget(m_hotHeading);
    hot->addSpacing(12);
    m_hotChips = new SearchChips(SearchChips::Kind::Hot, hotBox);
    m_hotChips->setObjectName(QStringLiteral("searchHotChips"));
    connect(m_hotChips, &SearchChips::termActivated, this, &SearchScreen::useSuggestion);
    hot->addWidget(m_hotChips);
    suggestions->addWidget(hotBox);

    auto *trendingBox = new QWidget(m_suggestions);
    QVBoxLayout *trending = block(trendingBox, 28);
    m_trendingHeading = new SearchHeading(SearchHeading::Kind::Section, false, trendingBox);
    m_trendingHeading->setObjectName(QStringLiteral("searchTrendingHeading"));
    trending->addWidget(m_trendingHeading);
    trending->addSpacing(12);
    m_trendingCard = new SectionCard(12, trendingBox);
    m_trendingCard->setObjectName(QStringLiteral("searchTrendingCard"));
    m_trendingCard->contentLayout()->setSpacing(0);
    // rebuildTrending empties this layout completely, so nothing but trending rows and their
    // dividers may be put in it.
    m_trendingCard->contentLayout()->setContentsMargins(16, 6, 14, 6);
    trending->addWidget(m_trendingCard);
    suggestions->addWidget(trendingBox);
    m_body->addWidget(m_suggestions);

    m_body->addSpacing(bottomRoom);

    m_scroll->setWidget(page);

    QLineEdit *edit = field();
    // textEdited is sent for the reader's typing but not for setText() or clear(). So refreshNow
    // can write the query into the field without it coming back as an edit, and code that fills
    // the field itself has to tell the state as well.
    connect(edit, &QLineEdit::textEdited, this, &SearchScreen::onEdited);
    connect(edit, &QLineEdit::returnPressed, this, &SearchScreen::submit);
    connect(m_head->field(), &SearchFieldBox::clearRequested, this, &SearchScreen::clearField);
    // Gets its window later, from watchWindow.
    m_scrollMemory = new ScrollMemory(m_scroll->verticalScrollBar(), kScrollProperty, this);
}

QLineEdit *SearchScreen::field() const {
    return m_head->field()->lineEdit();
}

TappableWidget *SearchScreen::clearButton() const {
    return m_head->field()->clearButton();
}

InfiniteFeed *SearchScreen::growingFeed() const {
    return m_growing->feed();
}

EmptyState *SearchScreen::emptyState() const {
    return m_noResults->isHidden() ? nullptr : m_empty.data();
}

bool SearchScreen::showsResults() const {
    // isHidden() reads the box's own flag, not whether it is on screen, so the answer is right
    // even while the section is hidden.
    return !m_results->isHidden();
}

bool SearchScreen::showsSuggestions() const {
    return !m_suggestions->isHidden();
}

bool SearchScreen::showsRecentSearches() const {
    // Both are tested because the recent box keeps its own flag while the suggestions around it
    // are hidden.
    return showsSuggestions() && !m_recentBox->isHidden();
}

QList<TrendingRow *> SearchScreen::trendingRows() const {
    // Relies on rebuildTrending giving the rows the card itself as parent; deeper widgets are not
    // searched.
    return m_trendingCard->findChildren<TrendingRow *>(Qt::FindDirectChildrenOnly);
}

// ---- refreshing ----

void SearchScreen::scheduleRefresh() {
    // A burst of notices, such as those from quick typing, ends in one refresh, because the flag
    // stays set until refreshNow runs.
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &SearchScreen::refreshNow, Qt::QueuedConnection);
}

void SearchScreen::refreshNow() {
    // Cleared before the early return below; if it stayed set, scheduleRefresh would return at
    // once from then on.
    m_refreshPosted = false;
    // A screen kept alive behind another section catches up when it is shown again.
    if (m_refreshes > 0 && !isVisible()) {
        // The first refresh, made by the constructor before the screen is visible, passes the test
        // because m_refreshes is still 0. Later ones made while hidden leave this mark for
        // showEvent.
        m_stale = true;
        return;
    }
    m_stale = false;
    ++m_refreshes;

    const L10n l10n(m_state.language());
    const QString &query = m_state.query();
    // The texts are compared before setting, because setText() moves the caret to the end even for
    // the same text, which would disturb someone typing in the middle of a word.
    QLineEdit *edit = field();
    if (edit->text() != query)
        edit->setText(query); // the caret goes to the end

    // Has to run before the lines below: the head takes its story count from m_derived, and both
    // halves of the page read it too.
    refreshDerived();
    m_head->setTexts(
        l10n.t(QStringLiteral("navSearch")),
        QString::number(m_derived.stories) + QLatin1Char(' ') + l10n.t(QStringLiteral("storyCount")),
        l10n.t(QStringLiteral("appTagline")) + QStringLiteral(" · ") + m_state.language().nativeName());
    edit->setPlaceholderText(l10n.t(QStringLiteral("searchHint")));
    // A field's hint is also its name for screen readers, which read no placeholder.
    edit->setAccessibleName(edit->placeholderText());

    const QString trimmed = query.trimmed();
    // The same form as the key in refreshResults, a query and a language code: "rain|en" there,
    // "|en" for an empty field.
    const QString key = query + QLatin1Char('|') + m_state.language().code();
    if (!trimmed.isEmpty()) {
        refreshResults(query, trimmed);
        m_suggestions->hide();
        m_results->show();
    } else {
        // Nothing to grow: a page pending for the last results belongs to another key and is dropped.
        m_growing->setList(key, {});
        refreshSuggestions();
        m_results->hide();
        m_suggestions->show();
    }
}

void SearchScreen::refreshDerived() {
    const ContentRepository &repository = m_state.repository();
    const AppLanguage language = m_state.language();
    // The repository is replaced whole on every content change; a held copy keeps the old one's data alive,
    // so the same address means the same articles.
    if (m_derived.repository && &m_derived.repository->articles() == &repository.articles() &&
        m_derived.language == language)
        return;
    // Replacing the whole object also drops hasResults, so results found in the old content or
    // language are not used again.
    m_derived = Derived{};
    m_derived.repository = repository;
    m_derived.language = language;
    m_derived.stories = m_state.totalStories();
    m_derived.hot = m_state.hotSearches();
    m_derived.trending = repository.trending(language);
}

const QList<NewsArticle> &SearchScreen::resultsFor(const QString &trimmed) {
    // searchResults() takes no argument and works from the state's query, so `trimmed` has to be
    // that query, trimmed. Going from "rain" to "rain " searches once, as both trim to the same
    // text.
    if (!m_derived.hasResults || m_derived.resultsFor != trimmed) {
        ++m_searches;
        m_derived.results = m_state.searchResults();
        m_derived.resultsFor = trimmed;
        m_derived.hasResults = true;
    }
    // A reference into m_derived, good until refreshDerived replaces the object or another term is
    // searched.
    return m_derived.results;
}

void SearchScreen::applyRows(const QString &query) {
    const qreal imageWidth = m_narrow ? 104 : 132;
    // The key holds the two things that vary, for example "104|rain"; the other settings are
    // constant. A setting that comes to vary has to join the key, or its change would not reach
    // the list.
    const QString key = QString::number(imageWidth) + QLatin1Char('|') + query;
    if (key == m_rowsKey)
        return;
    m_rowsKey = key;
    StoryFeedRows rows;
    rows.row.imageWidth = imageWidth;
    rows.row.showCategory = true;
    rows.row.highlight = query;
    rows.dividers = true;
    rows.trailingIcon = QStringLiteral("chevron_right");
    rows.trailingIconSize = 18;
    m_resultsView->setRows(rows);
}

void SearchScreen::refreshResults(const QString &query, const QString &trimmed) {
    const L10n l10n(m_state.language());
    // Needs refreshDerived to have run in the same refresh, which refreshNow sees to.
    const QList<NewsArticle> &found = resultsFor(trimmed);
    m_resultsHeader->setTexts(l10n.t(QStringLiteral("searchResultsFor"), {{QStringLiteral("q"), query}}),
                              QString::number(found.size()) + QLatin1Char(' ') +
                                  l10n.t(QStringLiteral("results")));
    m_indicator->setLabel(l10n.t(QStringLiteral("loading")));
    // The rows get their highlight before the articles are handed over.
    applyRows(query);
    // The key uses the query as typed, not trimmed, so "rain" and "rain " are two lists to the
    // feed even though the articles come from one search.
    m_growing->setList(query + QLatin1Char('|') + m_state.language().code(), found);
    m_resultsView->setVisible(!found.isEmpty());

    if (found.isEmpty()) {
        const EmptyState::Spec spec{QStringLiteral("search_off"), l10n.t(QStringLiteral("noResults")),
                                    l10n.t(QStringLiteral("tryDifferent")), QString()};
        // The texts are fixed when the empty state is made, so it is made again when they differ,
        // as after a change of language. For another query without results the present one stays.
        if (!m_empty || m_empty->spec().title != spec.title || m_empty->spec().body != spec.body) {
            delete m_empty;
            m_empty = new EmptyState(spec, {}, m_noResults);
            m_empty->setObjectName(QStringLiteral("searchEmptyState"));
            m_noResultsLayout->insertWidget(0, m_empty);
        }
        // The hot terms were read by refreshDerived, so the chips here and those among the
        // suggestions show the same list.
        m_noResultsChips->setTerms(m_derived.hot);
        m_noResults->show();
    } else {
        m_noResults->hide();
    }
}

void SearchScreen::refreshSuggestions() {
    const L10n l10n(m_state.language());
    const QStringList &recent = m_state.recentSearches();
    m_recentHeading->setTexts(l10n.t(QStringLiteral("recentSearches")), QString());
    m_clearHistory->setText(l10n.t(QStringLiteral("clear")));
    m_recentChips->setTerms(recent);
    // Hides the heading, the clear button and the room above them along with the chips.
    m_recentBox->setVisible(!recent.isEmpty());

    m_hotHeading->setTexts(l10n.t(QStringLiteral("hotSearches")), QString());
    m_hotChips->setTerms(m_derived.hot);

    m_trendingHeading->setTexts(l10n.t(QStringLiteral("trending")), l10n.t(QStringLiteral("latest")));
    rebuildTrending();
}

void SearchScreen::rebuildTrending() {
    // The rows are made again only when other articles (or the same ones in another language) are shown.
    QStringList ids;
    for (const NewsArticle &article : std::as_const(m_derived.trending))
        ids.append(article.id());
    // Language and ids in order, for example "en|a1,b2", so a mere change of order also rebuilds
    // the rows.
    const QString key = m_state.language().code() + QLatin1Char('|') + ids.join(QLatin1Char(','));
    if (key == m_trendingKey)
        return;
    m_trendingKey = key;
    QVBoxLayout *rows = m_trendingCard->contentLayout();
    // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_derived.trending.size(); ++i) {
        // Dividers go between rows only: three articles give three rows and two dividers. The row
        // is given its place counted from 0.
        if (i > 0)
            rows->addWidget(new SearchDivider(m_trendingCard));
        auto *row = new TrendingRow(i, m_derived.trending.at(i), m_trendingCard);
        row->setObjectName(QStringLiteral("searchTrendingRow"));
        connect(row, &ArticleCard::activated, this, &SearchScreen::open);
        rows->addWidget(row);
    }
    // Reached on the first run even without articles: the key is then "en|", which differs from
    // the empty string m_trendingKey starts with, so the card gets hidden.
    m_trendingCard->setVisible(!m_derived.trending.isEmpty());
}

void SearchScreen::updateNarrow() {
    const bool narrow = windowLogicalWidth(this) < search::narrowBelow;
    // The first call, from the constructor, goes on even if the value is unchanged, because the
    // head and the column have not been told their mode yet.
    if (narrow == m_narrow && m_refreshes > 0)
        return;
    m_narrow = narrow;
    m_head->setNarrow(narrow);
    m_column->setNarrow(narrow);
    // With a blank query the rows are left alone; refreshResults applies them with the new width
    // when results are next shown.
    if (!m_state.query().trimmed().isEmpty())
        applyRows(m_state.query());
}

// ---- the reader's actions ----

void SearchScreen::onEdited(const QString &text) {
    // Cheap: the search itself runs in the coalesced refresh.
    m_state.setQuery(text);
}

void SearchScreen::submit() {
    QLineEdit *edit = field();
    // A blank field ends here, so Return on spaces alone commits nothing.
    const QString trimmed = edit->text().trimmed();
    if (trimmed.isEmpty())
        return;
    m_state.commitSearch(edit->text());
    // Changes the field alone, as setText() sends no textEdited; the next refresh compares it with
    // the state's query again.
    edit->setText(trimmed);
    // The focus leaves the field but stays on the page, so the keyboard still scrolls it.
    m_scroll->setFocus(Qt::OtherFocusReason);
}

void SearchScreen::useSuggestion(const QString &term) {
    // The field is set at once, without waiting for the refresh, and the state is told separately
    // because this sends no textEdited.
    field()->setText(term);
    m_state.commitSearch(term);
    // Makes sure of a refresh even when the state has nothing new to report; if it did report, the
    // posted flag folds the two into one.
    scheduleRefresh();
}

void SearchScreen::clearField() {
    // clear() sends no textEdited either, so the state's query is emptied by hand below.
    field()->clear();
    m_state.setQuery(QString());
    scheduleRefresh();
}

void SearchScreen::open(const NewsArticle &article) {
    openStory(this, m_state, article);
}

// ---- focus ----

bool SearchScreen::mayTakeFocus() const {
    // Asked when the posted call runs, not when it is posted, so a sheet opened in between still
    // keeps the focus. A screen with no overlay host or page stack around it is not held back by
    // those tests.
    if (!isVisible())
        return false;
    // Not behind a sheet or under a page pushed over the shell.
    if (const OverlayHost *host = OverlayHost::of(this); host && host->hasModal())
        return false;
    if (const PageStack *stack = PageStack::of(this); stack && stack->depth() > 0)
        return false;
    return true;
}

void SearchScreen::focusFieldSoon() {
    // After the turn: the shell settles its own focus when it swaps screens.
    if (m_focusPosted)
        return;
    m_focusPosted = true;
    // With `this` as the context, Qt drops the call if the screen is destroyed before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared even when the focus may not be taken; otherwise later requests would be
            // ignored.
            m_focusPosted = false;
            if (mayTakeFocus())
                field()->setFocus(Qt::ShortcutFocusReason);
        },
        Qt::QueuedConnection);
}

bool SearchScreen::searchShortcutEnabled(const QKeyEvent *key) const {
    if (key->key() != Qt::Key_K)
        return false;
    // The keypad flag is ignored, but other modifiers have to match exactly: Ctrl+K passes,
    // Ctrl+Shift+K does not.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier && mods != Qt::MetaModifier)
        return false;
    // Only where the window's shortcut is live (the shell keeps it quiet in its narrow mode).
    const QKeySequence pressed(mods == Qt::ControlModifier ? (Qt::CTRL | Qt::Key_K) : (Qt::META | Qt::Key_K));
    if (!m_window)
        return false;
    // This walks the window's whole object tree, and the filter asks on key presses of all kinds;
    // the tests above leave the walk to Ctrl+K and Meta+K.
    const QList<QShortcut *> shortcuts = m_window->findChildren<QShortcut *>();
    return std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&pressed](const QShortcut *shortcut) {
        return shortcut->isEnabled() && shortcut->keys().contains(pressed);
    });
}

void SearchScreen::watchWindow() {
    // Also run on each show, because ParentChange is not sent to a screen whose ancestor was moved
    // to another window.
    QWidget *top = window();
    if (top == m_window)
        return;
    // A window destroyed in the meantime reads as null here, as m_window is a QPointer. The old
    // filter has to go, or the shortcut would still be heard from a window the screen has left.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    // The position is kept on the window the screen is shown in, not on a screen that is its own window.
    if (m_scrollMemory)
        m_scrollMemory->setWindow(m_window != this ? m_window.data() : nullptr);
}

bool SearchScreen::eventFilter(QObject *watched, QEvent *event) {
    // The search shortcut pressed while this section already shows: nothing is made anew, so the field is
    // focused here. The override travels up to the window unless something took the key.
    if (watched == m_window && event->type() == QEvent::ShortcutOverride && isVisible() &&
        searchShortcutEnabled(static_cast<QKeyEvent *>(event)))
        focusFieldSoon();
    // The key is watched, not taken: the base class's answer is passed on, so the window's own
    // shortcut still works.
    return QWidget::eventFilter(watched, event);
}

void SearchScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The window and the width come before the refresh, so that a postponed one already uses the
    // right measures. Qt marks the widget visible before it sends this event, so refreshNow does
    // not put the work off again.
    watchWindow();
    updateNarrow();
    if (m_stale)
        refreshNow();
    focusFieldSoon();
}

void SearchScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Cheap on most resizes, since updateNarrow returns until the limit is crossed.
    updateNarrow();
}

void SearchScreen::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    QWidget::changeEvent(event);
}

