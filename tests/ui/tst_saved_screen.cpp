// The saved screen: the two tabs over the library, the history's day groups, the manage mode, removing
// by button and by swipe, the lists that grow at their end, what a tap opens, and pictures of the page.

#include "features/saved/saved_list.h"
#include "features/saved/saved_model.h"
#include "features/saved/saved_parts.h"
#include "features/saved/saved_screen.h"

#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QHash>
#include <QJsonArray>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

#include <memory>

using H = AppStateHarness;
using uitest::click;
using uitest::drag;
using uitest::sendMouse;

namespace {

// Two digits with a leading zero: 3 gives "b03" and 12 gives "b12". From 100 on the number simply
// takes three digits.
QString articleId(int i) {
    return QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0'));
}

// `count` backend articles b00, b01, ... one hour apart, newest first.
QJsonArray backendArticles(int count) {
    QJsonArray items;
    const QStringList categories{"tech", "world", "business", "sports"};
    // The categories repeat every four articles, so b00 and b04 are both tech. The times count
    // back from the fixed now: b00 is one hour old and b23 a full day old.
    for (int i = 0; i < count; ++i)
        items.append(
            H::article(articleId(i), categories.at(i % categories.size()), H::kNow.addSecs(-3600 * (i + 1))));
    return items;
}

// A signed-in reader of the English edition over `count` backend articles, start-up finished.
AppState &loadLibrary(H &h, int count) {
    // The settings, the feed reply and the library replies are all in place before loadSignedIn,
    // because start-up has finished by the time that call returns.
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", H::feedReply(backendArticles(count)));
    account::acceptLibraryCalls(h.backend);
    return account::loadSignedIn(h);
}

// Reads articles b00.. in the order given, each `minutesApart` after the one before, ending at the
// harness's now; the last read is the newest.
void readInOrder(H &h, AppState &state, const QStringList &ids, int minutesApart = 1) {
    // The loop moves the harness's now, so the end is kept here and every offset is taken from it.
    const QDateTime end = h.now;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // With three ids and one minute between them the reads fall two, one and zero minutes
        // before the end. Twenty reads cover only 19 minutes, so at 10:00 they all belong to
        // today.
        h.now = end.addSecs(-60 * minutesApart * (ids.size() - 1 - i));
        state.recordHistory(ids.at(i));
    }
    h.now = end;
}

// Called between a change and a look at the widgets. The state changes inside the click or call
// itself, while the screen brings its list and texts up to date afterwards.
void settle() {
    uitest::settle(4);
}

// A window as the shell gives one: the screen filling it, the page stack and the overlay host.
struct Window : uitest::ShellWindow {
    // Owned by the frame, its parent. A test that deletes the screen has to put a new one here,
    // since list() and bar() go through this pointer.
    SavedScreen *screen = nullptr;

    // Builds in a fixed order: theme, screen, overlays, size, show. The size is set before the
    // window is shown, so the first layout already has the width under test, and the closing
    // settle() lets a test read the list at once.
    Window(H &h, AppState &state, int width, int height = 900, int slideMs = 0,
           ThemeController *theme = nullptr)
        : ShellWindow(state) {
        // The theme is optional. It is attached before the screen exists, so the screen is built
        // under it.
        if (theme)
            theme->attach(&frame);
        screen = makeScreen(h, state, slideMs);
        addOverlays();
        frame.resize(width, height);
        frame.show();
        settle();
    }

    // Apart from the constructor, so that a test can put a second screen into the same frame over
    // the same state. It only returns the screen; storing it in `screen` is left to the caller.
    SavedScreen *makeScreen(H &h, AppState &state, int slideMs = 0) {
        SavedScreenOptions options;
        // The screen tells the time by the harness's clock, so "Today" and "Yesterday" depend on
        // h.now and not on the day the tests run.
        options.clock = h.clock();
        // No tab animation, and by default no slide either: the tests can check the outcome
        // without waiting for movement. Only the test of the slide itself passes a duration.
        options.tabAnimationMs = 0;
        options.slideMs = slideMs;
        auto *made = new SavedScreen(state, &frame, options);
        row->addWidget(made);
        return made;
    }

    SavedListView *list() const { return screen->list(); }
    QScrollBar *bar() const { return screen->scrollArea()->verticalScrollBar(); }
};

// The keys of the list's items; headings as "label:count".
QStringList shownKeys(const SavedListView *list) {
    QStringList keys;
    for (int i = 0; i < list->count(); ++i) {
        const SavedListEntry &entry = list->entryAt(i);
        // The colon marks a heading, as in "Today:2". Row keys such as "fav-b01" contain none, and
        // headings() relies on this difference.
        keys.append(entry.kind == SavedListEntry::Kind::Heading ? entry.label + u':' + entry.count
                                                                : entry.key);
    }
    return keys;
}

// Counts articles only. In the history entryAt(0) is a day heading, so count() is larger than
// this.
int rowCount(const SavedListView *list) {
    int rows = 0;
    for (int i = 0; i < list->count(); ++i)
        rows += list->entryAt(i).kind == SavedListEntry::Kind::Row ? 1 : 0;
    return rows;
}

QStringList headings(const SavedListView *list) {
    QStringList out;
    for (const QString &key : shownKeys(list))
        if (key.contains(u':'))
            out.append(key);
    return out;
}

// The same article has a different key in each list, "fav-b01" and "history-b01", so a key also
// tells which list is shown.
QStringList prefixed(const QString &prefix, const QStringList &ids) {
    QStringList out;
    for (const QString &id : ids)
        out.append(prefix + id);
    return out;
}

// `to` itself is left out: articleIds(0, 3) gives b00, b01 and b02.
QStringList articleIds(int from, int to) {
    QStringList out;
    for (int i = from; i < to; ++i)
        out.append(articleId(i));
    return out;
}

void clickCentre(QWidget *widget) {
    click(widget, QPointF(widget->rect().center()));
}

// Scrolls to the end until the list shows `rows` rows or stops growing.
void growTo(Window &w, int rows) {
    // Eight steps at most, so a list that falls short cannot keep the loop going. The QTRY macros
    // return from this helper only and not from the test, which is why callers check the row count
    // again.
    for (int step = 0; step < 8 && rowCount(w.list()) < rows; ++step) {
        QTRY_VERIFY(w.bar()->maximum() > 0);
        const int before = rowCount(w.list());
        // A scroll bar reports a value only when it changes. Stepping back by one first makes the
        // move to the end count even if the bar already stands there.
        w.bar()->setValue(w.bar()->maximum() - 1);
        w.bar()->setValue(w.bar()->maximum());
        // The next rows arrive a little later, so this waits for them. A step that brings none
        // fails the test.
        QTRY_VERIFY(rowCount(w.list()) > before);
    }
}

} // namespace

// Runs the saved screen against a real AppState over replies prepared in the harness. Nearly every
// test builds its own harness, state and window, in that order, so the window is destroyed first
// and the state it refers to is still there. Input goes in as mouse events, scroll bar moves or
// direct calls on the state; the results are read from both the state and the list's entries.
// Nothing carries over between tests except the image loader.
class TestSavedScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls the slot ending in _data first and then runs the test of the same name once
    // for each row of that table.
    void dayLabels_data();
    void dayLabels();
    void groupsKeepFirstOccurrence_data();
    void groupsKeepFirstOccurrence();

    void favoritesShowFirst();
    void rowsFollowTheWindowWidth_data();
    void rowsFollowTheWindowWidth();
    void manageModeAndItsButton();
    void tabTapsLeaveManageModeAndStartAgain();
    void historyGroupsByDay();
    void groupCountFollowsTheGrowingList();
    void removingASavedArticleStartsTheListAgain();
    void clearingTheHistory();
    void emptyFavoritesLeadHome();
    void swipe_data();
    void swipe();
    void slidingRowSettlesOverTime();
    void rowSentAwayButStillListedComesBack();
    void tapOpensThroughOpenStory_data();
    void tapOpensThroughOpenStory();
    void followsTheLanguage();
    void newScreenFindsTheScrollPositionAndStartsOnFavorites();

    void screenshots_data();
    void screenshots();

private:
    // Held by the test object, so it lasts through all the tests and not just through
    // initTestCase().
    std::unique_ptr<ImageLoader> m_loader;
};

void TestSavedScreen::initTestCase() {
    m_loader = uitest::prepareScreenTests();
}

// ---- Day labels and groups ----

void TestSavedScreen::dayLabels_data() {
    QTest::addColumn<QDateTime>("readAt");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    // Given without a zone, so this is local time, as are the reads in the rows down to "later
    // than now". These rows give the same result in any zone.
    const QDateTime now(QDate(2025, 3, 4), QTime(10, 0));
    // Almost ten hours before now but on the same date. What counts is the calendar day, not the
    // time that has passed.
    QTest::newRow("earlier today") << QDateTime(QDate(2025, 3, 4), QTime(0, 5)) << now << "en"
                                   << "Today";
    // Only 10 hours and 10 minutes before now, yet already yesterday, because midnight lies
    // between.
    QTest::newRow("yesterday 23:50") << QDateTime(QDate(2025, 3, 3), QTime(23, 50)) << now << "en"
                                     << "Yesterday";
    QTest::newRow("yesterday at midnight") << QDateTime(QDate(2025, 3, 3), QTime(0, 0)) << now << "en"
                                           << "Yesterday";
    // One minute before the row above: the first moment that is named by its date and no longer by
    // a word.
    QTest::newRow("two days ago") << QDateTime(QDate(2025, 3, 2), QTime(23, 59)) << now << "en"
                                  << "02.03";
    QTest::newRow("two days ago, Chinese") << QDateTime(QDate(2025, 3, 2), QTime(8, 0)) << now << "zh-CN"
                                           << "3月2日";
    QTest::newRow("yesterday, German") << QDateTime(QDate(2025, 3, 3), QTime(8, 0)) << now << "de"
                                       << "Gestern";
    // A read dated after now gets its plain date; it is not taken for today.
    QTest::newRow("later than now") << QDateTime(QDate(2025, 3, 5), QTime(8, 0)) << now << "en"
                                    << "05.03";

    // The day of the spring clock change is 23 hours long; it is still one day.
    const QTimeZone berlin("Europe/Berlin");
    // Only 23 hours and 20 minutes lie between the two, as the clock skips an hour on 30 March.
    // Dividing the seconds by the length of a normal day would give zero days, and so "Today".
    QTest::newRow("yesterday across the spring change")
        << QDateTime(QDate(2025, 3, 30), QTime(0, 10), berlin)
        << QDateTime(QDate(2025, 3, 31), QTime(0, 30), berlin) << "en"
        << "Yesterday";
    // A read stored in UTC is placed on the reader's own day, and named by it.
    QTest::newRow("UTC read on the reader's next day")
        << QDateTime(QDate(2025, 3, 2), QTime(23, 30), QTimeZone::utc())
        << QDateTime(QDate(2025, 3, 4), QTime(10, 0), berlin) << "en"
        << "Yesterday";
    // 23:30 UTC on 1 March is 00:30 on 2 March in Berlin, so the label is 02.03 and not 01.03. In
    // the row before, the same shift turns 2 March into 3 March, the day before now.
    QTest::newRow("UTC read, the reader's date")
        << QDateTime(QDate(2025, 3, 1), QTime(23, 30), QTimeZone::utc())
        << QDateTime(QDate(2025, 3, 4), QTime(10, 0), berlin) << "en"
        << "02.03";
}

void TestSavedScreen::dayLabels() {
    QFETCH(QDateTime, readAt);
    QFETCH(QDateTime, now);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // Without zone data the Berlin times are invalid. The skip applies to the current row only;
    // the rows in local time still run.
    if (!now.timeZone().isValid())
        QSKIP("no time-zone data on this machine");
    QCOMPARE(saved::dayLabel(readAt, now, L10n(AppLanguage::fromCode(language))), expected);
}

void TestSavedScreen::groupsKeepFirstOccurrence_data() {
    QTest::addColumn<QList<int>>("hoursAgo");
    // Groups are divided by a bar, each written as its label and the positions of its items in the
    // input. In the first row 40 and 50 hours ago are 18:00 and 08:00 on 2 March, so both join
    // 02.03.
    QTest::addColumn<QString>("expected");
    // now is 10:00: up to 10 hours ago is today, up to 34 yesterday.
    QTest::newRow("newest first") << QList<int>{1, 2, 12, 40, 50} << "Today:0,1|Yesterday:2|02.03:3,4";
    QTest::newRow("one day") << QList<int>{0, 3, 9} << "Today:0,1,2";
    // The third read is from today but comes after one from yesterday. It joins the existing Today
    // group instead of opening a second one, and the groups keep the order in which their days
    // first appear.
    QTest::newRow("out of order joins the first group") << QList<int>{1, 12, 2} << "Today:0,2|Yesterday:1";
}

void TestSavedScreen::groupsKeepFirstOccurrence() {
    QFETCH(QList<int>, hoursAgo);
    QFETCH(QString, expected);
    H h;
    // Each hour in the row uses up one article of the feed, so eight articles are enough for the
    // longest row, which has five.
    AppState &state = loadLibrary(h, 8);
    const QList<NewsArticle> feed = state.feed();
    // Maps an article's id back to its place in the input, so the expected text can speak of
    // positions and needs no ids.
    QHash<QString, int> position;
    QList<ArticleHistory> items;
    for (qsizetype i = 0; i < hoursAgo.size(); ++i) {
        position.insert(feed.at(i).id(), int(i));
        items.append(ArticleHistory{feed.at(i), H::kNow.addSecs(-3600 * hoursAgo.at(i))});
    }

    QStringList groups;
    for (const saved::HistoryGroup &group : saved::groupHistory(items, H::kNow, L10n(AppLanguage::english))) {
        QStringList positions;
        for (const ArticleHistory &item : group.items)
            positions.append(QString::number(position.value(item.article.id())));
        groups.append(group.label + u':' + positions.join(u','));
    }
    QCOMPARE(groups.join(u'|'), expected);
}

// ---- Favorites ----

void TestSavedScreen::favoritesShowFirst() {
    H h;
    AppState &state = loadLibrary(h, 10);
    // Saved oldest first: the list shows the newest article first.
    for (const QString &id : {articleId(6), articleId(1), articleId(3)})
        state.toggleBookmark(id);
    readInOrder(h, state, {articleId(2), articleId(4)});
    Window w(h, state, 1024);

    QVERIFY(!w.screen->showsHistory());
    // The order follows the age of the articles and not the order of saving: b06 was saved first
    // but is the oldest of the three, so it comes last.
    QCOMPARE(shownKeys(w.list()), prefixed("fav-", {articleId(1), articleId(3), articleId(6)}));
    QCOMPARE(w.screen->tabs()->count(false), 3);
    QCOMPARE(w.screen->tabs()->count(true), 2);
    QCOMPARE(w.screen->tabs()->label(false), QStringLiteral("Favorites"));
    QCOMPARE(w.screen->tabs()->label(true), QStringLiteral("History"));
    QVERIFY(!w.screen->tabs()->historyCurrent());
    QCOMPARE(w.screen->titleText()->text(), QStringLiteral("Saved"));
    QCOMPARE(w.screen->subtitleText()->text(), QStringLiteral("English · The world in your language"));
    QVERIFY(w.screen->actionButton()->isVisible());
    QCOMPARE(w.screen->actionButton()->text(), QStringLiteral("Manage"));
    QCOMPARE(w.screen->emptyState(), nullptr);
    QVERIFY(!w.screen->showsLoadingIndicator());
    QCOMPARE(w.screen->libraryNote()->text(),
             QStringLiteral("Offline · Showing stories available in this edition"));

    // The row's bookmark button takes the article out of the library.
    click(w.list(), w.list()->trailingRect(1).center());
    // Entry 1 is b03 in the order b01, b03, b06. The state has changed as soon as the click
    // returns; the list follows after settle().
    QVERIFY(!state.isBookmarked(articleId(3)));
    settle();
    QCOMPARE(shownKeys(w.list()), prefixed("fav-", {articleId(1), articleId(6)}));
    QCOMPARE(w.screen->tabs()->count(false), 2);
}

void TestSavedScreen::rowsFollowTheWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("history");
    QTest::addColumn<qreal>("imageWidth");
    QTest::addColumn<bool>("category");
    QTest::addColumn<bool>("dividers");
    QTest::addColumn<QString>("trailing");
    QTest::newRow("narrow favorites") << 390 << false << 104.0 << true << true << "bookmark";
    QTest::newRow("759 favorites") << 759 << false << 104.0 << true << true << "bookmark";
    // The layout changes at exactly 760: 759 still has the small picture and 760 the large one.
    QTest::newRow("760 favorites") << 760 << false << 136.0 << true << true << "bookmark";
    QTest::newRow("wide favorites") << 1440 << false << 136.0 << true << true << "bookmark";
    QTest::newRow("narrow history") << 390 << true << 96.0 << false << false << "";
    // Reads have their own picture sizes, 96 and 118 instead of 104 and 136, and show neither
    // category, dividers nor a button at the end.
    QTest::newRow("compact history") << 1024 << true << 118.0 << false << false << "";
}

void TestSavedScreen::rowsFollowTheWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, history);
    QFETCH(qreal, imageWidth);
    QFETCH(bool, category);
    QFETCH(bool, dividers);
    QFETCH(QString, trailing);
    H h;
    AppState &state = loadLibrary(h, 6);
    state.toggleBookmark(articleId(0));
    readInOrder(h, state, {articleId(1)});
    Window w(h, state, width);
    if (history)
        w.screen->selectTab(true);

    const SavedListRows &rows = w.list()->rows();
    QCOMPARE(w.screen->isNarrow(), width < 760);
    QCOMPARE(rows.row.imageWidth, imageWidth);
    QCOMPARE(rows.row.showCategory, category);
    QVERIFY(!rows.row.highlight);
    QCOMPARE(rows.dividers, dividers);
    QCOMPARE(rows.trailingIcon, trailing);
    // The history has no button at the end of its rows, so there is no colour or fill to check.
    if (!trailing.isEmpty()) {
        QCOMPARE(rows.trailingColor, QColor::fromRgba(0xFF1A5CFF));
        QVERIFY(rows.trailingFilled);
    }
    // The column never grows past 940 px and stands in the middle.
    QWidget *column = w.screen->findChild<QWidget *>(QStringLiteral("savedColumn"));
    QVERIFY(column);
    QVERIFY(column->width() <= 940);
    const int left = column->geometry().left();
    // QRect::right() is the last pixel inside the column, hence the extra one taken off. A
    // viewport of 1441 px leaves 501 px beside a column of 940, split into 250 and 251, so a
    // difference of one is allowed.
    const int right = w.screen->scrollArea()->viewport()->width() - column->geometry().right() - 1;
    QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));

    // Across the narrow line the same screen changes its rows.
    w.frame.resize(width < 760 ? 1024 : 390, 900);
    settle();
    // The window has crossed the line, so the sizes swap: a history that began at 390 goes from 96
    // to 118, and favorites that began at 1440 go from 136 to 104.
    QCOMPARE(w.list()->rows().row.imageWidth,
             history ? (width < 760 ? 118.0 : 96.0) : (width < 760 ? 136.0 : 104.0));
}

void TestSavedScreen::manageModeAndItsButton() {
    H h;
    AppState &state = loadLibrary(h, 6);
    state.toggleBookmark(articleId(0));
    state.toggleBookmark(articleId(1));
    Window w(h, state, 1024);
    // The same button serves the whole test. The screen hides it and changes its text but does not
    // replace it, so the pointer stays good.
    SavedTextButton *action = w.screen->actionButton();

    clickCentre(action);
    QVERIFY(state.libraryManageMode());
    settle();
    QCOMPARE(action->text(), QStringLiteral("Done"));
    QCOMPARE(w.list()->rows().trailingIcon, QStringLiteral("delete"));
    QCOMPARE(w.list()->rows().trailingColor, QColor::fromRgba(0xFFFF5A1F));
    QVERIFY(!w.list()->rows().trailingFilled);

    // The delete buttons remove; the last one leaves the empty state, without the button, still managing.
    click(w.list(), w.list()->trailingRect(0).center());
    settle();
    // b00 stood first and is gone, so b01 has moved up to entry 0. That is why the next click aims
    // at the same index.
    QCOMPARE(shownKeys(w.list()), QStringList{"fav-" + articleId(1)});
    click(w.list(), w.list()->trailingRect(0).center());
    settle();
    QVERIFY(state.bookmarks().isEmpty());
    QVERIFY(w.screen->emptyState());
    QCOMPARE(w.screen->emptyState()->spec().title, QStringLiteral("Stories you save will appear here."));
    QVERIFY(!action->isVisible());
    // Running out of articles does not end the manage mode; only its button is hidden.
    QVERIFY(state.libraryManageMode());

    // The next saved article brings the manage mode's button back.
    state.toggleBookmark(articleId(4));
    settle();
    QVERIFY(action->isVisible());
    QCOMPARE(action->text(), QStringLiteral("Done"));
    QCOMPARE(w.list()->rows().trailingIcon, QStringLiteral("delete"));
    clickCentre(action);
    QVERIFY(!state.libraryManageMode());
    settle();
    QCOMPARE(action->text(), QStringLiteral("Manage"));
}

void TestSavedScreen::tabTapsLeaveManageModeAndStartAgain() {
    H h;
    // Twenty of the 24 articles are both saved and read. That is more than the 15 rows shown at
    // first, so each list can grow once.
    AppState &state = loadLibrary(h, 24);
    for (const QString &id : articleIds(0, 20))
        state.toggleBookmark(id);
    readInOrder(h, state, articleIds(0, 20));
    Window w(h, state, 1024, 700);
    SavedTabs *tabs = w.screen->tabs();

    // The favorites have to be fully grown here, otherwise the later return to 15 rows would prove
    // nothing.
    growTo(w, 20);
    QCOMPARE(rowCount(w.list()), 20);
    state.toggleLibraryManageMode();
    settle();

    click(tabs, tabs->tabRect(true).center());
    QVERIFY(w.screen->showsHistory());
    QVERIFY(tabs->historyCurrent());
    QVERIFY(!state.libraryManageMode());
    settle();
    QCOMPARE(rowCount(w.list()), 15);
    // Entry 0 is the heading, so the newest read is entry 1. The reads went from b00 to b19, which
    // makes b19 the newest.
    QCOMPARE(w.list()->entryAt(1).key, QStringLiteral("history-") + articleId(19));
    QCOMPARE(w.screen->actionButton()->text(), QStringLiteral("Clear history"));

    growTo(w, 20);
    click(tabs, tabs->tabRect(false).center());
    settle();
    QVERIFY(!w.screen->showsHistory());
    // This list had 20 rows when it was left. It comes back with its first 15.
    QCOMPARE(rowCount(w.list()), 15);

    // The current tab tapped again also leaves the manage mode, and keeps its place.
    state.toggleLibraryManageMode();
    settle();
    click(tabs, tabs->tabRect(false).center());
    QVERIFY(!state.libraryManageMode());
    QVERIFY(!w.screen->showsHistory());
}

// ---- History ----

void TestSavedScreen::historyGroupsByDay() {
    H h;
    AppState &state = loadLibrary(h, 8);
    // Sets the clock and then records, so the read is stamped with the given time.
    const auto readAt = [&](const QString &id, const QDateTime &at) {
        h.now = at;
        state.recordHistory(id);
    };
    // Recorded from the oldest to the newest, the order in which real reads arrive.
    readAt(articleId(5), QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
    readAt(articleId(4), QDateTime(QDate(2025, 3, 2), QTime(9, 0)));
    readAt(articleId(3), QDateTime(QDate(2025, 3, 3), QTime(8, 0)));
    readAt(articleId(2), QDateTime(QDate(2025, 3, 3), QTime(23, 50)));
    readAt(articleId(1), QDateTime(QDate(2025, 3, 4), QTime(0, 10)));
    readAt(articleId(0), QDateTime(QDate(2025, 3, 4), QTime(9, 30)));
    // Put back before the window is made, so the labels are worked out from 4 March, 10:00.
    h.now = H::kNow;
    Window w(h, state, 1024);
    w.screen->selectTab(true);

    // b02 at 23:50 and b01 at 00:10 are twenty minutes apart but in different groups. The two
    // older days are named by date, the later one first.
    QCOMPARE(shownKeys(w.list()),
             (QStringList{"Today:2", "history-b00", "history-b01", "Yesterday:2", "history-b02",
                          "history-b03", "02.03:1", "history-b04", "01.03:1", "history-b05"}));
    // Reads are removed by their swipe only: no button at their end.
    QVERIFY(w.list()->trailingRect(1).isNull());
}

void TestSavedScreen::groupCountFollowsTheGrowingList() {
    H h;
    AppState &state = loadLibrary(h, 24);
    readInOrder(h, state, articleIds(0, 20));
    Window w(h, state, 1024, 700);
    w.screen->selectTab(true);
    settle();
    // The length is that of the whole history, 20, while the heading below counts only the 15 rows
    // shown so far.
    QCOMPARE(w.screen->listLength(), 20);
    QCOMPARE(headings(w.list()), QStringList{"Today:15"});
    QVERIFY(!w.screen->showsLoadingIndicator());

    QTRY_VERIFY(w.bar()->maximum() > 0);
    w.bar()->setValue(w.bar()->maximum() - 1);
    w.bar()->setValue(w.bar()->maximum());
    // Checked with no wait in between: the indicator appears within the scroll itself, and the new
    // rows come only later.
    QVERIFY(w.screen->showsLoadingIndicator());
    QCOMPARE(w.screen->loadingIndicator()->label(), QStringLiteral("Loading…"));
    QCOMPARE(rowCount(w.list()), 15);
    QTRY_VERIFY(!w.screen->showsLoadingIndicator());
    // The five new rows belong to the same day, so they raise the count of the existing heading
    // and add no second one.
    QCOMPARE(headings(w.list()), QStringList{"Today:20"});
    QCOMPARE(rowCount(w.list()), 20);

    // Everything shown: nothing more is asked for.
    w.bar()->setValue(w.bar()->maximum() - 1);
    w.bar()->setValue(w.bar()->maximum());
    QVERIFY(!w.screen->showsLoadingIndicator());
}

void TestSavedScreen::removingASavedArticleStartsTheListAgain() {
    H h;
    AppState &state = loadLibrary(h, 24);
    for (const QString &id : articleIds(0, 20))
        state.toggleBookmark(id);
    Window w(h, state, 1024, 700);
    growTo(w, 20);
    QCOMPARE(rowCount(w.list()), 20);

    click(w.list(), w.list()->trailingRect(2).center());
    settle();
    QVERIFY(!state.isBookmarked(articleId(2)));
    QCOMPARE(w.screen->listLength(), 19);
    // Back to the first 15 rows, although 19 articles are left and 20 were on show before the
    // click.
    QCOMPARE(rowCount(w.list()), 15);
    // b02 is gone, so b03 has moved up from entry 3 to entry 2.
    QCOMPARE(w.list()->entryAt(2).key, QStringLiteral("fav-") + articleId(3));
}

void TestSavedScreen::clearingTheHistory() {
    H h;
    AppState &state = loadLibrary(h, 6);
    readInOrder(h, state, articleIds(0, 4));
    state.toggleBookmark(articleId(5));
    Window w(h, state, 390, 844);
    w.screen->selectTab(true);
    SavedTextButton *action = w.screen->actionButton();
    QVERIFY(action->isVisible());
    QCOMPARE(action->text(), QStringLiteral("Clear history"));

    clickCentre(action);
    // Empty as soon as the click returns: the button clears the history without asking first.
    QVERIFY(state.historyItems().isEmpty());
    settle();
    QVERIFY(w.screen->emptyState());
    QCOMPARE(w.screen->emptyState()->spec().icon, QStringLiteral("history"));
    QCOMPARE(w.screen->emptyState()->spec().title, QStringLiteral("Your reading history will appear here."));
    QCOMPARE(w.screen->emptyState()->spec().body,
             QStringLiteral("Showing stories available in this edition"));
    // The empty history offers no button, unlike the empty favorites, which lead home.
    QCOMPARE(w.screen->emptyState()->actionButton(), nullptr);
    QVERIFY(!action->isVisible());
    // Zero entries of either kind, so the day headings have gone along with the rows.
    QCOMPARE(w.list()->count(), 0);
    QCOMPARE(w.screen->tabs()->count(true), 0);
    // The saved articles are untouched.
    QCOMPARE(w.screen->tabs()->count(false), 1);
}

void TestSavedScreen::emptyFavoritesLeadHome() {
    H h;
    AppState &state = loadLibrary(h, 6);
    // Starts in another section, so that the change to section 0 at the end can only come from the
    // button.
    state.setSection(3);
    Window w(h, state, 1024);
    EmptyState *empty = w.screen->emptyState();
    QVERIFY(empty);
    QCOMPARE(empty->spec().icon, QStringLiteral("bookmark"));
    QCOMPARE(empty->spec().title, QStringLiteral("Stories you save will appear here."));
    QCOMPARE(empty->spec().body, QStringLiteral("Showing stories available in this edition"));
    QVERIFY(empty->actionButton());
    QCOMPARE(empty->actionButton()->text(), QStringLiteral("Home"));
    QVERIFY(!w.screen->actionButton()->isVisible());

    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    QCOMPARE(state.section(), 0);
}

// ---- Swipes ----

void TestSavedScreen::swipe_data() {
    QTest::addColumn<bool>("history");
    // Negative x moves to the left, the direction that removes. A share of the width keeps the
    // rows valid whatever width the list has.
    QTest::addColumn<QPointF>("travel"); // x as a share of the row's width, y in pixels
    QTest::addColumn<bool>("pause");     // hold still before letting go (no fling)
    QTest::addColumn<bool>("removed");

    QTest::newRow("favorite past the threshold") << false << QPointF(-0.6, 0) << true << true;
    QTest::newRow("favorite, a short drag comes back") << false << QPointF(-0.25, 0) << true << false;
    // Shorter than the drag above that comes back, yet it removes: without the pause the speed at
    // release decides.
    QTest::newRow("favorite flung") << false << QPointF(-0.2, 0) << false << true;
    // Farther than any other row, but to the right, where distance does not remove.
    QTest::newRow("favorite towards the end") << false << QPointF(0.7, 0) << true << false;
    QTest::newRow("favorite, vertical drag") << false << QPointF(-0.02, 60) << true << false;
    // A drift of 4 px downwards does not spoil a swipe that is mainly sideways.
    QTest::newRow("read past the threshold") << true << QPointF(-0.55, 4) << true << true;
    QTest::newRow("read, a short drag comes back") << true << QPointF(-0.3, 0) << true << false;
}

void TestSavedScreen::swipe() {
    QFETCH(bool, history);
    QFETCH(QPointF, travel);
    QFETCH(bool, pause);
    QFETCH(bool, removed);
    H h;
    AppState &state = loadLibrary(h, 6);
    for (const QString &id : articleIds(0, 3))
        state.toggleBookmark(id);
    // b00 is read last and is therefore the newest. The history shows b00, b01, b02 just as the
    // favorites do, so b01 is the middle row in both.
    readInOrder(h, state, {articleId(2), articleId(1), articleId(0)});
    Window w(h, state, 1024, 1200);
    if (history)
        w.screen->selectTab(true);
    SavedListView *list = w.list();
    const QString prefix = history ? QStringLiteral("history-") : QStringLiteral("fav-");
    const int index = list->indexOf(prefix + articleId(1));
    QVERIFY(index >= 0);
    const QStringList before = shownKeys(list);

    const QRectF row = list->itemRect(index);
    // Starts a little right of the middle. A travel of -0.6 then ends just beyond the left edge of
    // the row.
    const QPointF start(row.left() + row.width() * 0.55, row.center().y());
    const QPointF end = start + QPointF(travel.x() * row.width(), travel.y());
    // The pause before release takes the speed out of the drag, so that only the distance counts.
    drag(list, start, end, 6, pause ? 120 : 0);
    settle();

    const QList<ArticleHistory> reads = state.historyItems();
    // Judged by the state and not by the list, so a row that is merely hidden would not pass as
    // removed.
    const bool gone =
        history ? std::none_of(reads.cbegin(), reads.cend(),
                               [](const ArticleHistory &item) { return item.article.id() == articleId(1); })
                : !state.isBookmarked(articleId(1));
    QCOMPARE(gone, removed);
    // A swipe never opens the article.
    QCOMPARE(state.activeArticleId(), std::nullopt);
    QStringList expected = before;
    if (removed) {
        // In the history the heading at index 0 also changes, from three reads to two; the
        // favorites have no heading to adjust.
        expected.removeAll(prefix + articleId(1));
        if (history)
            expected.replace(0, QStringLiteral("Today:2"));
    }
    QCOMPARE(shownKeys(list), expected);
    // Holds in both cases: a row that came back rests at zero, and no offset is left behind for a
    // key that has been removed.
    QCOMPARE(list->swipeOffset(prefix + articleId(1)), 0.0);
    // The other library list is not touched.
    QCOMPARE(history ? state.bookmarks().size() : state.historyItems().size(), 3);
}

void TestSavedScreen::slidingRowSettlesOverTime() {
    H h;
    AppState &state = loadLibrary(h, 6);
    for (const QString &id : articleIds(0, 3))
        state.toggleBookmark(id);
    // The only window here with a slide time, 150 ms, so that the moment between release and
    // removal can be seen.
    Window w(h, state, 1024, 900, 150);
    SavedListView *list = w.list();
    const QString key = QStringLiteral("fav-") + articleId(0);
    const QRectF row = list->itemRect(0);
    const QPointF start(row.right() - 40, row.center().y());
    const QPointF end = start - QPointF(row.width() * 0.6, 0);
    sendMouse(list, QEvent::MouseButtonPress, start);
    // A short first move and then the long one. The offset checked next is the full distance from
    // the press, with these first 20 px included.
    sendMouse(list, QEvent::MouseMove, start - QPointF(20, 0));
    sendMouse(list, QEvent::MouseMove, end);
    // The row follows the pointer.
    QVERIFY(qAbs(list->swipeOffset(key) - row.width() * 0.6) < 0.5);
    QTest::qWait(120);
    sendMouse(list, QEvent::MouseButtonRelease, end);
    // Sliding out: not removed before the row is out of sight.
    QVERIFY(state.isBookmarked(articleId(0)));
    // The removal comes when the slide is over, so it has to be waited for; the check just before
    // shows that it had not happened at release.
    QTRY_VERIFY(!state.isBookmarked(articleId(0)));
    settle();
    QCOMPARE(list->indexOf(key), -1);
    QCOMPARE(rowCount(list), 2);
}

void TestSavedScreen::rowSentAwayButStillListedComesBack() {
    H h;
    AppState &state = loadLibrary(h, 3);
    // The list stands alone, without a screen around it. Nothing acts on its dismissed signal, so
    // the entries stay as they are.
    SavedListView list;
    SavedListRows rows;
    rows.row = StoryRow::Spec{120, true, std::nullopt};
    list.setRows(rows);
    list.setSlideDuration(0);
    QList<SavedListEntry> entries;
    for (const NewsArticle &article : state.feed())
        entries.append(SavedListEntry::row(QStringLiteral("fav-") + article.id(), article));
    list.setEntries(entries);
    list.resize(700, 600);
    list.show();
    QStringList sent;
    // Only notes the id and does not give the list new entries, which is the case under test.
    connect(&list, &SavedListView::dismissed, &list,
            [&sent](const NewsArticle &article) { sent.append(article.id()); });

    const QString key = entries.at(1).key;
    const QRectF row = list.itemRect(1);
    // Travels the width of the row less 90 px, far enough to send it away, and pauses before the
    // release.
    drag(&list, QPointF(row.right() - 30, row.center().y()), QPointF(row.left() + 60, row.center().y()), 5,
         120);
    QCOMPARE(sent, QStringList{entries.at(1).article->id()});
    // Directly after the drag the row is still a full width away. This has to be checked before
    // the event loop runs again, because the return follows there.
    QCOMPARE(list.swipeOffset(key), row.width());
    // Nobody took it out of the list: it returns to its place.
    QTRY_COMPARE(list.swipeOffset(key), 0.0);
    QCOMPARE(list.count(), 3);
}

// ---- Opening ----

void TestSavedScreen::tapOpensThroughOpenStory_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("history");
    QTest::newRow("compact favorite") << 1024 << false;
    QTest::newRow("wide read") << 1300 << true;
    QTest::newRow("narrow favorite") << 390 << false;
    QTest::newRow("narrow read") << 390 << true;
}

void TestSavedScreen::tapOpensThroughOpenStory() {
    QFETCH(int, width);
    QFETCH(bool, history);
    H h;
    AppState &state = loadLibrary(h, 6);
    state.toggleBookmark(articleId(3));
    state.toggleBookmark(articleId(4));
    // b03 is read last, so b04 is only the second newest. This lets the narrow case show that the
    // tap itself moves b04 to the front.
    readInOrder(h, state, {articleId(4), articleId(3)});
    Window w(h, state, width, 1200);
    if (history)
        w.screen->selectTab(true);
    SavedListView *list = w.list();
    const int index =
        list->indexOf((history ? QStringLiteral("history-") : QStringLiteral("fav-")) + articleId(4));
    QVERIFY(index >= 0);
    // Left of the middle, so the click lands on the row and not on the button at its end.
    click(list, list->itemRect(index).center() - QPointF(60, 0));
    // From 760 px on the article becomes the active one and no page is pushed. Below that it opens
    // as a page on the stack and the active article stays unset.
    if (width >= 760) {
        QCOMPARE(state.activeArticleId().value_or(QString()), articleId(4));
        QCOMPARE(w.stack->depth(), 0);
    } else {
        QCOMPARE(state.activeArticleId(), std::nullopt);
        QCOMPARE(w.stack->depth(), 1);
        // The read is on record.
        QCOMPARE(state.historyItems().first().article.id(), articleId(4));
    }
    // Still saved: a tap is no removal.
    QVERIFY(state.isBookmarked(articleId(4)));
}

// ---- Language and lifetime ----

void TestSavedScreen::followsTheLanguage() {
    H h;
    AppState &state = loadLibrary(h, 6);
    readInOrder(h, state, {articleId(0)});
    Window w(h, state, 1024);
    w.screen->selectTab(true);
    const int before = w.screen->refreshCount();

    state.setLanguage(AppLanguage::german);
    // Two changes in a row with no wait between them: the screen has to end up in the last
    // language, not in the first.
    state.setLanguage(AppLanguage::french);
    // The refresh comes later than the change, so the test waits for the count to rise before it
    // reads any text.
    QTRY_VERIFY(w.screen->refreshCount() > before);
    settle();
    // The expected texts come from the same translations the app uses, so a reworded translation
    // does not break the test.
    const L10n fr(AppLanguage::french);
    QCOMPARE(w.screen->titleText()->text(), fr.t("navSaved"));
    QCOMPARE(w.screen->subtitleText()->text(),
             AppLanguage(AppLanguage::french).nativeName() + " · " + fr.t("appTagline"));
    QCOMPARE(w.screen->tabs()->label(true), fr.t("history"));
    // The tab is the screen's own and stays.
    QVERIFY(w.screen->showsHistory());
}

void TestSavedScreen::newScreenFindsTheScrollPositionAndStartsOnFavorites() {
    H h;
    AppState &state = loadLibrary(h, 16);
    for (const QString &id : articleIds(0, 15))
        state.toggleBookmark(id);
    readInOrder(h, state, articleIds(0, 15));
    Window w(h, state, 1024, 600);
    // A scroll bar cuts a value down to its maximum. The range has to exceed 420 before that
    // position can be set at all.
    QTRY_VERIFY(w.bar()->maximum() > 500);
    w.bar()->setValue(420);
    w.screen->selectTab(true);
    w.bar()->setValue(420);
    settle();

    // Takes the screen out of the frame and its layout, so the position can only come back from
    // something that outlives it.
    delete w.screen;
    // Stored at once, because w.bar() and w.list() would otherwise go through the deleted screen.
    w.screen = w.makeScreen(h, state);
    settle();
    QVERIFY(!w.screen->showsHistory());
    // The bar can take the value only once the new page is tall enough, so this waits instead of
    // checking once.
    QTRY_COMPARE(w.bar()->value(), 420);
}

// ---- Pictures ----

void TestSavedScreen::screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("manage");
    // The row names do more than label: each becomes part of the picture's file name, and the
    // ending "empty" leaves the library unfilled.
    QTest::newRow("wide-light") << false << QSize(1440, 940) << false << false;
    QTest::newRow("wide-dark-history") << true << QSize(1440, 940) << true << false;
    QTest::newRow("wide-light-manage") << false << QSize(1440, 940) << false << true;
    QTest::newRow("narrow-light-history") << false << QSize(390, 844) << true << false;
    QTest::newRow("narrow-dark") << true << QSize(390, 844) << false << false;
    QTest::newRow("narrow-light-empty") << false << QSize(390, 844) << false << false;
}

void TestSavedScreen::screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, window);
    QFETCH(bool, history);
    QFETCH(bool, manage);
    const bool empty = QByteArray(QTest::currentDataTag()).endsWith("empty");

    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The pictures use the real time and not the fixed now, and it is set before start-up.
    h.now = QDateTime::currentDateTime();
    account::acceptLibraryCalls(h.backend);
    // The demo edition: packaged covers.
    AppState &state = account::loadSignedIn(h);
    const QList<NewsArticle> demo = state.feed();
    // The highest index used below is 9, for a saved article; the reads go up to 8.
    QVERIFY(demo.size() >= 10);
    if (!empty) {
        for (int i : {1, 3, 4, 6, 8, 9})
            state.toggleBookmark(demo.at(i).id());
        const QDateTime now = h.now;
        const QList<int> hoursAgo{0, 2, 5, 26, 30, 52, 80};
        // Runs backwards, from 80 hours ago to now, so that the reads are recorded oldest first.
        for (qsizetype i = hoursAgo.size() - 1; i >= 0; --i) {
            h.now = now.addSecs(-3600 * hoursAgo.at(i));
            // Offset by two: the seven reads are articles 2 to 8, which only partly overlap with
            // the saved ones.
            state.recordHistory(demo.at(i + 2).id());
        }
        h.now = now;
    }
    if (manage)
        state.toggleLibraryManageMode();

    // Declared before the window, so it is destroyed after it and outlives the frame it is
    // attached to.
    ThemeController theme;
    uitest::useTheme(theme, dark);
    Window w(h, state, window.width(), window.height(), 0, &theme);
    if (history)
        w.screen->selectTab(true);
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));

    // Without a folder for the pictures the test fails here; it does not pass without saving
    // anything.
    QVERIFY(!uitest::screenshotDir().isEmpty());
    const QString name = QStringLiteral("saved-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&w.frame, uitest::kPatientSettling), name));

    // The whole page, its foot included: the window made as tall as the page.
    QScrollArea *area = w.screen->scrollArea();
    // The page's height at its present width, without the limit set by the window.
    const int full = area->widget()->heightForWidth(area->viewport()->width());
    if (full > window.height()) {
        w.frame.resize(window.width(), full);
        // Taking off the four characters of ".png" turns saved-wide-light.png into
        // saved-wide-light-full.png, so the first picture is kept.
        QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&w.frame, uitest::kPatientSettling),
                                       name.chopped(4) + QStringLiteral("-full.png")));
    }
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSavedScreen)
#include "tst_saved_screen.moc"
