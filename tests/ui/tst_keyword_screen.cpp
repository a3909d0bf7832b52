// The keyword page: which articles it lists and in what order, the keyword alone when none mentions it,
// the list that grows page by page, what a tap opens at each window width, following the language, and
// how it looks.

#include "features/keyword/keyword_list.h"
#include "features/keyword/keyword_screen.h"
#include "core/widgets/page_bar.h"

#include "core/widgets/image_loader.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/theme_controller.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/article_ids.h"
#include "support/screen_fixture.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using H = AppStateHarness;
using uitest::settle;

namespace {

// One backend article; `hoursAgo` orders equal scores (newer first).
QJsonObject mention(const QString &id, const QString &title, const QString &summary, const QString &paragraph,
                    int hoursAgo, const QStringList &tags = {}) {
    // The harness article supplies the fields not set here, and each insert replaces the value
    // stored under the same key. With hoursAgo 3 the date is 10800 seconds before H::kNow.
    QJsonObject object = H::article(id, QStringLiteral("tech"), H::kNow.addSecs(-3600 * hoursAgo));
    object.insert("title", title);
    object.insert("summary", summary);
    // The body is a single paragraph, so the whole paragraph score of an article comes from this
    // one text.
    object.insert("body", QJsonArray{QJsonObject{{"type", "paragraph"}, {"text", paragraph}}});
    // With no tags given, the field stays as H::article left it instead of being overwritten with
    // an empty array.
    if (!tags.isEmpty())
        object.insert("tags", QJsonArray::fromStringList(tags));
    return object;
}

// `count` articles "<prefix>00", ... that all name `word` in their title, one hour apart, newest first.
QJsonArray mentioning(const QString &prefix, const QString &word, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        // The number is padded to two digits, so "a" and 7 give "a07".
        const QString id = prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // The word stands once in the title and is not added to summary or paragraph, so the
        // articles of one call tie on score and the date alone decides. Index 0 is one hour old
        // and comes first. Both values go into one arg call, so a "%2" inside the word would not
        // be expanded.
        items.append(mention(id, QStringLiteral("The %1 report %2").arg(word, id),
                             QStringLiteral("Summary ") + id, QStringLiteral("Text ") + id, i + 1));
    }
    return items;
}

// Reads what the list widget holds at this moment. While the list is still growing this is shorter
// than the page's listLength().
QStringList shownIds(const KeywordList *list) {
    QStringList ids;
    for (int i = 0; i < list->count(); ++i)
        ids.append(list->articleAt(i).id());
    return ids;
}

// A window with the page stack over it and the keyword page pushed, as a tap in an article leaves it.
struct Window {
    // Tests create the window after the harness, so destruction in reverse order takes the widgets
    // down before the harness that lent the AppState. The plain pointers below are not deleted by
    // this struct.
    QWidget frame;
    PageStack *stack = nullptr;
    OverlayHost *host = nullptr;
    KeywordScreen *page = nullptr;

    Window(AppState &state, const QString &keyword, int width, int height = 900) {
        // Qt hands a widget's locale down to children without one of their own, so it is set
        // before anything is added to the frame.
        frame.setLocale(state.language().locale());
        stack = uitest::addPageStack(&frame);
        host = uitest::addOverlayHost(&frame);
        // The size is fixed before the keyword page is opened, so the page is built at the width
        // under test.
        frame.resize(width, height);
        frame.show();
        openKeywordPage(&frame, state, keyword);
        // The cast gives null when the top of the stack is not a keyword page, which is what
        // QVERIFY(w.page) in some tests catches.
        page = qobject_cast<KeywordScreen *>(stack->top());
        settle();
    }

    QScrollBar *bar() const { return page->scrollArea()->verticalScrollBar(); }
    // The layout has to settle first: a maximum read before newly added items are laid out would
    // stop short of the real end.
    void scrollToEnd() const {
        settle();
        bar()->setValue(bar()->maximum());
    }
};

// The settings file and the feed route must be in place before load(), because start-up reads
// both. A caller that needs more routes or a signed-in account does these steps itself.
AppState &loadWith(H &h, const QJsonArray &items, const QByteArray &language = "en") {
    h.writeIni("[General]\nsettings.language=" + language + "\n");
    h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
    AppState &state = h.load();
    // QVERIFY returns without a value and so cannot be used in a function that returns a
    // reference. A start-up that does not end therefore aborts the whole test program.
    if (!h.drain())
        qFatal("start-up did not end");
    return state;
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls a test once for each row of its
// _data slot. Every test builds its own harness, so settings, routes and open tabs do not carry
// over; the image loader is the one thing they share.
class TestKeywordScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void listsMentionsBestFirst_data();
    void listsMentionsBestFirst();
    void itemTextsAreCutAtTwoLines();
    void keywordNobodyMentionsShowsOnlyTheKeyword_data();
    void keywordNobodyMentionsShowsOnlyTheKeyword();
    void backArrowClosesThePage();
    void keywordTapReportsOnlyWhenSignedIn_data();
    void keywordTapReportsOnlyWhenSignedIn();

    void listGrowsPageByPage_data();
    void listGrowsPageByPage();
    void languageChangeRebuildsAndStartsAgain();

    void tapOpensByWindowWidth_data();
    void tapOpensByWindowWidth();

    void screenshots_data();
    void screenshots();

private:
    // Kept as a member so that the loader made in initTestCase lives through all the tests.
    std::unique_ptr<ImageLoader> m_loader;
};

void TestKeywordScreen::initTestCase() {
    m_loader = uitest::prepareScreenTests();
}

void TestKeywordScreen::listsMentionsBestFirst_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("expected");
    // Scores: title 5 each, summary 2 each, a matching tag 3, each paragraph occurrence 1.
    QTest::newRow("as typed") << "solar"
                              << QStringList{"title", "tagNew", "para3", "summary", "para1New", "para1Old"};
    // Blanks around the keyword and its case must not affect the search, yet the title bar is
    // expected to show this text exactly as typed.
    QTest::newRow("capitals and blanks")
        << "  SOLAR " << QStringList{"title", "tagNew", "para3", "summary", "para1New", "para1Old"};
    // Matching is by substring: "sol" is found inside "solar", so every score and the order stay
    // the same as for the whole word.
    QTest::newRow("inside longer words")
        << "sol" << QStringList{"title", "tagNew", "para3", "summary", "para1New", "para1Old"};
    // Only the title "Solar farms grow" contains this word.
    QTest::newRow("one article only") << "farms" << QStringList{"title"};
}

void TestKeywordScreen::listsMentionsBestFirst() {
    QFETCH(QString, keyword);
    QFETCH(QStringList, expected);
    H h;
    // The feed order differs from the expected one, so it cannot pass for a ranking. The scores
    // for "solar" are title 5, tagNew 3, para3 3, summary 2, para1New 1 and para1Old 1. The ties
    // go to the newer article: tagNew at 2 hours beats para3 at 6, and para1New at 3 beats
    // para1Old at 9. The article "none" scores 0 and is left out.
    AppState &state =
        loadWith(h, QJsonArray{mention("none", "Wind", "Nothing here", "Calm seas", 1),
                               mention("para1Old", "Rain", "Quiet", "One solar remark", 9),
                               mention("summary", "Heat", "A solar summer", "Plain", 4),
                               mention("para3", "Grid", "Plain", "solar, solar and solar again", 6),
                               mention("tagNew", "Power", "Plain", "Plain", 2, {"Solar power"}),
                               mention("title", "Solar farms grow", "Plain", "Plain", 8),
                               mention("para1New", "Sun", "Quiet", "A solar note", 3)});
    Window w(state, keyword, 1300);
    QVERIFY(w.page);
    QCOMPARE(w.page->bar()->title(), keyword);
    QVERIFY(!w.page->showsEmpty());
    QCOMPARE(shownIds(w.page->list()), expected);
    // listLength() is the size of the whole result and the list's count is the part shown. Six
    // articles fit into the first page of 15, so both agree and no loading item appears.
    QCOMPARE(w.page->listLength(), expected.size());
    QVERIFY(!w.page->list()->showsLoading());
}

void TestKeywordScreen::itemTextsAreCutAtTwoLines() {
    H h;
    // About 350 characters of title and 460 of summary, far more than two lines hold at a window
    // width of 600.
    const QString longTitle =
        QStringLiteral("Solar ") + QStringLiteral("panels cover the hills again ").repeated(12);
    const QString longSummary = QStringLiteral("Farmers say the harvest is fine. ").repeated(14);
    AppState &state = loadWith(h, QJsonArray{mention("long", longTitle, longSummary, "Plain", 1),
                                             mention("short", "Solar kites", "Short summary", "Plain", 2)});
    Window w(state, "solar", 600);
    KeywordList *list = w.page->list();
    QCOMPARE(list->count(), 2);
    // U+2026 is the single ellipsis character; three separate dots would not match. Row 0 is the
    // long article, because both titles score 5 and it is the newer one.
    QVERIFY(list->shownTitle(0).endsWith(QChar(0x2026)));
    QVERIFY(list->shownSummary(0).endsWith(QChar(0x2026)));
    QCOMPARE(list->shownTitle(1), QStringLiteral("Solar kites"));
    QCOMPARE(list->shownSummary(1), QStringLiteral("Short summary"));
    // Two lines of title and two of summary: the long item is as tall as any item with that much text.
    const qreal longHeight = list->itemRect(0).height();
    const qreal shortHeight = list->itemRect(1).height();
    QVERIFY(longHeight > shortHeight);
    // The short item has one line of title and one of summary. Doubling both while the padding
    // stays the same can at most double the height, so 2.2 leaves a little room but still fails
    // for uncut text.
    QVERIFY2(longHeight < 2.2 * shortHeight,
             qPrintable(QStringLiteral("%1 vs %2").arg(longHeight).arg(shortHeight)));
    // Items do not overlap; a divider stands between them.
    QCOMPARE(list->itemRect(1).top(), list->itemRect(0).bottom() + KeywordList::dividerHeight);
}

void TestKeywordScreen::keywordNobodyMentionsShowsOnlyTheKeyword_data() {
    QTest::addColumn<QString>("keyword");
    QTest::newRow("unknown word") << "zeppelin";
    // An empty string is contained in every text, so a keyword with nothing left after trimming
    // must give an empty list and not all five articles.
    QTest::newRow("only blanks") << "   ";
}

void TestKeywordScreen::keywordNobodyMentionsShowsOnlyTheKeyword() {
    QFETCH(QString, keyword);
    H h;
    AppState &state = loadWith(h, mentioning("a", "solar", 5));
    Window w(state, keyword, 900);
    // The list widget still exists and holds no items; its scroll area is hidden while the page
    // bar stays, with the keyword unchanged even when it is only blanks.
    QVERIFY(w.page->showsEmpty());
    QVERIFY(!w.page->scrollArea()->isVisible());
    QCOMPARE(w.page->list()->count(), 0);
    QVERIFY(w.page->bar()->isVisible());
    QCOMPARE(w.page->bar()->title(), keyword);
}

void TestKeywordScreen::backArrowClosesThePage() {
    H h;
    AppState &state = loadWith(h, mentioning("a", "solar", 3));
    Window w(state, "solar", 600);
    QCOMPARE(w.stack->depth(), 1);
    SoftIconButton *back = w.page->bar()->backButton();
    QCOMPARE(back->toolTip(), QStringLiteral("Back"));
    // After this click the page may be gone and w.page is a plain pointer, so the remaining checks
    // ask only the stack and the state.
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    settle();
    QCOMPARE(w.stack->depth(), 0);
    QCOMPARE(state.activeArticleId(), std::nullopt);
}

void TestKeywordScreen::keywordTapReportsOnlyWhenSignedIn_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed in") << true;
    QTest::newRow("signed out") << false;
}

void TestKeywordScreen::keywordTapReportsOnlyWhenSignedIn() {
    QFETCH(bool, signedIn);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.backend.route("GET", "/api/v1/feed", H::feedReply(mentioning("a", "solar", 3)));
    h.backend.route("POST", "/api/v1/behaviors", account::ok());
    account::acceptLibraryCalls(h.backend);
    AppState &state = signedIn ? account::loadSignedIn(h) : account::loadSignedOut(h);
    // The blanks and the capital are deliberate: the page keeps the keyword as given, the search
    // still finds all three articles, and the report is expected to carry the trimmed word.
    Window w(state, " Solar ", 600);
    QVERIFY(w.page);
    QCOMPARE(w.page->keyword(), QStringLiteral(" Solar "));
    QCOMPARE(w.page->list()->count(), 3);
    // The report goes out as a request, so the backend must be drained before requests are
    // counted. Without this the signed-out row could pass simply by looking too early.
    QVERIFY(h.drain());
    const QList<FakeRequest> reports = h.backend.requests("POST", "/api/v1/behaviors");
    QCOMPARE(reports.size(), signedIn ? 1 : 0);
    // first() needs a non-empty list. The quotes are part of the searched text, so a body with
    // blanks inside the quotes fails, and so does one in lower case.
    if (signedIn)
        QVERIFY(reports.first().body.contains("\"Solar\""));
}

void TestKeywordScreen::listGrowsPageByPage_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("counts"); // shown after the first build and after each scroll to the end
    // Pages hold 15 articles: 15, then 30, then the last 10 make 40. The final count is repeated
    // so that one more scroll proves the list has stopped growing.
    QTest::newRow("40 grows twice") << 40 << QList<int>{15, 30, 40, 40};
    QTest::newRow("16 grows once") << 16 << QList<int>{15, 16, 16};
    // A result that exactly fills the first page must not announce another page with nothing in
    // it.
    QTest::newRow("15 never grows") << 15 << QList<int>{15, 15};
    QTest::newRow("12 never grows") << 12 << QList<int>{12, 12};
}

void TestKeywordScreen::listGrowsPageByPage() {
    QFETCH(int, total);
    QFETCH(QList<int>, counts);
    H h;
    AppState &state = loadWith(h, mentioning("a", "solar", total));
    // Low enough that even 12 items scroll.
    Window w(state, "solar", 600, 500);
    KeywordList *list = w.page->list();
    QCOMPARE(w.page->listLength(), total);
    QCOMPARE(list->count(), counts.first());
    // counts[0] is the first build and was checked above, so scrolling starts with entry 1.
    for (qsizetype step = 1; step < counts.size(); ++step) {
        const int before = list->count();
        w.scrollToEnd();
        const bool grows = counts.at(step) > before;
        // The indicator is the list's last item exactly while a page is being added.
        QCOMPARE(list->showsLoading(), grows);
        if (grows) {
            // The last item before the growth has index before - 1, for example 14 when 15 are
            // shown.
            QVERIFY(list->loadingRect().top() > list->itemRect(before - 1).bottom());
            QCOMPARE(list->count(), before); // nothing added before the pause
            QTRY_COMPARE(list->count(), counts.at(step));
            QVERIFY(!list->showsLoading());
        } else {
            // Nothing signals that no page was added, so the test waits 60 ms beyond the pause,
            // after which a wrongly started page would have arrived.
            QTest::qWait(InfiniteFeed::pauseMs + 60);
            QCOMPARE(list->count(), before);
            QVERIFY(!list->showsLoading());
        }
    }
    // The shown part is the head of the whole list, in its order.
    QCOMPARE(shownIds(list),
             ids(state.repository().keywordArticles(state.language(), "solar")).mid(0, list->count()));
}

void TestKeywordScreen::languageChangeRebuildsAndStartsAgain() {
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    // The answer depends on the requested language. The two editions differ in prefix and size, so
    // both the ids and the counts tell which one is on the page.
    h.backend.route("GET", "/api/v1/feed", [](const FakeRequest &request) {
        return H::queryValue(request, "lang") == u"fr" ? H::feedReply(mentioning("f", "solar", 20))
                                                       : H::feedReply(mentioning("e", "solar", 40));
    });
    AppState &state = h.load();
    QVERIFY(h.drain());
    Window w(state, "solar", 600, 500);
    KeywordList *list = w.page->list();
    w.scrollToEnd();
    QTRY_COMPARE(list->count(), 30);
    QVERIFY(list->articleAt(0).id().startsWith('e'));

    // A notification that leaves the list as it is keeps the grown count and the place.
    const int scrolled = w.bar()->value();
    // With the bar at 0 the comparison of positions below would hold even if the list had jumped
    // to the top.
    QVERIFY(scrolled > 0);
    state.setNotifications(!state.notificationsEnabled());
    settle();
    QCOMPARE(list->count(), 30);
    QCOMPARE(w.bar()->value(), scrolled);

    state.setLanguage(AppLanguage::french);
    QVERIFY(h.drain());
    settle();
    // The key joins the language and the keyword. The keyword is unchanged here, so the language
    // part alone marks this as another list that starts from its first page.
    QCOMPARE(w.page->growingFeed()->feedKey().value_or(QString()), QStringLiteral("fr|solar"));
    QCOMPARE(w.page->listLength(), 20);
    // The grown count of 30 is dropped with the old list. Keeping it would show all 20 French
    // articles instead of the first 15.
    QCOMPARE(list->count(), 15);
    QCOMPARE(shownIds(list),
             ids(state.repository().keywordArticles(AppLanguage::french, "solar")).mid(0, 15));
    QVERIFY(list->articleAt(0).id().startsWith('f'));
    QCOMPARE(w.bar()->value(), 0);
    QCOMPARE(w.page->bar()->backButton()->toolTip(), QStringLiteral("Retour"));
}

void TestKeywordScreen::tapOpensByWindowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("pageAbove");        // the article opens as a page above the keyword page
    QTest::addColumn<QStringList>("tabsAfter"); // tab order after the tap (before: target, other)
    QTest::newRow("600 page of its own") << 600 << true << QStringList{"a01", "a00"};
    QTest::newRow("759 page of its own") << 759 << true << QStringList{"a01", "a00"};
    // 759 and 760 are neighbours on the two sides of a limit. From 760 on the tap activates the
    // tab that already holds a01, and the tab order stays.
    QTest::newRow("760 current tab") << 760 << false << QStringList{"a01", "a00"};
    QTest::newRow("900 current tab") << 900 << false << QStringList{"a01", "a00"};
    // At the widest layouts the tapped article ends up behind the other tab, so a01 moves from the
    // first place to the last.
    QTest::newRow("1180 new tab") << 1180 << false << QStringList{"a00", "a01"};
    QTest::newRow("1300 new tab") << 1300 << false << QStringList{"a00", "a01"};
}

void TestKeywordScreen::tapOpensByWindowWidth() {
    QFETCH(int, width);
    QFETCH(bool, pageAbove);
    QFETCH(QStringList, tabsAfter);
    H h;
    AppState &state = loadWith(h, mentioning("a", "solar", 20));
    // The second article is already open in a tab, the first is the active one.
    const NewsArticle target = *state.repository().byId("a01");
    state.openArticle(target);
    // Opened second, so a00 becomes the active article while a01 keeps the first tab.
    state.openArticle(*state.repository().byId("a00"));
    QVERIFY(h.drain());
    Window w(state, "solar", width);
    KeywordList *list = w.page->list();
    QCOMPARE(list->articleAt(1).id(), QStringLiteral("a01"));

    const QRect item = list->itemRect(1).toAlignedRect();
    // The click needs a point inside the visible part of the scroll area. The item's rectangle is
    // in the list's own coordinates, which mouseClick on the list expects too.
    w.page->scrollArea()->ensureVisible(item.center().x(), item.center().y());
    settle();
    QTest::mouseClick(list, Qt::LeftButton, {}, item.center());
    settle();

    QCOMPARE(ids(state.openTabs()), tabsAfter);
    if (pageAbove) {
        // An article opened as a page leaves the tabs alone, so a00 is still the active one.
        QCOMPARE(state.activeArticleId().value_or(QString()), QStringLiteral("a00"));
        QCOMPARE(w.stack->depth(), 2);
        QVERIFY(w.stack->top() != w.page);
        QCOMPARE(w.stack->pages().first(), w.page);
        // Back from the article: the keyword list as it was.
        w.stack->pop();
        settle();
        QCOMPARE(w.stack->top(), w.page);
        QCOMPARE(list->count(), 15);
    } else {
        QCOMPARE(state.activeArticleId().value_or(QString()), QStringLiteral("a01"));
        // The keyword page has closed itself to uncover the tabs, so w.page and list must not be
        // used in this branch.
        QCOMPARE(w.stack->depth(), 0);
    }
}

void TestKeywordScreen::screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("wide-light") << QSize(1440, 940) << false << "climate";
    QTest::newRow("wide-dark") << QSize(1440, 940) << true << "climate";
    QTest::newRow("narrow-light") << QSize(390, 844) << false << "climate";
    QTest::newRow("narrow-dark") << QSize(390, 844) << true << "climate";
    QTest::newRow("narrow-empty") << QSize(390, 844) << false << "Zeppelin";
}

void TestKeywordScreen::screenshots() {
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(QString, keyword);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    h.now = QDateTime::currentDateTime();
    // No feed route is set here, so the articles are whatever the app loads without one. They have
    // to mention "climate" for the rows that expect a filled list.
    AppState &state = h.load();
    QVERIFY(h.drain());
    uitest::ThemedWindow window(state, dark);
    QWidget &frame = window.frame;
    auto *stack = uitest::addPageStack(&frame);
    frame.resize(size);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    openKeywordPage(&frame, state, keyword);
    auto *page = qobject_cast<KeywordScreen *>(stack->top());
    QVERIFY(page);
    // Guards the pictures: a list row that came out empty, or the reverse, fails here instead of
    // being saved as a valid image.
    QCOMPARE(page->showsEmpty(), keyword == u"Zeppelin");

    QVERIFY(!uitest::screenshotDir().isEmpty());
    const QImage shot = uitest::settledGrab(&frame);
    // The row name becomes part of the file name, as in keyword-wide-light.png, so rows need
    // distinct names that are valid in a file name.
    QVERIFY(uitest::saveScreenshot(shot, QStringLiteral("keyword-%1.png").arg(QTest::currentDataTag())));
}

// Supplies main() with an application object. The moc file is included afterwards because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKeywordScreen)
#include "tst_keyword_screen.moc"
