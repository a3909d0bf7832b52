// The leaderboard page: the backend's ranking and the local fallbacks, the two kinds, answers that come
// too late, the rank colours, following the language without loading again, what a tap opens, and how
// it looks.

#include "core/widgets/page_bar.h"
#include "features/leaderboard/kind_switch.h"
#include "features/leaderboard/leaderboard_list.h"
#include "features/leaderboard/leaderboard_screen.h"

#include "core/widgets/display_context.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/theme_controller.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"
#include "support/screen_fixture.h"

#include <QJsonArray>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using H = AppStateHarness;
using uitest::settle;
using uitest::settledGrab;

namespace {

const QByteArray kPath = "/api/v1/leaderboard";

// Ten feed articles a00 … a09, an hour apart, newest first, with views falling from a00 on except that
// a06 is the most viewed of all.
QJsonArray feedArticles() {
    QJsonArray items;
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        // The views are 5000 for a06 and otherwise 1000, 999, 998 and so on down to 991 for a09.
        // No two are equal, so the order by views is unambiguous, and it differs from the order by
        // date only in the place of a06.
        items.append(H::article(id, "world", H::kNow.addSecs(-3600 * (i + 1)), i == 6 ? 5000 : 1000 - i));
    }
    return items;
}

// The articles share one date and one view count, so the order on the page can come only from the
// order of the answer. The tests use ids that the feed lacks, which keeps a ranking distinct from
// a local fallback.
FakeReply ranking(const QStringList &ids) {
    QJsonArray items;
    for (const QString &id : ids)
        items.append(H::article(id, "sports", H::kNow.addSecs(-7200), 10));
    return FakeReply::envelope(0, items);
}

// Reads the rows of the list widget, whereas the page's items() is the loaded result; tests
// compare both where the two could part.
QStringList shownIds(const LeaderboardList *list) {
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->articleAt(i).id());
    return shown;
}

// No bookmarks value means signed out, while an empty list would mean signed in with nothing
// saved. The leaderboard route is not set here: a test adds it afterwards, but before it creates
// the window, because a new page loads at once.
AppState &loadFeed(H &h, std::optional<QStringList> bookmarks = std::nullopt,
                   const QByteArray &language = "en") {
    h.writeIni("[General]\nsettings.language=" + language + "\n");
    h.backend.route("GET", "/api/v1/feed", H::feedReply(feedArticles()));
    if (!bookmarks)
        return account::loadSignedOut(h);
    account::acceptLibraryCalls(h.backend);
    // The token is passed both for the stored login and for the session reply, so the two have to
    // stay equal.
    return account::loadSignedIn(h, QStringLiteral("tok-1"),
                                 account::session(QStringLiteral("tok-1"), QStringLiteral("ann@example.com"),
                                                  account::library(*bookmarks)));
}

// A window with the page stack, the leaderboard pushed as the narrow home's header does.
struct Window {
    QWidget frame;
    PageStack *stack = nullptr;
    // A QPointer turns null when the page is deleted, which lets the closing tests wait for the
    // deletion without touching freed memory.
    QPointer<LeaderboardScreen> page;

    Window(AppState &state, int width, int height = 844) {
        frame.setLocale(state.language().locale());
        stack = uitest::addPageStack(&frame);
        frame.resize(width, height);
        frame.show();
        // The page is given the stack as its second argument and is then pushed onto it; this
        // struct does not delete it.
        page = new LeaderboardScreen(state, stack);
        stack->push(page);
        settle();
    }

    // Index 0 is "read" and 1 is "saved". There is no settle() after the click, so a caller can
    // still see the loading state that the tap started.
    void tapSegment(int index) const {
        KindSwitch *kinds = page->kindSwitch();
        QTest::mouseClick(kinds, Qt::LeftButton, {}, kinds->segmentRect(index).center().toPoint());
    }
};

// Each channel is compared on its own and alpha is ignored. With the default tolerance, black and
// (12, 12, 12) are near, while (13, 0, 0) is already too far.
bool near(QRgb a, QRgb b, int tolerance = 12) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of `image` inside `rect` are close to `colour`.
int pixelsNear(const QImage &image, const QRect &rect, QRgb colour) {
    int found = 0;
    // The rectangle is clipped to the image because pixel() is not defined outside it. QRect's
    // bottom() and right() still belong to the rectangle, hence the <=. A rectangle wholly outside
    // gives 0.
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            if (near(image.pixel(x, y), colour))
                ++found;
    return found;
}

} // namespace

// Every test has its own harness and page, so no ranking or request count carries over to the next
// one. Only the image loader is shared.
class TestLeaderboardScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void showsTheBackendRankingOfEachKind();
    void emptyOrFailedAnswerFallsBack_data();
    void emptyOrFailedAnswerFallsBack();
    void answerForAKindLeftBehindIsDropped();
    void pageClosedBeforeTheAnswerChangesNothing();
    void languageChangeTranslatesButKeepsTheList();
    void firstThreeRanksInBrandBlue();
    void tapOpensThroughOpenStory_data();
    void tapOpensThroughOpenStory();
    void backArrowClosesThePage();

    void screenshots_data();
    void screenshots();

private:
    // Held here so that the loader outlives initTestCase and serves all the tests.
    std::unique_ptr<ImageLoader> m_loader;
};

void TestLeaderboardScreen::initTestCase() {
    m_loader = uitest::prepareScreenTests();
}

void TestLeaderboardScreen::showsTheBackendRankingOfEachKind() {
    H h;
    AppState &state = loadFeed(h);
    // Both kinds use the same path and differ only in the query, so the reply is chosen per
    // request. The rankings differ in ids and length, so a mix-up of kinds shows at once.
    h.backend.route("GET", kPath, [](const FakeRequest &request) {
        return H::queryValue(request, "kind") == u"saved" ? ranking({"s1", "s2"})
                                                          : ranking({"r1", "r2", "r3"});
    });
    Window w(state, 390);
    LeaderboardScreen *page = w.page;
    QCOMPARE(page->kind(), QStringLiteral("read"));
    QCOMPARE(page->kindSwitch()->chosen(), QStringLiteral("read"));
    QCOMPARE(page->bar()->title(), QStringLiteral("Trending now"));
    QCOMPARE(page->kindSwitch()->segments().at(0).label, QStringLiteral("Most read"));
    QCOMPARE(page->kindSwitch()->segments().at(1).label, QStringLiteral("Saved"));
    // The answer arrives through the event loop. items() is dereferenced just below, so the load
    // has to be over first.
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(ids(*page->items()), (QStringList{"r1", "r2", "r3"}));
    QCOMPARE(shownIds(page->list()), (QStringList{"r1", "r2", "r3"}));
    QVERIFY(page->scrollArea()->isVisible());

    QList<FakeRequest> asked = h.backend.requests("GET", kPath);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(H::queryValue(asked.first(), "lang"), QStringLiteral("en"));
    QCOMPARE(H::queryValue(asked.first(), "kind"), QStringLiteral("read"));
    QCOMPARE(H::queryValue(asked.first(), "period"), QStringLiteral("week"));
    QCOMPARE(H::queryValue(asked.first(), "limit"), QStringLiteral("20"));

    // The other segment: the spinner at once, then that kind's ranking.
    w.tapSegment(1);
    QCOMPARE(page->kind(), QStringLiteral("saved"));
    QCOMPARE(page->kindSwitch()->chosen(), QStringLiteral("saved"));
    // Checked straight after the tap, before the event loop can deliver the answer; a settle() in
    // between could let the spinner state pass unseen.
    QVERIFY(page->isLoading());
    QVERIFY(!page->scrollArea()->isVisible());
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(shownIds(page->list()), (QStringList{"s1", "s2"}));
    // The earlier list is a copy taken before the tap, so it is read again to see the second
    // request.
    asked = h.backend.requests("GET", kPath);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(H::queryValue(asked.last(), "kind"), QStringLiteral("saved"));

    // The chosen segment again loads nothing.
    w.tapSegment(1);
    settle();
    QVERIFY(!page->isLoading());
    // Draining first makes sure that a request sent by mistake would be in the count.
    QVERIFY(h.drain());
    QCOMPARE(h.backend.requests("GET", kPath).size(), 2);
}

void TestLeaderboardScreen::emptyOrFailedAnswerFallsBack_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("kind");
    // The optional separates a signed-out reader from one whose library is empty, as loadFeed
    // expects.
    QTest::addColumn<std::optional<QStringList>>("bookmarks"); // none: signed out
    QTest::addColumn<QStringList>("expected");
    // The five most viewed: a06 first, then by views a00 … a03.
    const QStringList trending{"a06", "a00", "a01", "a02", "a03"};
    // The saved articles in the language, newest first; ids outside the repository are left out.
    const QStringList saved{"a02", "a05", "a08"};
    // Neither the order nor the content equals the expected list: "gone" is not in the feed, and
    // a08 comes first although it is the oldest at 9 hours, after a02 at 3 and a05 at 6. Returning
    // the bookmarks as stored would fail.
    const QStringList bookmarks{"a08", "gone", "a02", "a05"};
    // The four replies are different ways to have no ranking: a success with nothing in it, an
    // error in both envelope and HTTP status, a success whose data is an object and not an array,
    // and a connection closed without an answer.
    const FakeReply empty = FakeReply::envelope(0, QJsonArray{});
    const FakeReply refused = FakeReply::envelope(500, QJsonValue::Null, "down", 500);
    const FakeReply notAList = FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{}}});
    const FakeReply closed = FakeReply::closed();
    // The fallback stops at five: 5000, 1000, 999, 998 and 997 views. The next article, a04 with
    // 996, is out.
    QTest::newRow("read, empty list") << empty << "read" << std::optional<QStringList>() << trending;
    QTest::newRow("read, status 500") << refused << "read" << std::optional<QStringList>() << trending;
    QTest::newRow("read, not a list") << notAList << "read" << std::optional<QStringList>() << trending;
    QTest::newRow("read, no answer at all") << closed << "read" << std::optional<QStringList>() << trending;
    QTest::newRow("saved, empty list") << empty << "saved" << std::optional<QStringList>(bookmarks) << saved;
    QTest::newRow("saved, status 500")
        << refused << "saved" << std::optional<QStringList>(bookmarks) << saved;
    QTest::newRow("saved, no answer at all")
        << closed << "saved" << std::optional<QStringList>(bookmarks) << saved;
    // Signed out there are no saved articles to fall back on, and the page must not put the most
    // viewed ones in their place.
    QTest::newRow("saved, nothing saved")
        << empty << "saved" << std::optional<QStringList>() << QStringList{};
}

void TestLeaderboardScreen::emptyOrFailedAnswerFallsBack() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, kind);
    QFETCH(std::optional<QStringList>, bookmarks);
    QFETCH(QStringList, expected);
    H h;
    AppState &state = loadFeed(h, bookmarks);
    h.backend.route("GET", kPath, reply);
    Window w(state, 390);
    LeaderboardScreen *page = w.page;
    // A new page starts on "read". For the "saved" rows that first load is waited out before the
    // tap, so the wait below can only be about the second one.
    if (kind != page->kind()) {
        QTRY_VERIFY(!page->isLoading());
        w.tapSegment(1);
    }
    QCOMPARE(page->kind(), kind);
    QTRY_VERIFY(!page->isLoading());
    // Even after a failed request items() must hold a value, and it is checked before being
    // dereferenced. An empty result is a loaded list, not an absent one.
    QVERIFY(page->items());
    QCOMPARE(ids(*page->items()), expected);
    QCOMPARE(shownIds(page->list()), expected);
    // An empty list is simply empty: no message, no spinner.
    QVERIFY(page->scrollArea()->isVisible());
}

void TestLeaderboardScreen::answerForAKindLeftBehindIsDropped() {
    H h;
    AppState &state = loadFeed(h);
    h.backend.route("GET", kPath, [](const FakeRequest &request) {
        // The delay must outlast building the window and the whole "saved" load. If "read"
        // answered sooner, it would arrive while its kind was still chosen and the test would show
        // nothing.
        if (H::queryValue(request, "kind") == u"read")
            return ranking({"late"}).withDelay(500ms);
        return ranking({"s1"});
    });
    Window w(state, 390);
    w.tapSegment(1);
    QTRY_VERIFY(!w.page->isLoading());
    QCOMPARE(ids(*w.page->items()), QStringList{"s1"});
    // The "read" answer arrives after this and must not replace the shown kind's list.
    QSignalSpy loads(w.page.data(), &LeaderboardScreen::itemsChanged);
    // Waits for the slow "read" answer. The spy was made after the "saved" list was in, so any
    // signal it counts would come from that late answer.
    QVERIFY(h.drain());
    settle();
    QCOMPARE(loads.count(), 0);
    QCOMPARE(w.page->kind(), QStringLiteral("saved"));
    QCOMPARE(shownIds(w.page->list()), QStringList{"s1"});
}

void TestLeaderboardScreen::pageClosedBeforeTheAnswerChangesNothing() {
    H h;
    AppState &state = loadFeed(h);
    // Long enough for the page to be built and closed while its request is still under way, which
    // the isLoading() check below confirms.
    h.backend.route("GET", kPath, ranking({"r1"}).withDelay(300ms));
    Window w(state, 390);
    QVERIFY(w.page->isLoading());
    // Made after the page is up, so it counts only state changes caused by closing it or by the
    // answer that follows.
    QSignalSpy notifications(&state, &AppState::changed);
    w.stack->pop();
    // The deletion may be deferred to the event loop, so the test polls until the QPointer is
    // null.
    QTRY_VERIFY(!w.page);
    QCOMPARE(w.stack->depth(), 0);
    // The answer arrives with no page to take it.
    QVERIFY(h.drain());
    settle();
    // Closing the page must not send the request again, and the answer without a receiver must
    // leave the application state untouched.
    QCOMPARE(h.backend.requests("GET", kPath).size(), 1);
    QCOMPARE(notifications.count(), 0);
    QCOMPARE(w.stack->depth(), 0);
}

void TestLeaderboardScreen::languageChangeTranslatesButKeepsTheList() {
    H h;
    AppState &state = loadFeed(h);
    h.backend.route("GET", kPath, [](const FakeRequest &request) {
        // The French ranking has other ids, so a reload caused by the language change would show
        // in the list as well as in the request count.
        return H::queryValue(request, "lang") == u"fr" ? ranking({"f1", "f2"}) : ranking({"r1", "r2", "r3"});
    });
    Window w(state, 390);
    LeaderboardScreen *page = w.page;
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(page->list()->language(), AppLanguage::english);

    state.setLanguage(AppLanguage::french);
    QVERIFY(h.drain());
    settle();
    QCOMPARE(page->bar()->title(), QStringLiteral("Tendances"));
    QCOMPARE(page->kindSwitch()->segments().at(0).label, QStringLiteral("Plus lus"));
    QCOMPARE(page->kindSwitch()->segments().at(1).label, QStringLiteral("Enregistré"));
    // The list redraws its rows in the new language while keeping the articles that were loaded in
    // English.
    QCOMPARE(page->list()->language(), AppLanguage::french);
    QCOMPARE(shownIds(page->list()), (QStringList{"r1", "r2", "r3"}));
    // Redraws never load.
    QCOMPARE(h.backend.requests("GET", kPath).size(), 1);

    // The next load asks for the new language.
    w.tapSegment(1);
    // The route looks at the language and not at the kind, so f1 and f2 prove that this load, made
    // by changing the kind, asked in French.
    QTRY_VERIFY(!page->isLoading());
    QCOMPARE(shownIds(page->list()), (QStringList{"f1", "f2"}));
    QCOMPARE(H::queryValue(h.backend.requests("GET", kPath).last(), "lang"), QStringLiteral("fr"));
}

void TestLeaderboardScreen::firstThreeRanksInBrandBlue() {
    H h;
    AppState &state = loadFeed(h);
    h.backend.route("GET", kPath, ranking({"r1", "r2", "r3", "r4", "r5"}));
    // The window is tall enough for all five rows to be laid out without scrolling.
    Window w(state, 390, 3000);
    QTRY_VERIFY(!w.page->isLoading());
    LeaderboardList *list = w.page->list();
    QCOMPARE(list->count(), 5);
    // The list itself is grabbed, not the window, so rankRect and cardRect can be used directly as
    // positions in the image.
    const QImage image = settledGrab(list);
    const QRgb blue = display::kBrandBlue;
    const QRgb grey = display::grey(display::theme()).rgba();
    for (int i = 0; i < 5; ++i) {
        const QRect rank = list->rankRect(i).toAlignedRect();
        // The rank column must end to the left of the card; otherwise blue or grey pixels of the
        // card would be counted as part of the number.
        QVERIFY(rank.right() < list->cardRect(i).left());
        const int blues = pixelsNear(image, rank, blue);
        const int greys = pixelsNear(image, rank, grey);
        // Rows count from 0, so indexes 0 to 2 are ranks 1 to 3. More than 20 pixels of the
        // expected colour show that a number is really drawn, and zero of the other rules out a
        // mix of both.
        if (i < 3) {
            QVERIFY2(blues > 20 && greys == 0,
                     qPrintable(QStringLiteral("row %1: %2 blue, %3 grey").arg(i).arg(blues).arg(greys)));
        } else {
            QVERIFY2(greys > 20 && blues == 0,
                     qPrintable(QStringLiteral("row %1: %2 blue, %3 grey").arg(i).arg(blues).arg(greys)));
        }
    }
}

void TestLeaderboardScreen::tapOpensThroughOpenStory_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("readerTab");
    QTest::newRow("narrow: a page above") << 390 << 2 << false;
    // From the compact layout on, the article goes to the reader, and the leaderboard stays on the
    // stack; hence a depth of 1 and not 0.
    QTest::newRow("compact: the reader tab") << 900 << 1 << true;
}

void TestLeaderboardScreen::tapOpensThroughOpenStory() {
    QFETCH(int, width);
    QFETCH(int, depth);
    QFETCH(bool, readerTab);
    H h;
    AppState &state = loadFeed(h);
    h.backend.route("GET", kPath, ranking({"r1", "r2"}));
    Window w(state, width);
    QTRY_VERIFY(!w.page->isLoading());
    LeaderboardList *list = w.page->list();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->cardRect(1).center().toPoint());
    settle();
    QCOMPARE(w.stack->depth(), depth);
    QCOMPARE(w.stack->pages().first(), w.page.data());
    // In the narrow layout the article is a page and no tab is opened. Nothing was open before, so
    // there is no active article and the fallback value is an empty string.
    QCOMPARE(state.activeArticleId().value_or(QString()), readerTab ? QStringLiteral("r2") : QString());
    // A tap on the rank column is not a tap on the card.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rankRect(0).center().toPoint());
    settle();
    QCOMPARE(w.stack->depth(), depth);
}

void TestLeaderboardScreen::backArrowClosesThePage() {
    H h;
    AppState &state = loadFeed(h);
    // No leaderboard reply is set in this test. Which articles appear does not matter here, only
    // that the load ends before the arrow is clicked.
    Window w(state, 390);
    QTRY_VERIFY(!w.page->isLoading());
    QTest::mouseClick(w.page->bar()->backButton(), Qt::LeftButton, {},
                      w.page->bar()->backButton()->rect().center());
    // The QPointer confirms that the page is deleted and not merely taken off the stack.
    QTRY_VERIFY(!w.page);
    QCOMPARE(w.stack->depth(), 0);
}

void TestLeaderboardScreen::screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("loading");
    QTest::newRow("wide-light") << QSize(1440, 940) << false << false;
    QTest::newRow("wide-dark") << QSize(1440, 940) << true << false;
    QTest::newRow("narrow-light") << QSize(390, 844) << false << false;
    QTest::newRow("narrow-dark") << QSize(390, 844) << true << false;
    // This row delays the ranking by 1500 ms so that the spinner can be photographed; in the
    // others the answer has no added delay.
    QTest::newRow("narrow-loading") << QSize(390, 844) << false << true;
}

void TestLeaderboardScreen::screenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(bool, loading);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.now = QDateTime::currentDateTime();
    // No ranking from the backend: the demo edition's most viewed stories.
    h.backend.route("GET", kPath, FakeReply::envelope(0, QJsonArray{}).withDelay(loading ? 1500ms : 0ms));
    // Loading and draining come before the page exists, so its request is still open when the
    // loading row takes its picture.
    AppState &state = h.load();
    QVERIFY(h.drain());
    uitest::ThemedWindow window(state, dark);
    QWidget &frame = window.frame;
    auto *stack = uitest::addPageStack(&frame);
    frame.resize(size);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto *page = new LeaderboardScreen(state, stack);
    stack->push(page);
    // The loading row skips this wait, because waiting for the end would remove the very state it
    // is meant to show.
    if (!loading)
        QTRY_VERIFY(!page->isLoading());

    QVERIFY(!uitest::screenshotDir().isEmpty());
    // The comma expression waits first and then yields the grab. A fixed 200 ms stands in for
    // settledGrab while the spinner runs, and it stays well below the 1500 ms after which the
    // answer arrives.
    const QImage shot = loading ? (QTest::qWait(200), frame.grab().toImage()) : settledGrab(&frame);
    QVERIFY(uitest::saveScreenshot(shot, QStringLiteral("leaderboard-%1.png").arg(QTest::currentDataTag())));
    // Checked after the picture is taken, so a loading row whose answer came too early fails
    // instead of passing off a filled list as the spinner.
    QCOMPARE(page->isLoading(), loading);
}

QTEST_MAIN(TestLeaderboardScreen)
#include "tst_leaderboard_screen.moc"
