// The search section: results that follow the field keystroke by keystroke (one search per turn of the
// event loop), the growing result list, committing with Enter and with suggestions, recent searches for a
// signed-in reader, the trending lists, the field's focus and the page in both widths, light and dark.

#include "features/search/search_screen.h"
#include "features/search/search_widgets.h"

#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/story_row.h"
#include "core/widgets/theme_controller.h"
#include "core/widgets/trending_row.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using H = AppStateHarness;
using uitest::click;

namespace {

// One backend article with its own title, `hoursAgo` old.
QJsonObject story(const QString &id, const QString &title, int hoursAgo, int views = 100) {
    // The age is turned into seconds before the harness's fixed time: `hoursAgo` 2 gives `kNow`
    // minus 7200 seconds. The same arguments therefore give the same timestamps on each run.
    QJsonObject object = H::article(id, QStringLiteral("tech"), H::kNow.addSecs(-3600 * hoursAgo), views);
    object.insert(QStringLiteral("title"), title);
    // The summary repeats the title behind "Notes on", so the word "notes" occurs in the solar
    // articles too. The "notes 02" row of modeFollowsTheQuery relies on this.
    object.insert(QStringLiteral("summary"), QStringLiteral("Notes on ") + title);
    return object;
}

// `solar` articles titled "Solar report NN" and `others` titled "Harbour notes NN", newest first.
QJsonArray edition(int solar, int others) {
    QJsonArray items;
    // One counter runs through both loops, so no two articles share a time and the solar ones are
    // all newer. edition(3, 4) gives s00 to s02 an age of 1 to 3 hours and h00 to h03 an age of 4
    // to 7.
    int hour = 1;
    for (int i = 0; i < solar; ++i)
        items.append(story(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Solar report %1").arg(i, 2, 10, QLatin1Char('0')), hour++,
                           200 + i));
    // Views rise with the index while the articles get older, and stay far below the 200 and more
    // of the solar ones. Order by views thus differs from order by date, which
    // trendingListsOfTheEdition needs to tell the two apart.
    for (int i = 0; i < others; ++i)
        items.append(story(QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Harbour notes %1").arg(i, 2, 10, QLatin1Char('0')), hour++,
                           10 + i));
    return items;
}

// Decides which account loadEdition loads the state with. The tests expect committed searches to
// be kept as recent ones for SignedIn and dropped for SignedOut.
enum class Reader { SignedOut, SignedIn };

// Settings and backend replies are put in place first and the state is loaded last, so the load
// already meets them. Tests declare the harness ahead of their Window, so the window is destroyed
// first, while the harness still exists.
AppState &loadEdition(H &h, Reader reader, int solar = 3, int others = 4) {
    // The language is pinned because the tests compare English headings and notes word for word.
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", H::feedReply(edition(solar, others)));
    // Committing a search as a signed-in reader posts it here; enterCommitsTheTrimmedText counts
    // these requests.
    h.backend.route("POST", "/api/v1/search-history", account::ok());
    return reader == Reader::SignedIn ? account::loadSignedIn(h) : account::loadSignedOut(h);
}

// A window as the shell gives one: the screen filling it, with the page stack and the overlay host.
struct Window : uitest::ShellWindow {
    // A child of the frame. A test that deletes it must store the replacement here, since field()
    // and bar() read through this pointer.
    SearchScreen *screen = nullptr;

    // The size is set before the frame is shown, so the screen is first shown at the width under
    // test. The window is also activated, because a widget's hasFocus() is true only in the active
    // window. A window that is not exposed in time logs a warning and the test carries on.
    Window(AppState &state, int width, int height = 900) : ShellWindow(state) {
        screen = new SearchScreen(state, &frame);
        row->addWidget(screen);
        addOverlays();
        frame.resize(width, height);
        frame.show();
        frame.activateWindow();
        if (!QTest::qWaitForWindowExposed(&frame))
            qWarning("window not exposed");
    }

    QLineEdit *field() const { return screen->field(); }
    QScrollBar *bar() const { return screen->scrollArea()->verticalScrollBar(); }
};

// Lets the event loop turn so that the page catches up with the state. The tests check the state
// and the field's text right after an action, but call this before they check what the page lists.
void settle() {
    uitest::settle(4);
}

// Lists the rows the view holds at this moment, not all matches: for 40 matches it returns 15 ids
// until the list has grown.
QStringList shownIds(const StoryFeedView *view) {
    QStringList list;
    for (int i = 0; i < view->count(); ++i)
        list.append(view->articleAt(i).id());
    return list;
}

} // namespace

// Qt Test calls the private slots in the order declared, and a test with a `_data` partner once
// per row of it. Each test builds its own harness and window, so no query, account or recent
// search carries over; the image loader is the one thing shared between them.
class TestSearchScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void modeFollowsTheQuery_data();
    void modeFollowsTheQuery();
    void typingSearchesOncePerTurn();
    void resultsGrowAndStartAgainOnAnotherLetter();
    void rowsByWidth_data();
    void rowsByWidth();
    void tapsOpenTheStory();
    void noMatchOffersTheTrendingSearches();
    void enterCommitsTheTrimmedText_data();
    void enterCommitsTheTrimmedText();
    void recentSearchesUseRemoveAndClear();
    void suggestionsKeepTheFocusAsItWas();
    void chipsFromTheKeyboard();
    void trendingListsOfTheEdition();
    void clearButtonEmptiesTheQuery();
    void hiddenScreenCatchesUpWhenShown();
    void fieldTakesTheFocusWhenShown_data();
    void fieldTakesTheFocusWhenShown();
    void searchShortcutFocusesTheField_data();
    void searchShortcutFocusesTheField();
    void scrollPositionOutlivesTheScreen();
    void screenshots_data();
    void screenshots();

private:
    // Kept as a member so that it outlives initTestCase and is there for each test after it.
    std::unique_ptr<ImageLoader> m_loader;
};

void TestSearchScreen::initTestCase() {
    // Test mode comes first: it sends QStandardPaths to separate test directories, so paths looked
    // up by the following setup do not point at the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    m_loader = uitest::prepareScreenTests();
}

// ---- What shows for a query ----

void TestSearchScreen::modeFollowsTheQuery_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("results");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("shown");

    const QStringList solar{"s00", "s01", "s02"};
    QTest::newRow("empty") << QString() << false << QString() << QStringList();
    // Blanks stay in the query and in the field, yet count as no query when the page chooses
    // between results and suggestions.
    QTest::newRow("blanks") << QStringLiteral("   ") << false << QString() << QStringList();
    QTest::newRow("word") << QStringLiteral("solar") << true << QStringLiteral("Results for “solar”")
                          << solar;
    // Matching ignores case, while the header repeats the query exactly as typed.
    QTest::newRow("capitals") << QStringLiteral("SOLAR") << true << QStringLiteral("Results for “SOLAR”")
                              << solar;
    QTest::newRow("trailing blank") << QStringLiteral("solar ") << true
                                    << QStringLiteral("Results for “solar ”") << solar;
    // The words must stand side by side. s02 has the summary "Notes on Solar report 02", which
    // holds both "notes" and "02" but not "notes 02", so h02 is the single match.
    QTest::newRow("one article") << QStringLiteral("notes 02") << true
                                 << QStringLiteral("Results for “notes 02”") << QStringList{"h02"};
}

void TestSearchScreen::modeFollowsTheQuery() {
    QFETCH(QString, query);
    QFETCH(bool, results);
    QFETCH(QString, header);
    QFETCH(QStringList, shown);

    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    // Set before the window exists, so this test covers the screen's starting state;
    // typingSearchesOncePerTurn covers changes made while it is showing.
    state.setQuery(query);
    // The field of a screen made now starts with the state's query.
    Window w(state, 1200);
    settle();
    QCOMPARE(w.field()->text(), query);
    // The cursor stands behind the text, so a reader who goes on typing extends the query.
    QCOMPARE(w.field()->cursorPosition(), query.size());
    QCOMPARE(w.screen->showsResults(), results);
    // Results and suggestions exclude each other: exactly one of them shows for each row.
    QCOMPARE(w.screen->showsSuggestions(), !results);
    // A field holding only blanks still offers to clear them.
    QCOMPARE(w.screen->clearButton()->isVisible(), !query.isEmpty());
    if (results) {
        QCOMPARE(w.screen->resultsHeader()->title(), header);
        QCOMPARE(w.screen->resultsHeader()->note(), QStringLiteral("%1 results").arg(shown.size()));
        QCOMPARE(shownIds(w.screen->resultsView()), shown);
        // With at least one match there is no empty state at all: the accessor returns null, not a
        // hidden widget.
        QVERIFY(!w.screen->emptyState());
    }
}

void TestSearchScreen::typingSearchesOncePerTurn() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    Window w(state, 1200);
    settle();
    QVERIFY(h.drain()); // no background notification in the counts below
    settle();
    w.field()->setFocus();
    // The counters already hold the refreshes and searches of the start, so the checks below
    // compare with these values instead of fixed totals.
    const int refreshes = w.screen->refreshCount();
    const int searches = w.screen->searchCount();

    // Three keystrokes in one turn: the state follows each at once, the page and the search once.
    QSignalSpy changes(&state, &AppState::changed);
    QTest::keyClicks(w.field(), QStringLiteral("sol"));
    // One change per letter, sent while the key is handled. No event loop turn has passed yet,
    // which is why the refresh count below is still the old one.
    QCOMPARE(changes.count(), 3);
    QCOMPARE(state.query(), QStringLiteral("sol"));
    QCOMPARE(w.screen->refreshCount(), refreshes);
    settle();
    // The three changes are folded into one refresh, and that refresh into one search for "sol";
    // there is none for "s" or "so".
    QCOMPARE(w.screen->refreshCount(), refreshes + 1);
    QCOMPARE(w.screen->searchCount(), searches + 1);
    QCOMPARE(shownIds(w.screen->resultsView()), (QStringList{"s00", "s01", "s02"}));

    // A notification that changes neither query, language nor articles runs no search.
    emit state.changed();
    settle();
    // The count goes from one to two refreshes above the start while searches stay at one: the
    // page refreshed again but kept the results it had.
    QCOMPARE(w.screen->refreshCount(), refreshes + 2);
    QCOMPARE(w.screen->searchCount(), searches + 1);

    // One more letter: one more search; backspacing the query away leaves the results.
    QTest::keyClick(w.field(), Qt::Key_A);
    settle();
    QCOMPARE(w.screen->searchCount(), searches + 2);
    QVERIFY(w.screen->showsResults());
    QCOMPARE(w.screen->resultsHeader()->title(), QStringLiteral("Results for “sola”"));
    // The field holds "sola", so four backspaces empty it.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w.field(), Qt::Key_Backspace);
    QCOMPARE(state.query(), QString());
    settle();
    QVERIFY(w.screen->showsSuggestions());
    QVERIFY(!w.screen->showsResults());
}

void TestSearchScreen::resultsGrowAndStartAgainOnAnotherLetter() {
    H h;
    // 40 matches in pages of 15 give the steps 15, 30 and 40, the last page being a short one. The
    // two harbour articles must not be counted.
    AppState &state = loadEdition(h, Reader::SignedOut, 40, 2);
    state.setQuery(QStringLiteral("solar"));
    Window w(state, 1200, 700);
    settle();
    StoryFeedView *view = w.screen->resultsView();
    QCOMPARE(view->count(), 15);
    // The note gives the number of matches, not of rows shown: 40 here while the view holds 15.
    QCOMPARE(w.screen->resultsHeader()->note(), QStringLiteral("40 results"));
    QVERIFY(!w.screen->loadingIndicator()->isVisible());

    // Near the end the list grows a page at a time, the indicator showing during the pause.
    QTRY_VERIFY(w.bar()->maximum() > 0);
    w.bar()->setValue(w.bar()->maximum());
    // Checked without a settle in between: moving the bar starts the loading within the same call,
    // and the rows follow after the pause.
    QVERIFY(w.screen->growingFeed()->loadingMore());
    QVERIFY(w.screen->loadingIndicator()->isVisible());
    QTRY_COMPARE(view->count(), 30);
    QVERIFY(!w.screen->loadingIndicator()->isVisible());
    // The new rows must be laid out first; otherwise maximum() would still be the end of the
    // shorter list and the bar would not reach the new one.
    settle();
    w.bar()->setValue(w.bar()->maximum());
    QTRY_COMPARE(view->count(), 40);
    // Newest first, so the last row is the oldest solar article, 40 hours old.
    QCOMPARE(shownIds(view).last(), QStringLiteral("s39"));

    // Another letter is another list: it starts again at one page.
    w.field()->setFocus();
    // Moves the cursor to the end without selecting, so that the letters are added and do not
    // replace anything.
    w.field()->end(false);
    // "solar r" still matches all 40 titles, "Solar report NN". The note therefore stays the same
    // and the fall from 40 rows to 15 can come only from the changed query.
    QTest::keyClicks(w.field(), QStringLiteral(" r"));
    settle();
    QCOMPARE(w.screen->resultsHeader()->note(), QStringLiteral("40 results"));
    QCOMPARE(view->count(), 15);
}

void TestSearchScreen::rowsByWidth_data() {
    QTest::addColumn<int>("width");
    // The values below are wrapped in qreal() because a value must have exactly its column's type;
    // a plain 104 would be an int and Qt Test would reject it.
    QTest::addColumn<qreal>("imageWidth");
    QTest::addColumn<qreal>("titlePx");
    QTest::newRow("narrow 390") << 390 << qreal(104) << qreal(29);
    // 759 and 760 lie on either side of the switch between narrow and wide, so moving that limit
    // by one pixel fails a row.
    QTest::newRow("narrow 759") << 759 << qreal(104) << qreal(29);
    QTest::newRow("760") << 760 << qreal(132) << qreal(30);
    QTest::newRow("wide 1440") << 1440 << qreal(132) << qreal(30);
}

void TestSearchScreen::rowsByWidth() {
    QFETCH(int, width);
    QFETCH(qreal, imageWidth);
    QFETCH(qreal, titlePx);

    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    state.setQuery(QStringLiteral("solar"));
    Window w(state, width);
    settle();
    QCOMPARE(w.screen->isNarrow(), width < 760);
    QCOMPARE(w.screen->head()->titlePixelSize(), titlePx);

    // The rows are measured as search rows of that thumbnail width, with the chevron at their end.
    StoryFeedView *view = w.screen->resultsView();
    QVERIFY(view->count() > 0);
    // These fields affect the measured height, so they have to match what the screen gives its
    // rows; a change there needs the same change here.
    StoryRow::Spec spec;
    spec.imageWidth = imageWidth;
    spec.showCategory = true;
    spec.highlight = QStringLiteral("solar");
    // The expected height comes from StoryRow's own measurement at the view's real width, not from
    // a fixed number, so the check does not depend on the fonts of the machine.
    const qreal expected =
        StoryRow::heightForWidth(view->articleAt(0), spec, view->width(), 18 + 8, state.language());
    QCOMPARE(view->itemRect(0).height(), expected);

    // The page keeps to a centred column of at most 920.
    const QRect column(w.screen->resultsView()->mapTo(&w.frame, QPoint(0, 0)), view->size());
    QVERIFY(column.width() <= 920);
    const int pageWidth = w.screen->scrollArea()->viewport()->width();
    // QRect::right() is the last pixel inside, hence the extra 1. On a page of 1440 with a column
    // of 920 the left is 260 and the right 1179, and 1440 - 1179 - 1 = 260. The tolerance of 1
    // covers an odd remainder that cannot be halved.
    QVERIFY(qAbs(column.left() - (pageWidth - column.right() - 1)) <= 1);
}

void TestSearchScreen::tapsOpenTheStory() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    state.setQuery(QStringLiteral("solar"));
    Window w(state, 1200);
    settle();
    StoryFeedView *view = w.screen->resultsView();
    // Rows count from 0 and run newest first, so the second row is s01.
    click(view, view->itemRect(1).center());
    // In a window of 760 and more an article opens as the active reader tab.
    QCOMPARE(state.activeArticleId(), std::optional<QString>(QStringLiteral("s01")));
}

void TestSearchScreen::noMatchOffersTheTrendingSearches() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    // Occurs in no title or summary of the edition, so the search runs and finds nothing. That is
    // a result page with 0 matches, not a return to the suggestions.
    state.setQuery(QStringLiteral("zzz"));
    Window w(state, 1200);
    settle();
    QVERIFY(w.screen->showsResults());
    QCOMPARE(w.screen->resultsHeader()->note(), QStringLiteral("0 results"));
    EmptyState *empty = w.screen->emptyState();
    // A failed QVERIFY leaves the test function, so the pointer is not used below when it is null.
    QVERIFY(empty);
    QCOMPARE(empty->spec().icon, QStringLiteral("search_off"));
    QCOMPARE(empty->spec().title, QStringLiteral("No results found"));
    QCOMPARE(empty->spec().body, QStringLiteral("Try a different keyword."));
    QVERIFY(!empty->actionButton());
    QVERIFY(!w.screen->resultsView()->isVisible());

    SearchChips *chips = w.screen->noResultsChips();
    QVERIFY(chips->isVisible());
    QCOMPARE(chips->terms(), state.hotSearches());
    // Guards the index 1 used for the chip below.
    QVERIFY(chips->count() > 1);

    // A chip runs its search: field, query and results follow.
    const QString term = chips->terms().at(1);
    click(chips, chips->chipRect(1).center());
    QCOMPARE(state.query(), term);
    QCOMPARE(w.field()->text(), term);
    settle();
    QCOMPARE(w.screen->resultsHeader()->title(), QStringLiteral("Results for “%1”").arg(term));
    // The state returns all matches but the view starts with one page, so the comparison stops at
    // 15.
    QCOMPARE(shownIds(w.screen->resultsView()), ids(state.searchResults()).mid(0, 15));
}

// ---- Committing ----

void TestSearchScreen::enterCommitsTheTrimmedText_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("typed");
    // `query` is the text expected after Enter, in the state as well as in the field; `typed` is
    // what goes in, blanks included.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<bool>("keepsFocus");

    QTest::newRow("signed in") << true << QStringLiteral("  solar  ") << QStringLiteral("solar")
                               << QStringList{"solar"} << false;
    // Signed out, Enter still trims and runs the search; the difference is that nothing is added
    // to the recent ones.
    QTest::newRow("signed out") << false << QStringLiteral("solar ") << QStringLiteral("solar")
                                << QStringList() << false;
    // Blanks only: nothing is committed and the field keeps the focus and its text.
    QTest::newRow("blanks") << true << QStringLiteral("   ") << QStringLiteral("   ") << QStringList()
                            << true;
}

void TestSearchScreen::enterCommitsTheTrimmedText() {
    QFETCH(bool, signedIn);
    QFETCH(QString, typed);
    QFETCH(QString, query);
    QFETCH(QStringList, recent);
    QFETCH(bool, keepsFocus);

    H h;
    AppState &state = loadEdition(h, signedIn ? Reader::SignedIn : Reader::SignedOut);
    Window w(state, 1200);
    settle();
    w.field()->setFocus();
    QTest::keyClicks(w.field(), typed);
    // Typing passes the text on untouched, "  solar  " with its blanks. The trimming belongs to
    // Enter, not to the field.
    QCOMPARE(state.query(), typed);
    QTest::keyClick(w.field(), Qt::Key_Return);
    // No settle before these checks: Enter changes state, text, cursor and focus within the key
    // press itself.
    QCOMPARE(state.query(), query);
    QCOMPARE(state.recentSearches(), recent);
    QCOMPARE(w.field()->text(), query);
    QCOMPARE(w.field()->cursorPosition(), query.size());
    QCOMPARE(w.field()->hasFocus(), keepsFocus);
    // The focus stays on the page, where the keyboard still scrolls it.
    QVERIFY(w.screen->isAncestorOf(QApplication::focusWidget()));
    settle();
    QCOMPARE(w.screen->showsResults(), !query.trimmed().isEmpty());
    QCOMPARE(w.field()->text(), query);
    if (signedIn && !recent.isEmpty()) {
        // The post goes out in the background, so it has to be drained before the requests are
        // counted. One search makes one request, although the typing changed the query many times.
        QVERIFY(h.drain());
        QCOMPARE(h.backend.requests("POST", "/api/v1/search-history").size(), 1);
    }
}

void TestSearchScreen::recentSearchesUseRemoveAndClear() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedIn);
    // Committed oldest first; the list keeps the latest in front, hence "solar", "report",
    // "harbour" below.
    for (const char *term : {"harbour", "report", "solar"})
        state.commitSearch(QString::fromLatin1(term));
    // The recent searches are part of the suggestions, which need a blank query to show.
    state.setQuery(QString());
    Window w(state, 1200);
    settle();
    QVERIFY(w.screen->showsRecentSearches());
    SearchChips *chips = w.screen->recentChips();
    QCOMPARE(chips->terms(), (QStringList{"solar", "report", "harbour"}));
    QCOMPARE(w.screen->recentHeading()->title(), QStringLiteral("Recent searches"));
    QCOMPARE(w.screen->clearHistoryButton()->text(), QStringLiteral("Clear"));

    // The cross removes its term only.
    click(chips, chips->crossRect(1).center());
    // The state changes with the click; the chips follow after the settle, which has to come
    // before any further index into them.
    QCOMPARE(state.recentSearches(), (QStringList{"solar", "harbour"}));
    settle();
    QCOMPARE(chips->terms(), (QStringList{"solar", "harbour"}));

    // The chip itself runs the search again and moves it to the front.
    click(chips, chips->chipRect(1).center());
    QCOMPARE(state.query(), QStringLiteral("harbour"));
    QCOMPARE(w.field()->text(), QStringLiteral("harbour"));
    // Running a term that is already listed moves it and adds no second entry.
    QCOMPARE(state.recentSearches(), (QStringList{"harbour", "solar"}));
    settle();
    QVERIFY(w.screen->showsResults());
    QCOMPARE(shownIds(w.screen->resultsView()), (QStringList{"h00", "h01", "h02", "h03"}));

    // Back to the suggestions; "Clear" empties the list and the whole block goes.
    click(w.screen->clearButton());
    settle();
    QVERIFY(w.screen->showsRecentSearches());
    click(w.screen->clearHistoryButton());
    QVERIFY(state.recentSearches().isEmpty());
    settle();
    QVERIFY(!w.screen->showsRecentSearches());
    QVERIFY(w.screen->showsSuggestions());

    // Removing the last one by its cross hides the block as well.
    state.commitSearch(QStringLiteral("solar"));
    state.setQuery(QString());
    settle();
    QVERIFY(w.screen->showsRecentSearches());
    // The same `chips` pointer as at the start: the screen keeps this widget while the block is
    // hidden and fills it again.
    click(chips, chips->crossRect(0).center());
    settle();
    QVERIFY(state.recentSearches().isEmpty());
    QVERIFY(!w.screen->showsRecentSearches());
}

void TestSearchScreen::suggestionsKeepTheFocusAsItWas() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    Window w(state, 1200);
    settle();
    SearchChips *chips = w.screen->hotChips();
    // Both index 0 and index 1 are clicked below.
    QVERIFY(chips->count() >= 2);

    w.field()->setFocus();
    // Makes sure the field really has the focus first, so that the check after the click proves it
    // was kept.
    QVERIFY(w.field()->hasFocus());
    click(chips, chips->chipRect(0).center());
    QCOMPARE(state.query(), chips->terms().at(0));
    QVERIFY(w.field()->hasFocus());

    // Unlike Enter, which takes the focus from the field.
    QTest::keyClick(w.field(), Qt::Key_Return);
    QVERIFY(!w.field()->hasFocus());
    click(w.screen->clearButton());
    settle();
    click(chips, chips->chipRect(1).center());
    QCOMPARE(state.query(), chips->terms().at(1));
    // Neither the clear button nor the chip gave the focus back: a suggestion leaves it where it
    // was, in either direction.
    QVERIFY(!w.field()->hasFocus());
    // Signed out: none of this was kept.
    QVERIFY(state.recentSearches().isEmpty());
    settle();
    QVERIFY(!w.screen->showsRecentSearches());
}

void TestSearchScreen::chipsFromTheKeyboard() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedIn);
    for (const char *term : {"harbour", "report", "solar"})
        state.commitSearch(QString::fromLatin1(term));
    state.setQuery(QString());
    Window w(state, 1200);
    settle();
    SearchChips *recent = w.screen->recentChips();
    // Tab focus without click focus: the keyboard can reach the chips, while a mouse click on them
    // does not take the focus from the field.
    QCOMPARE(recent->focusPolicy(), Qt::TabFocus);
    recent->setFocus(Qt::TabFocusReason);

    // The arrows move the mark and stop at the ends; Delete removes the marked term.
    QTest::keyClick(recent, Qt::Key_Right);
    QTest::keyClick(recent, Qt::Key_Right);
    QTest::keyClick(recent, Qt::Key_Right);
    // Three presses for three terms, so an index of 2 shows that the mark stopped at the last term
    // and did not wrap to the first.
    QCOMPARE(recent->currentIndex(), 2);
    QTest::keyClick(recent, Qt::Key_Left);
    // Left moves the mark from "harbour" at 2 to "report" at 1, which Delete then removes.
    QTest::keyClick(recent, Qt::Key_Delete);
    QCOMPARE(state.recentSearches(), (QStringList{"solar", "harbour"}));
    settle();
    // Enter uses the marked term.
    QTest::keyClick(recent, Qt::Key_Return);
    // The mark stayed at index 1 after the removal, and "harbour" has moved up into that place.
    QCOMPARE(state.query(), QStringLiteral("harbour"));
    QCOMPARE(w.field()->text(), QStringLiteral("harbour"));

    // Trending chips cannot be removed.
    click(w.screen->clearButton());
    settle();
    SearchChips *hot = w.screen->hotChips();
    const QStringList before = state.recentSearches();
    hot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(hot, Qt::Key_End);
    QTest::keyClick(hot, Qt::Key_Delete);
    QCOMPARE(state.query(), QString());
    QCOMPARE(state.recentSearches(), before);
    QTest::keyClick(hot, Qt::Key_Space);
    QCOMPARE(state.query(), hot->terms().last());
    // The trending term was put in front and the earlier ones moved back by one, so the list
    // without its first entry equals the old one.
    QCOMPARE(state.recentSearches().mid(1), before);
}

void TestSearchScreen::trendingListsOfTheEdition() {
    H h;
    // The solar articles have 200 to 203 views and the harbour ones 10 to 15, so the top five take
    // all four solar ones and then h05. The newest article, s00, comes fourth, which shows that
    // views decide.
    AppState &state = loadEdition(h, Reader::SignedOut, 4, 6);
    Window w(state, 1200);
    settle();
    QVERIFY(w.screen->showsSuggestions());

    SearchChips *hot = w.screen->hotChips();
    QCOMPARE(hot->terms(), state.hotSearches());
    QCOMPARE(w.screen->hotHeading()->title(), QStringLiteral("Trending searches"));
    QVERIFY(hot->count() > 3);
    // Only the first three carry their number.
    QStringList ranks;
    for (int i = 0; i < hot->count(); ++i)
        ranks.append(hot->rankText(i));
    QCOMPARE(ranks.mid(0, 4), (QStringList{"1", "2", "3", ""}));
    // Starting at the fourth rank is valid because count() > 3 was checked above.
    QVERIFY(std::all_of(ranks.begin() + 3, ranks.end(), [](const QString &r) { return r.isEmpty(); }));
    // Chips wrap within the column, 8 apart.
    for (int i = 1; i < hot->count(); ++i) {
        // QRectF::right() is left plus width, without the one pixel that QRect takes off, so the
        // gap can be compared directly. A chip either follows its neighbour at that gap or starts
        // a new line at 0, 34 + 8 = 42 below the last one.
        const QRectF a = hot->chipRect(i - 1);
        const QRectF b = hot->chipRect(i);
        QVERIFY(b.left() == a.right() + SearchChips::spacing ||
                (b.left() == 0 && b.top() == a.top() + 34 + 8));
        QVERIFY(b.right() <= hot->width());
    }

    QCOMPARE(w.screen->trendingHeading()->title(), QStringLiteral("Trending now"));
    QCOMPARE(w.screen->trendingHeading()->note(), QStringLiteral("Latest"));
    const QList<TrendingRow *> rows = w.screen->trendingRows();
    QList<NewsArticle> shown;
    for (const TrendingRow *row : rows)
        shown.append(row->article());
    // The five most viewed, in order.
    QCOMPARE(ids(shown), ids(state.repository().trending(state.language())));
    // The comparison above would also pass if screen and state were wrong in the same way; the
    // fixed ids rule that out.
    QCOMPARE(ids(shown), (QStringList{"s03", "s02", "s01", "s00", "h05"}));
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i)->position(), i);
    // Index 2 is the third most viewed, s01, as the list above has it.
    click(rows.at(2));
    QCOMPARE(state.activeArticleId(), std::optional<QString>(QStringLiteral("s01")));
}

void TestSearchScreen::clearButtonEmptiesTheQuery() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    Window w(state, 1200);
    settle();
    QVERIFY(!w.screen->clearButton()->isVisible());
    w.field()->setFocus();
    QTest::keyClicks(w.field(), QStringLiteral("solar"));
    // The button follows the field's text at once, while the results wait for the settle below.
    QVERIFY(w.screen->clearButton()->isVisible());
    settle();
    QVERIFY(w.screen->showsResults());

    click(w.screen->clearButton());
    QCOMPARE(w.field()->text(), QString());
    QCOMPARE(state.query(), QString());
    QVERIFY(!w.screen->clearButton()->isVisible());
    settle();
    QVERIFY(w.screen->showsSuggestions());
}

// ---- Lifecycle and focus ----

void TestSearchScreen::hiddenScreenCatchesUpWhenShown() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    Window w(state, 1200);
    settle();
    QVERIFY(h.drain()); // no background notification in the counts below
    settle();
    // Kept alive behind another section: a query set elsewhere (an article's tag) waits for the screen.
    w.screen->hide();
    // Taken after hiding, so a refresh caused by the hiding itself would not be mistaken for one
    // caused by the query.
    const int refreshes = w.screen->refreshCount();
    const int searches = w.screen->searchCount();
    state.setQuery(QStringLiteral("harbour"));
    state.commitSearch(QStringLiteral("harbour"));
    settle();
    // A hidden screen does no work for the changes it receives.
    QCOMPARE(w.screen->refreshCount(), refreshes);
    QCOMPARE(w.screen->searchCount(), searches);

    w.screen->show();
    // No settle after show(): the catching up happens while the screen is being shown, so it does
    // not appear with the old query first.
    QCOMPARE(w.field()->text(), QStringLiteral("harbour"));
    QVERIFY(w.screen->showsResults());
    QCOMPARE(w.screen->resultsView()->count(), 4);
    // Two calls changed the state while the screen was hidden, and one search makes up for both.
    QCOMPARE(w.screen->searchCount(), searches + 1);
}

void TestSearchScreen::fieldTakesTheFocusWhenShown_data() {
    // `cover` names what lies over the screen when it is shown again; an empty one means nothing
    // does.
    QTest::addColumn<QString>("cover");
    QTest::addColumn<bool>("focused");
    QTest::newRow("nothing over it") << QString() << true;
    QTest::newRow("a sheet open") << QStringLiteral("sheet") << false;
    QTest::newRow("a page pushed") << QStringLiteral("page") << false;
}

void TestSearchScreen::fieldTakesTheFocusWhenShown() {
    QFETCH(QString, cover);
    QFETCH(bool, focused);

    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    Window w(state, 1200);
    settle();
    w.screen->hide();
    // Takes the focus to the frame, so a focused field at the end is the work of showing the
    // screen and not a leftover from its first showing.
    w.frame.setFocus();
    if (cover == QLatin1String("sheet"))
        w.host->showDialog(new QWidget);
    else if (cover == QLatin1String("page"))
        w.stack->push(new QWidget);
    // The cover must be in place before the screen is shown, since showing is when the field would
    // take the focus.
    settle();
    w.screen->show();
    settle();
    QCOMPARE(w.field()->hasFocus(), focused);
}

void TestSearchScreen::searchShortcutFocusesTheField_data() {
    QTest::addColumn<bool>("enabled");
    // A single modifier, not a set of them, so the rows pass Qt::ControlModifier with exactly the
    // column's type.
    QTest::addColumn<Qt::KeyboardModifier>("modifier");
    QTest::newRow("ctrl") << true << Qt::ControlModifier;
    // On macOS Qt reports Command as Control and the Control key as Meta, so both modifiers are
    // covered.
    QTest::newRow("meta") << true << Qt::MetaModifier;
    // The shell keeps its shortcuts quiet in its narrow mode: so does the screen.
    QTest::newRow("quiet") << false << Qt::ControlModifier;
}

void TestSearchScreen::searchShortcutFocusesTheField() {
    QFETCH(bool, enabled);
    QFETCH(Qt::KeyboardModifier, modifier);

    H h;
    AppState &state = loadEdition(h, Reader::SignedOut);
    Window w(state, 1200);
    // The shell's shortcut, as the window holds it.
    auto *shortcut = new QShortcut(&w.frame);
    // One shortcut with two sequences, so the spy counts either of them as the same signal.
    shortcut->setKeys({QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)});
    // Works from any widget in the active window, whichever child has the focus. Nothing in this
    // test connects the shortcut to the field, so the focus must be moved by the screen.
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(enabled);
    QSignalSpy fired(shortcut, &QShortcut::activated);
    settle();

    // Starts with the focus elsewhere on the page; with the field already focused the check after
    // the key would prove nothing.
    w.screen->scrollArea()->setFocus();
    QVERIFY(!w.field()->hasFocus());
    QTest::keyClick(w.screen->scrollArea(), Qt::Key_K, modifier);
    settle();
    QCOMPARE(fired.count(), enabled ? 1 : 0);
    QCOMPARE(w.field()->hasFocus(), enabled);

    if (!enabled)
        return;
    // Pressed in the field, the key still reaches the shortcut and leaves the text alone.
    QTest::keyClicks(w.field(), QStringLiteral("solar"));
    // In the middle of the word, so that an edit would show: where a line edit takes Ctrl+K as
    // "delete to the end of the line", "solar" would become "so". With the cursor at the end that
    // deletion would go unnoticed.
    w.field()->setCursorPosition(2);
    QTest::keyClick(w.field(), Qt::Key_K, modifier);
    // The second activation since the spy was set up; the first came from the scroll area.
    QCOMPARE(fired.count(), 2);
    QCOMPARE(w.field()->text(), QStringLiteral("solar"));
}

void TestSearchScreen::scrollPositionOutlivesTheScreen() {
    H h;
    AppState &state = loadEdition(h, Reader::SignedOut, 30, 0);
    // The query is held by the state, so the screen made later starts with the same results.
    state.setQuery(QStringLiteral("solar"));
    Window w(state, 1200, 600);
    settle();
    // Waits until the range is well past 300, since a scroll bar cuts a value beyond its maximum
    // and the position would then not be the one tested.
    QTRY_VERIFY(w.bar()->maximum() > 400);
    w.bar()->setValue(300);
    settle();

    // The wider shells make the section's screen anew each time it is chosen.
    delete w.screen;
    // The new screen gets nothing but the state and the frame, so the position has to be kept
    // outside the deleted one. Its destructor already took the old one out of the layout.
    w.screen = new SearchScreen(state, &w.frame);
    w.frame.layout()->addWidget(w.screen);
    w.screen->show();
    settle();
    // Retried because the bar can take the value only once the rows are laid out and its range is
    // large enough.
    QTRY_COMPARE(w.bar()->value(), 300);
    QCOMPARE(w.field()->text(), QStringLiteral("solar"));
}

// ---- Screenshots ----

void TestSearchScreen::screenshots_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("query");
    // Four pictures for each look, and one more below for a search without matches: nine in all.
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The row name becomes part of the file name, as in "search-wide-light-suggestions.png",
        // so names must stay unique or one picture overwrites another.
        QTest::addRow("wide-%s-suggestions", qPrintable(look)) << QSize(1440, 940) << dark << QString();
        QTest::addRow("wide-%s-results", qPrintable(look))
            << QSize(1440, 940) << dark << QStringLiteral("the");
        QTest::addRow("narrow-%s-suggestions", qPrintable(look)) << QSize(390, 844) << dark << QString();
        QTest::addRow("narrow-%s-results", qPrintable(look))
            << QSize(390, 844) << dark << QStringLiteral("the");
    }
    QTest::addRow("narrow-light-none") << QSize(390, 844) << false << QStringLiteral("qqqq");
}

void TestSearchScreen::screenshots() {
    QFETCH(QSize, window);
    QFETCH(bool, dark);
    QFETCH(QString, query);

    H h;
    // Set up by hand and not through loadEdition, which would route its own solar and harbour
    // feed.
    h.writeIni("[General]\nsettings.language=en\n");
    h.now = QDateTime::currentDateTime();
    // The demo edition, signed in, with a few recent searches.
    h.backend.route("POST", "/api/v1/search-history", account::ok());
    AppState &state = account::loadSignedIn(h);
    for (const char *term : {"ocean", "climate summit", "rail"})
        state.commitSearch(QString::fromLatin1(term));
    // Comes after the commits so that the row's query is the one shown; an empty one leads to the
    // suggestions with the recent searches.
    state.setQuery(query);

    uitest::ThemedWindow themed(state, dark);
    QWidget &frame = themed.frame;
    auto *layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new SearchScreen(state, &frame);
    layout->addWidget(screen);
    // Owned by the frame as its parent, so no pointer is kept here.
    new PageStack(&frame);
    uitest::addOverlayHost(&frame);
    frame.resize(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    settle();
    // Turning the event loop does not make time pass; this pause leaves room for work that runs on
    // a clock before the picture is taken.
    QTest::qWait(300);
    settle();

    // Without a directory for the pictures the test fails here and does not skip them silently.
    QVERIFY(!uitest::screenshotDir().isEmpty());
    const QImage shot = frame.grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(uitest::saveScreenshot(
        shot, QStringLiteral("search-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
}

// Supplies main() with an application object and runs the class. The moc include below is needed
// because a Q_OBJECT class defined in a source file has its generated code compiled along with it.
QTEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
