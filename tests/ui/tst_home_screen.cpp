// The home screen: which layout a window width gets, the carousel's clock, the list that grows at its
// end, refreshing in place, the header's actions and what a tap opens.

#include "features/home/hero_carousel.h"
#include "features/home/home_controls.h"
#include "features/home/home_model.h"
#include "features/home/home_screen.h"
#include "features/home/home_sections.h"
#include "features/home/home_slots.h"
#include "features/home/mobile_home.h"
#include "features/home/wide_hero.h"
#include "features/home/wide_home.h"
#include "features/leaderboard/leaderboard_screen.h"
#include "features/shell/main_shell.h"

#include "core/data/demo_content.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/feed_loading_indicator.h"
#include "core/widgets/fonts.h"
#include "core/widgets/hero_story_card.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/story_card.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/tag_pill.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using H = AppStateHarness;

namespace {

QStringList ids(const QList<NewsArticle> &articles)
{
    // Keeps the order of the articles, so comparing the result with a literal list checks the
    // sequence as well as the membership.
    QStringList list;
    for (const NewsArticle &article : articles)
        list.append(article.id());
    return list;
}

QStringList shownIds(const StoryFeedView *view)
{
    // Reads what the view holds at this moment. While the list is still growing that is just the
    // pages added so far, not the whole feed.
    QStringList list;
    for (int i = 0; i < view->count(); ++i)
        list.append(view->articleAt(i).id());
    return list;
}

// `count` backend articles a00, a01, ... one hour apart, newest first; the first two featured, the
// fourth breaking.
QJsonArray backendArticles(int count)
{
    QJsonArray items;
    const QStringList categories{"tech", "world", "business", "sports", "culture"};
    // Worked through for i = 3: id "a03", category "sports", published four hours before H::kNow,
    // 997 views, breaking. The categories repeat after five, so a00, a05, a10 are tech and a03,
    // a08, a13 are sports; several tests below count on these positions.
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        items.append(H::article(id, categories.at(i % categories.size()), H::kNow.addSecs(-3600 * (i + 1)),
                                1000 - i, i < 2, i == 3));
    }
    return items;
}

home::HomeTiming quickTiming()
{
    // The interval (90 ms) is longer than the slide (30 ms), so a slide can arrive before the next
    // tick. The toggle and underline animations take no time, so a test can look at their final
    // state after settle().
    home::HomeTiming timing;
    timing.carouselInterval = 90ms;
    timing.carouselPage = 30ms;
    timing.carouselDots = 10ms;
    timing.sortToggle = 0ms;
    timing.stripUnderline = 0ms;
    return timing;
}

// A window as the shell gives one: the home screen filling it, the page stack and the overlay host.
struct Window : uitest::ShellWindow {
    HomeScreen *home = nullptr;

    Window(AppState &state, int width, const home::HomeTiming &timing = quickTiming(), int height = 900)
        : ShellWindow(state)
    {
        HomeScreenOptions options;
        options.timing = timing;
        // The screen gets the same fixed instant that backendArticles() dates its stories from, so
        // the stories' ages are equal in each run.
        options.clock = [] { return H::kNow; };
        home = new HomeScreen(state, &frame, options);
        row->addWidget(home);
        addOverlays();
        // The width is set before the window is shown, so the first layout is already chosen for
        // the width under test and no crossing from a default size comes first.
        frame.resize(width, height);
        frame.show();
    }

    // wide() and narrow() give null while the other layout is the current one. Tests use that as a
    // check, and must ask again after a resize that crosses the line rather than keep the old
    // pointer.
    WideHome *wide() const { return qobject_cast<WideHome *>(home->currentLayout()); }
    MobileHome *narrow() const { return qobject_cast<MobileHome *>(home->currentLayout()); }
    // Follows whichever layout is current, so the same call reads a different scroll bar after the
    // layout has switched.
    QScrollBar *bar() const { return home->currentLayout()->verticalScrollBar(); }
};

// Settles queued refreshes and layout.
void settle()
{
    // Repeated so that events posted while others are handled, such as layout requests after a
    // queued refresh, are delivered too. It does not wait for timers that still have time to run;
    // tests use QTRY_ checks or qWait for those.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QPoint centreOf(const QWidget *widget)
{
    return widget->rect().center();
}

} // namespace

// Test slots build their own state and widgets, so a selected category or a scroll position does
// not carry over to the next one. What they share is the font registration and the image loader
// made in initTestCase(). A slot ending in _data supplies the rows for the slot of the same name.
class TestHomeScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void layoutByWindowWidth_data();
    void layoutByWindowWidth();
    void layoutsKeepTheirOwnScrollPositions();

    void homeLists();
    void otherCategoryHasNoHeroAndNamesTheCategory();
    void wideArrangementsByWidth_data();
    void wideArrangementsByWidth();
    void heroFitsItsCardsInTheShell_data();
    void heroFitsItsCardsInTheShell();
    void narrowMeasuresByWidth_data();
    void narrowMeasuresByWidth();

    void carouselAdvancesOnItsClock();
    void carouselOfOneStoryNeverAdvances();
    void swipeChoosesThePageWithoutOpening();
    void narrowHomeCarouselUsesTheInjectedClock();

    void listGrowsAtTheEnd_data();
    void listGrowsAtTheEnd();
    void newOrderStartsTheListAgain();
    void shortListHasNoSecondGridButKeepsTheAd();

    void refreshKeepsWidgetsAndScroll();
    void shelfScrollsSidewaysByDragAndWheel();

    void tapOpensThroughOpenStory_data();
    void tapOpensThroughOpenStory();
    void headerActions_data();
    void headerActions();
    void breakingStripAndOfflinePill();

    void picksFollowReadingHabits_data();
    void picksFollowReadingHabits();
    void personalScore_data();
    void personalScore();

private:
    // Filled in initTestCase(), when the application object exists, and released with the test
    // object, which QTEST_MAIN destroys before the application.
    std::unique_ptr<ImageLoader> m_loader;
};

void TestHomeScreen::initTestCase()
{
    // Registered in the foreground and before the first widget is built, so text is measured with
    // the packaged faces from the first test on.
    registerBundledFonts();
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    m_loader = std::make_unique<ImageLoader>(options);
}

// The demo edition in English; start-up work finished.
static AppState &loadDemo(H &h)
{
    // Has to be written before load(), which starts the state from it. The headings and notices
    // compared in the tests are the English ones.
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    // QVERIFY returns from its function without a value, so it cannot stand in a function that
    // returns a reference. qFatal ends the run instead of letting the tests go on with
    // half-started state.
    if (!h.drain())
        qFatal("start-up did not end");
    return state;
}

static AppState &loadBackend(H &h, int count)
{
    // The route must stand before loadDemo(), because the feed is fetched during start-up; set
    // later, the state would already have started without these stories.
    h.backend.route("GET", "/api/v1/feed", H::feedReply(backendArticles(count)));
    return loadDemo(h);
}

// ---- Layout choice ----

void TestHomeScreen::layoutByWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    // 759 and 760 stand on either side of the line; 390 and 1440 are widths well away from it.
    QTest::newRow("759") << 759 << true;
    QTest::newRow("760") << 760 << false;
    QTest::newRow("390") << 390 << true;
    QTest::newRow("1440") << 1440 << false;
}

void TestHomeScreen::layoutByWindowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, narrow);
    H h;
    AppState &state = loadDemo(h);
    Window w(state, width);
    settle();
    // The flag and the class of the current layout are checked separately, so a screen that
    // reports one layout and shows the other fails.
    QCOMPARE(w.home->isNarrow(), narrow);
    QCOMPARE(w.narrow() != nullptr, narrow);
    QCOMPARE(w.wide() != nullptr, !narrow);

    // Crossing the line while shown switches the layout.
    w.frame.resize(narrow ? 760 : 759, 900);
    settle();
    QCOMPARE(w.home->isNarrow(), !narrow);
    QCOMPARE(w.narrow() != nullptr, !narrow);
}

void TestHomeScreen::layoutsKeepTheirOwnScrollPositions()
{
    H h;
    AppState &state = loadDemo(h);
    Window w(state, 1000);
    settle();
    // A scroll bar clamps its value to its maximum. Setting 700 before the page has its full
    // height would store a smaller number and the later comparison would fail, hence the wait for
    // a long enough page first.
    QTRY_VERIFY(w.bar()->maximum() > 900);
    w.bar()->setValue(700);

    w.frame.resize(500, 900);
    settle();
    QVERIFY(w.narrow());
    QTRY_VERIFY(w.bar()->maximum() > 900);
    QCOMPARE(w.bar()->value(), 0); // the narrow page has a position of its own
    // Differs from both 0 and the wide page's 700, so a position taken from the wrong layout
    // cannot pass for the right one.
    w.bar()->setValue(400);

    w.frame.resize(1000, 900);
    settle();
    QVERIFY(w.wide());
    // The page may get its height back after the switch, and the position can return only once the
    // range allows it, so this is waited for.
    QTRY_COMPARE(w.bar()->value(), 700);
    w.frame.resize(500, 900);
    settle();
    QTRY_COMPARE(w.bar()->value(), 400);
}

// ---- What is shown ----

void TestHomeScreen::homeLists()
{
    H h;
    AppState &state = loadBackend(h, 20);
    // Called directly on the state first, without a screen; the second half of the test then
    // checks that the widgets show the same split.
    const home::HomeLists lists = home::homeLists(state);
    QCOMPARE(ids(lists.featured), (QStringList{"a00", "a01"}));
    QCOMPARE(lists.feed.size(), 20);
    // The featured stories stand in the hero only.
    QCOMPARE(lists.rest.size(), 18);
    QCOMPARE(lists.rest.first().id(), QStringLiteral("a02"));
    QVERIFY(!ids(lists.rest).contains("a00") && !ids(lists.rest).contains("a01"));
    // The key joins language, category and the most-read switch. newOrderStartsTheListAgain() sees
    // its last part turn to true.
    QCOMPARE(home::feedKey(state), QStringLiteral("en|top|false"));

    Window w(state, 1300);
    settle();
    QVERIFY(w.wide()->showsHero());
    QCOMPARE(ids(w.wide()->hero()->articles()), (QStringList{"a00", "a01"}));
    // The two grids together hold the first page of the growing list: 15 of the 18 stories below
    // the hero.
    const QStringList shown = shownIds(w.wide()->firstGrid()) + shownIds(w.wide()->secondGrid());
    QCOMPARE(shown.size(), 15);
    QVERIFY(!shown.contains("a00"));
    // A hero of two: the lead story and one card beside it.
    QCOMPARE(w.wide()->hero()->secondaryCards().size(), 1);
}

void TestHomeScreen::otherCategoryHasNoHeroAndNamesTheCategory()
{
    H h;
    AppState &state = loadBackend(h, 20);
    // Both windows watch the same state, so one selectCategory() call has to reach the wide and
    // the narrow layout alike.
    Window wide(state, 1300);
    Window narrow(state, 500);
    settle();
    QCOMPARE(wide.wide()->headingText(), QStringLiteral("Latest"));
    QCOMPARE(narrow.narrow()->headingText(), QStringLiteral("Recommended for you"));
    QVERIFY(narrow.narrow()->carousel());

    state.selectCategory(NewsCategory::sports);
    settle();
    // The category holds its stories without a featured part, which is why the hero and the
    // carousel both go away below.
    QVERIFY(home::homeLists(state).featured.isEmpty());
    QVERIFY(!wide.wide()->showsHero());
    QVERIFY(!narrow.narrow()->carousel());
    QCOMPARE(wide.wide()->headingText(), QStringLiteral("Sports"));
    QCOMPARE(narrow.narrow()->headingText(), QStringLiteral("Sports"));
    QCOMPARE(wide.wide()->categoryStrip()->selected(), NewsCategory(NewsCategory::sports));
    for (const QString &id : shownIds(wide.wide()->firstGrid()))
        QCOMPARE(state.repository().byId(id)->category(), NewsCategory(NewsCategory::sports));

    // Tapping an entry of the strip selects its category.
    CategoryStrip *strip = wide.wide()->categoryStrip();
    // The strip's entries stand in the order of stripCategories(), so the index in that list is
    // also the index for itemRect().
    const int tech = int(home::stripCategories().indexOf(NewsCategory::tech));
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->itemRect(tech).center().toPoint());
    QCOMPARE(state.selectedCategory(), NewsCategory(NewsCategory::tech));
}

void TestHomeScreen::wideArrangementsByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("wideHero");
    // 981 and 980 stand on either side of the step from three columns to two. The hero keeps its
    // wide form at both, which shows that columns and hero change at different widths.
    QTest::newRow("981") << 981 << 3 << true;
    QTest::newRow("980") << 980 << 2 << true;
    // The hero has the page's width inside its margins.
    QTest::newRow("hero 721") << 721 + 2 * WideHome::margin << 2 << true;
    QTest::newRow("hero 720") << 720 + 2 * WideHome::margin << 2 << false;
}

void TestHomeScreen::wideArrangementsByWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(bool, wideHero);
    // The bare function is checked first; the page is then built at the same width to show that it
    // uses that answer.
    QCOMPARE(home::wideGridColumns(width), columns);

    H h;
    AppState &state = loadDemo(h);
    // The window stays wide; the page gets `width`, as beside the shell's panels.
    QWidget frame;
    // This test builds its frame by hand instead of through Window, so it sets the locale itself.
    frame.setLocale(state.language().locale());
    auto *row = new QHBoxLayout(&frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *panel = new QWidget;
    // For width 981 the panel takes 319 of the 1300. With no margins and no spacing in the row,
    // the home screen is left with exactly 981.
    panel->setFixedWidth(1300 - width);
    row->addWidget(panel);
    auto *home = new HomeScreen(state, &frame);
    row->addWidget(home);
    frame.resize(1300, 900);
    frame.show();
    settle();
    auto *page = qobject_cast<WideHome *>(home->currentLayout());
    QVERIFY(page);
    // Guards the set-up: if the row gave the page another width, the comparisons after this line
    // would test the wrong case.
    QCOMPARE(home->width(), width);
    QCOMPARE(page->gridColumns(), columns);
    QTRY_COMPARE(page->hero()->isWideVariant(), wideHero);
    // The lead card is 388 high with the others beside it and 340 high with the others below it.
    QCOMPARE(page->hero()->leadCard()->cardHeight(), qreal(wideHero ? 388 : 340));
    const QList<ArticleCard *> side = page->hero()->secondaryCards();
    QCOMPARE(side.size(), 2);
    // The arrangement changes the class of the other cards as well as their place: side cards of a
    // fixed width next to the lead story, or story cards that begin sideGap under its 340 pixels.
    if (wideHero) {
        QVERIFY(qobject_cast<SideHeroCard *>(side.first()));
        QCOMPARE(side.first()->width(), WideHero::sideWidth);
    } else {
        QVERIFY(qobject_cast<StoryCard *>(side.first()));
        QCOMPARE(side.first()->y(), 340 + WideHero::sideGap);
    }
}

// The hero in the shell as a reader meets it: beside the sidebar and, in a wide window, the right rail.
// Whichever arrangement the hero's width gives, its height is that of its cards: every card lies inside
// it and nothing is left over below them (nor above, where the layout would put the slack).
void TestHomeScreen::heroFitsItsCardsInTheShell_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("from"); // the width the window had before, 0 for none
    QTest::addColumn<bool>("wideHero");
    // Just 1440 gives the hero its wide form here. A 1280 window is much wider than the hero's
    // limit, but the shell's panels take their part before the hero gets its width.
    for (int width : {800, 860, 1180, 1280, 1440}) {
        QTest::addRow("%d", width) << width << 0 << (width >= 1440);
        // The other arrangement first: the hero follows the change.
        const int from = width >= 1440 ? 1280 : 1440;
        // The starting width is from the other side of the change: 1440 begins at 1280, the rest
        // begin at 1440. So these rows make the hero rearrange after it has been shown.
        QTest::addRow("%d from %d", width, from) << width << from << (width >= 1440);
    }
}

void TestHomeScreen::heroFitsItsCardsInTheShell()
{
    QFETCH(int, window);
    QFETCH(int, from);
    QFETCH(bool, wideHero);
    H h;
    AppState &state = loadDemo(h);
    uitest::ShellWindow w(state);
    auto *shell = new MainShell(state, &w.frame);
    w.row->addWidget(shell);
    w.addOverlays();
    // With a width to come from, the window is shown and settled at that width first. Resizing
    // before the first layout would leave the earlier arrangement unbuilt and test the same thing
    // as the rows without one.
    w.frame.resize(from > 0 ? from : window, 900);
    w.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    uitest::settle();
    if (from > 0) {
        w.frame.resize(window, 900);
        uitest::settle();
    }
    auto *home = qobject_cast<HomeScreen *>(shell->content());
    QVERIFY(home);
    auto *page = qobject_cast<WideHome *>(home->currentLayout());
    QVERIFY(page);
    WideHero *hero = page->hero();
    QTRY_COMPARE(hero->isWideVariant(), wideHero);
    // The variant can be right before the heights have followed it, so layout is settled once more
    // before any geometry is read.
    uitest::settle();

    QList<QWidget *> cards{hero->leadCard()};
    for (ArticleCard *card : hero->secondaryCards())
        cards.append(card);
    // Makes sure the loop below has the lead story and two others to look at; a missing card would
    // otherwise pass unnoticed.
    QCOMPARE(cards.size(), 3);
    int bottom = 0;
    for (QWidget *card : cards) {
        QVERIFY2(hero->rect().contains(card->geometry()),
                 qPrintable(QStringLiteral("card %1,%2 %3x%4 outside the hero %5x%6")
                                .arg(card->x()).arg(card->y()).arg(card->width()).arg(card->height())
                                .arg(hero->width()).arg(hero->height())));
        // QRect::bottom() is the last row inside the rectangle, one less than the edge: a card at
        // y 0 and 340 high has bottom() 339. Adding 1 makes the result comparable with a height.
        bottom = std::max(bottom, card->geometry().bottom() + 1);
    }
    QCOMPARE(hero->leadCard()->y(), 0);
    QCOMPARE(hero->height(), bottom);
    // The block around the hero gives it all its height: no band above the lead story.
    QCOMPARE(hero->parentWidget()->height() - hero->y(), hero->height());
    // The row below the narrow arrangement's lead story shows its cards whole.
    if (!wideHero) {
        // A card's height depends on its width because its text wraps, so the height needed is
        // asked for at the width the card really got.
        for (ArticleCard *card : hero->secondaryCards())
            QVERIFY2(card->height() >= card->heightForWidth(card->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(card->height()).arg(card->heightForWidth(card->width()))));
    }
}

void TestHomeScreen::narrowMeasuresByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("carousel");
    QTest::addColumn<bool>("summaries");
    // The rows come in pairs around a limit: 621/620 changes columns and cell height, 380/379 the
    // carousel's height, 361/360 the summaries in the grid. What a pair does not test stays equal
    // in it, so a failure points to one limit.
    QTest::newRow("621") << 621 << 3 << 300 << 292 << true;
    QTest::newRow("620") << 620 << 2 << 252 << 292 << true;
    QTest::newRow("380") << 380 << 2 << 252 << 292 << true;
    QTest::newRow("379") << 379 << 2 << 252 << 260 << true;
    QTest::newRow("361") << 361 << 2 << 252 << 260 << true;
    QTest::newRow("360") << 360 << 2 << 252 << 260 << false;
}

void TestHomeScreen::narrowMeasuresByWidth()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, cell);
    QFETCH(int, carousel);
    QFETCH(bool, summaries);
    H h;
    AppState &state = loadDemo(h);
    Window w(state, width);
    settle();
    MobileHome *page = w.narrow();
    QVERIFY(page);
    QCOMPARE(page->gridColumns(), columns);
    QCOMPARE(page->cellHeight(), cell);
    QVERIFY(page->carousel());
    QCOMPARE(page->carousel()->pageHeight(), carousel);
    // Summaries on the carousel's pages only when they are over 270 high.
    for (HeroStoryCard *card : page->carousel()->pages())
        QCOMPARE(card->showSummary(), carousel > 270);
    // This is the summary in the grid's cells, which has its own limit. At 361 the grid has
    // summaries while the carousel, 260 high, shows none.
    QCOMPARE(home::narrowGrid(width).showSummary, summaries);
}

// ---- Carousel ----

void TestHomeScreen::carouselAdvancesOnItsClock()
{
    const QList<NewsArticle> three = demoArticles().mid(0, 3);
    QWidget frame;
    // A slide long enough to be seen under way by a check every 50 ms, on a busy machine too.
    home::HomeTiming timing = quickTiming();
    // The slide now outlasts the 90 ms interval, and the pages below are still expected as 1, 2, 0
    // with none skipped.
    timing.carouselPage = 250ms;
    // The frame is the parent and deletes the carousel, so the raw pointer is good until the end
    // of the test.
    auto *carousel = new HeroCarousel(three, 292, {}, timing, &frame);
    frame.resize(390, 320);
    carousel->resize(390, 306);
    frame.show();
    QVERIFY(carousel->isAutoAdvancing());
    QCOMPARE(carousel->currentPage(), 0);

    QSignalSpy pages(carousel, &HeroCarousel::pageChanged);
    // Each tick slides to the next page; the page counts only once the slide has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(carousel->isSliding(), 2000);
    QCOMPARE(carousel->currentPage(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 3, 10000);
    QCOMPARE(pages.at(0).at(0).toInt(), 1);
    QCOMPARE(pages.at(1).at(0).toInt(), 2);
    QCOMPARE(pages.at(2).at(0).toInt(), 0); // and round again
    // Page 0 is current again after three changes, so its dot has to widen and the others stay
    // small. The dots are animated, so the first comparison waits and the second can then be made
    // at once.
    QTRY_COMPARE(carousel->dotWidthAt(0), qreal(HeroCarousel::activeDotWidth));
    QCOMPARE(carousel->dotWidthAt(1), qreal(HeroCarousel::dotWidth));

    // Hidden, it holds still (a slide under way when it hid still arrives).
    frame.hide();
    // The slide has to arrive before the spy is cleared, since its pageChanged would otherwise be
    // counted as an advance made while hidden.
    QTRY_VERIFY(!carousel->isSliding());
    pages.clear();
    // More than three intervals of 90 ms, so a clock that still ran would have shown itself.
    QTest::qWait(300);
    QCOMPARE(pages.count(), 0);
}

void TestHomeScreen::carouselOfOneStoryNeverAdvances()
{
    QWidget frame;
    auto *carousel = new HeroCarousel(demoArticles().mid(0, 1), 292, {}, quickTiming(), &frame);
    carousel->resize(390, 306);
    frame.show();
    QVERIFY(!carousel->isAutoAdvancing());
    // More stories arriving later do not start a clock that was not started.
    carousel->setArticles(demoArticles().mid(0, 3), 292);
    QCOMPARE(carousel->pages().size(), 3);
    // Over four intervals. The position is compared as well as the page, because a slide that had
    // started but not arrived would leave the page at 0.
    QTest::qWait(400);
    QVERIFY(!carousel->isAutoAdvancing());
    QCOMPARE(carousel->currentPage(), 0);
    QCOMPARE(carousel->position(), 0.0);
}

void TestHomeScreen::swipeChoosesThePageWithoutOpening()
{
    home::HomeTiming slow = quickTiming();
    // Longer than the 90 ms of quickTiming(), which leaves time to finish the swipe before a tick
    // can turn the page by itself.
    slow.carouselInterval = 250ms;
    int opened = 0;
    QWidget frame;
    auto *carousel = new HeroCarousel(demoArticles().mid(0, 3), 292, [&](const NewsArticle &) { ++opened; }, slow,
                                      &frame);
    carousel->resize(390, 306);
    frame.resize(390, 306);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    HeroStoryCard *first = carousel->pages().first();
    // The pointer goes from x 300 to x 60, a leftward pull of more than half the 390 pixel page,
    // with 2 pixels of upright drift that must not spoil it. Leftward means the next page, from 0
    // to 1.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(first, QPoint(200, 150));
    QTest::mouseMove(first, QPoint(60, 152));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(60, 152));
    QTRY_COMPARE(carousel->currentPage(), 1);
    QCOMPARE(opened, 0);

    // The clock goes on from the page the reader chose.
    QSignalSpy pages(carousel, &HeroCarousel::pageChanged);
    // The spy was made after page 1 had arrived, so the one change it sees comes from the clock.
    // It leads to 2, counted from the swiped page and not from page 0.
    QTRY_COMPARE_WITH_TIMEOUT(pages.count(), 1, 2000);
    QCOMPARE(pages.first().first().toInt(), 2);

    // A tap is no swipe: it opens the page's story.
    QTRY_VERIFY(!carousel->isSliding());
    // Looked up by the current page, because the clock is still running and the page may have
    // moved on since the last check.
    HeroStoryCard *shown = carousel->pages().at(carousel->currentPage());
    QTest::mouseClick(shown, Qt::LeftButton, {}, centreOf(shown));
    QCOMPARE(opened, 1);
}

void TestHomeScreen::narrowHomeCarouselUsesTheInjectedClock()
{
    H h;
    AppState &state = loadDemo(h);
    Window w(state, 390);
    settle();
    HeroCarousel *carousel = w.narrow()->carousel();
    QVERIFY(carousel);
    // The narrow page gives the carousel the featured stories in their own order.
    QCOMPARE(ids(carousel->articles()), ids(state.featured()));
    QVERIFY(carousel->isAutoAdvancing());
    QSignalSpy pages(carousel, &HeroCarousel::pageChanged);
    // Two page changes within three seconds show that the timing handed over in HomeScreenOptions
    // reached the carousel inside the page.
    QTRY_VERIFY_WITH_TIMEOUT(pages.count() >= 2, 3000);

    // A refresh keeps the carousel and its clock.
    emit state.changed();
    settle();
    // Compares the pointer, not the content: a carousel built anew would lose its page and its
    // clock even if it showed the same stories.
    QCOMPARE(w.narrow()->carousel(), carousel);
    QVERIFY(carousel->isAutoAdvancing());
}

// ---- Growing list ----

void TestHomeScreen::listGrowsAtTheEnd_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1300;
    QTest::newRow("narrow") << 500;
}

void TestHomeScreen::listGrowsAtTheEnd()
{
    QFETCH(int, width);
    H h;
    AppState &state = loadBackend(h, 40); // 38 below the hero
    Window w(state, width);
    settle();
    QCOMPARE(w.home->listLength(), 38);
    // Both layouts split the growing list over two grids, so the sum of the two is the number to
    // follow. The current layout is asked for on each call.
    auto shown = [&] {
        if (WideHome *page = w.wide())
            return page->firstGrid()->count() + page->secondGrid()->count();
        return w.narrow()->picksGrid()->count() + w.narrow()->othersGrid()->count();
    };
    auto indicator = [&] {
        return w.wide() ? w.wide()->showsLoadingIndicator() : w.narrow()->showsLoadingIndicator();
    };
    QCOMPARE(shown(), 15);
    QVERIFY(!indicator());

    QList<int> counts{shown()};
    // Two steps are enough: 15, 30, then 38, as the last page has just 8 stories left. The limit
    // of four ends the loop when the list fails to grow, and the comparison after it then reports
    // the counts.
    for (int step = 0; step < 4 && shown() < 38; ++step) {
        QTRY_VERIFY(w.bar()->maximum() > 0);
        // Near the end: a page is asked for, the indicator shows during the pause.
        w.bar()->setValue(w.bar()->maximum() - 1);
        // A scroll bar signals a change of value and nothing else. Going to one less than the
        // maximum first guarantees a change here, even when the bar already stood at the end.
        w.bar()->setValue(w.bar()->maximum());
        QVERIFY(indicator());
        // While the indicator shows, the page asked for has not been added yet; the count may
        // change only when the pause is over.
        QCOMPARE(shown(), counts.last());
        QTRY_VERIFY(!indicator());
        counts.append(shown());
    }
    QCOMPARE(counts, (QList<int>{15, 30, 38}));

    // At the end nothing more is asked for.
    w.bar()->setValue(w.bar()->maximum() - 1);
    w.bar()->setValue(w.bar()->maximum());
    // Checked straight after the scroll, as in the loop above, where the indicator was already up
    // at this point.
    QVERIFY(!indicator());
}

void TestHomeScreen::newOrderStartsTheListAgain()
{
    H h;
    AppState &state = loadBackend(h, 40);
    Window w(state, 1300);
    settle();
    WideHome *page = w.wide();
    QTRY_VERIFY(w.bar()->maximum() > 0);
    w.bar()->setValue(w.bar()->maximum());
    // The list must have grown past its first page, or falling back to 15 below would prove
    // nothing.
    QTRY_COMPARE(page->firstGrid()->count() + page->secondGrid()->count(), 30);

    // The order switch: "Most read".
    SortToggle *toggle = page->sortToggle();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(1).center().toPoint());
    QVERIFY(state.mostRead());
    settle();
    QVERIFY(toggle->mostRead());
    QCOMPARE(page->firstGrid()->count() + page->secondGrid()->count(), 15);
    QCOMPARE(home::feedKey(state), QStringLiteral("en|top|true"));
    // Most viewed first.
    QCOMPARE(page->firstGrid()->articleAt(0).id(), QStringLiteral("a02"));
}

void TestHomeScreen::shortListHasNoSecondGridButKeepsTheAd()
{
    H h;
    // Two of the seven are featured, so the first grid holds the other five and the second grid
    // has nothing to show.
    AppState &state = loadBackend(h, 7); // 5 below the hero
    Window wide(state, 1300);
    Window narrow(state, 500);
    settle();
    QCOMPARE(wide.wide()->firstGrid()->count(), 5);
    QVERIFY(!wide.wide()->showsSecondGrid());
    QVERIFY(wide.wide()->adSlot()->isPlaced());
    QCOMPARE(wide.wide()->adSlot()->slot(), 1);
    // Four picks and one other: the advertisement stands between them.
    QCOMPARE(narrow.narrow()->picksGrid()->count(), 4);
    QCOMPARE(narrow.narrow()->othersGrid()->count(), 1);
    QVERIFY(narrow.narrow()->adSlot()->isPlaced());
    QCOMPARE(narrow.narrow()->adSlot()->slot(), 0);

    // A category of no stories: the empty notice in the narrow page; the wide advertisement stays.
    state.selectCategory(NewsCategory::video);
    settle();
    QCOMPARE(wide.wide()->firstGrid()->count(), 0);
    QVERIFY(wide.wide()->adSlot()->isPlaced());
    QVERIFY(narrow.narrow()->emptyState());
    QCOMPARE(narrow.narrow()->emptyState()->spec().title, QStringLiteral("No stories in this channel yet."));
    QVERIFY(!narrow.narrow()->adSlot()->isPlaced());

    // Of seven stories a00 and a05 are tech. Two are fewer than the four picks, so nothing follows
    // the picks and the narrow page has no place between them for the advertisement.
    state.selectCategory(NewsCategory::tech);
    settle();
    QVERIFY(!narrow.narrow()->emptyState());
    QVERIFY(!narrow.narrow()->adSlot()->isPlaced()); // picks only, none left over
}

// ---- Refreshing in place ----

void TestHomeScreen::refreshKeepsWidgetsAndScroll()
{
    H h;
    AppState &state = loadBackend(h, 40);
    Window w(state, 1300);
    settle();
    WideHome *page = w.wide();
    // The bar's range must reach past 900, or the value set next would be clamped and the
    // comparison after the refresh would be with the wrong number.
    QTRY_VERIFY(w.bar()->maximum() > 1200);
    w.bar()->setValue(900);
    // These pointers are kept to compare identity after the refresh. A rebuilt widget could show
    // the same story and still lose scroll position, hover or a press under way.
    HeroStoryCard *lead = page->hero()->leadCard();
    StoryFeedView *grid = page->firstGrid();
    StoryShelf *shelf = page->highlights()->shelf(0);
    QVERIFY(shelf);
    StoryCard *shelfCard = shelf->cards().first();
    const int refreshes = w.home->refreshCount();

    // A burst of notifications is one refresh.
    for (int i = 0; i < 5; ++i)
        emit state.changed();
    // A sixth notification, this one from a real change of state. All six are sent before control
    // returns to the event loop, and the refresh runs there once for them together.
    state.setNotifications(false);
    settle();
    QCOMPARE(w.home->refreshCount(), refreshes + 1);
    QCOMPARE(w.home->currentLayout(), page);
    QCOMPARE(page->hero()->leadCard(), lead);
    QCOMPARE(page->firstGrid(), grid);
    QCOMPARE(page->highlights()->shelf(0), shelf);
    QCOMPARE(shelf->cards().first(), shelfCard);
    QCOMPARE(w.bar()->value(), 900);

    // The same in the narrow page.
    Window n(state, 500);
    settle();
    QTRY_VERIFY(n.bar()->maximum() > 1200);
    n.bar()->setValue(800);
    HeroCarousel *carousel = n.narrow()->carousel();
    StoryFeedView *picks = n.narrow()->picksGrid();
    emit state.changed();
    settle();
    QCOMPARE(n.narrow()->carousel(), carousel);
    QCOMPARE(n.narrow()->picksGrid(), picks);
    QCOMPARE(n.bar()->value(), 800);
}

// A row of the channel highlights wider than its room: a drag moves it (and is not a tap), a sideways
// wheel turn moves it, an upright one goes on to the page; the row never moves past its ends.
void TestHomeScreen::shelfScrollsSidewaysByDragAndWheel()
{
    H h;
    AppState &state = loadBackend(h, 20);
    const QList<NewsArticle> articles = state.repository().articles().mid(0, 5);
    QWidget page;
    page.resize(300, 300);
    auto *shelf = new StoryShelf(220, 250, 10, &page);
    shelf->setGeometry(0, 0, 300, 250);
    shelf->setArticles(articles);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(shelf->cards().size(), 5);
    // Five cards of 220 with gaps of 10 make a row of 5 * 230 - 10 = 1140. With 300 in view, 840
    // is the furthest it can move.
    QCOMPARE(shelf->maximumOffset(), 5 * 230 - 10 - 300);
    QStringList opened;
    connect(shelf, &StoryShelf::activated, this, [&opened](const NewsArticle &a) { opened.append(a.id()); });

    // Positions on the page, which stays put while the row under the pointer moves.
    auto send = [&page](QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // The card moves under the pointer during the drag, so its local position is worked out
        // afresh for each event. A fixed local position would travel with the card and the drag
        // would measure wrongly.
        const QPointF global = page.mapToGlobal(at);
        QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    StoryCard *card = shelf->cards().first();
    const QPointF start(150, 120);
    send(card, QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(card, QEvent::MouseMove, start - QPointF(40, 0), Qt::LeftButton);
    send(card, QEvent::MouseMove, start - QPointF(120, 0), Qt::LeftButton);
    send(card, QEvent::MouseButtonRelease, start - QPointF(120, 0), Qt::NoButton);
    // The full 120 from the press counts, not just the part after the first move; whatever
    // distance it takes to recognise a drag is not lost.
    QCOMPARE(shelf->offset(), 120);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(card->mapTo(&page, QPoint(0, 0)).x(), -120);

    // A tap without a drag opens the story.
    QTest::mouseClick(shelf->cards().at(1), Qt::LeftButton, {}, QPoint(60, 100));
    QCOMPARE(opened, QStringList{articles.at(1).id()});

    auto wheel = [&](QPoint angle) {
        QWheelEvent event(QPointF(150, 120), shelf->mapToGlobal(QPointF(150, 120)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(shelf, &event);
        // An event that is not accepted is one the widget leaves to its parent, so the returned
        // value tells whether the shelf used the turn.
        return event.isAccepted();
    };
    QVERIFY(wheel(QPoint(-120, 0)));
    // One notch of 120 angle units moves the row by 60, from 120 to 180. A negative sideways angle
    // moves it forward.
    QCOMPARE(shelf->offset(), 180);
    QVERIFY2(!wheel(QPoint(0, -120)), "an upright turn must go on to the page");
    QCOMPARE(shelf->offset(), 180);

    // A value out of range is clamped, not refused: 10000 becomes 840 and -5 becomes 0.
    shelf->setOffset(10000);
    QCOMPARE(shelf->offset(), shelf->maximumOffset());
    shelf->setOffset(-5);
    QCOMPARE(shelf->offset(), 0);
    // Wider than the row: nothing to move.
    shelf->setOffset(200);
    // The row of 1140 now fits into 2000, so the furthest offset is 0 and the earlier 200 has to
    // be taken back by the resize itself, without another setOffset().
    shelf->resize(2000, 250);
    QCOMPARE(shelf->offset(), 0);
    // With nothing to move, even a sideways turn is left to the page.
    QVERIFY(!wheel(QPoint(-120, 0)));
}

// ---- Taps and actions ----

void TestHomeScreen::tapOpensThroughOpenStory_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("what");
    QTest::newRow("wide grid") << 1300 << "grid";
    QTest::newRow("wide hero") << 1300 << "hero";
    QTest::newRow("wide side card") << 1300 << "side";
    QTest::newRow("wide highlights") << 1300 << "shelf";
    QTest::newRow("narrow grid") << 500 << "grid";
    QTest::newRow("narrow carousel") << 500 << "hero";
    QTest::newRow("narrow breaking strip") << 500 << "breaking";
}

void TestHomeScreen::tapOpensThroughOpenStory()
{
    QFETCH(int, width);
    QFETCH(QString, what);
    H h;
    AppState &state = loadBackend(h, 20);
    // The window is 2400 high so that the cards further down lie in view and can be clicked
    // without scrolling.
    Window w(state, width, quickTiming(), 2400);
    settle();
    QTest::qWait(50);

    QString expected;
    if (what == u"grid") {
        StoryFeedView *grid = w.wide() ? w.wide()->firstGrid() : w.narrow()->picksGrid();
        expected = grid->articleAt(1).id();
        // The click goes to the view itself at the place of its second item; the other cases click
        // a card widget.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->itemRect(1).center().toPoint());
    } else if (what == u"hero") {
        HeroStoryCard *card = w.wide() ? w.wide()->hero()->leadCard() : w.narrow()->carousel()->pages().first();
        expected = card->article().id();
        QTest::mouseClick(card, Qt::LeftButton, {}, centreOf(card));
    } else if (what == u"side") {
        ArticleCard *card = w.wide()->hero()->secondaryCards().first();
        expected = card->article().id();
        QTest::mouseClick(card, Qt::LeftButton, {}, centreOf(card));
    } else if (what == u"shelf") {
        StoryCard *card = w.wide()->highlights()->shelf(0)->cards().first();
        expected = card->article().id();
        QTest::mouseClick(card, Qt::LeftButton, {}, centreOf(card));
    } else {
        QVERIFY(w.narrow()->showsBreakingStrip());
        BreakingStrip *strip = w.narrow()->breakingStrip();
        expected = strip->story()->id();
        // a03 is the one breaking story the backend gives, so this also confirms that the strip
        // chose by that mark and not by position.
        QCOMPARE(expected, QStringLiteral("a03"));
        QTest::mouseClick(strip, Qt::LeftButton, {}, centreOf(strip));
    }

    if (width >= 760) {
        // The shell's reader tab.
        QCOMPARE(state.activeArticleId().value_or(QString()), expected);
    } else {
        // A page of its own over the shell.
        QCOMPARE(state.activeArticleId(), std::nullopt);
        // The stack was empty before the tap, so a depth of 1 means the story was opened exactly
        // once.
        QCOMPARE(w.stack->depth(), 1);
    }
}

void TestHomeScreen::headerActions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("pages");
    // An empty notice means that none may appear. Section 0 with 0 pages means the button leaves
    // the reader on the home screen; search changes the section, and the leaderboard opens a page
    // on the stack instead.
    QTest::newRow("wide edition note") << 1300 << "refresh" << "Showing stories available in this edition" << 0 << 0;
    QTest::newRow("narrow bell") << 500 << "bell" << "Breaking news alerts are on" << 0 << 0;
    QTest::newRow("narrow search") << 500 << "search" << "" << 2 << 0;
    QTest::newRow("narrow leaderboard") << 500 << "leaderboard" << "" << 0 << 1;
}

void TestHomeScreen::headerActions()
{
    QFETCH(int, width);
    QFETCH(QString, button);
    QFETCH(QString, notice);
    QFETCH(int, section);
    QFETCH(int, pages);
    H h;
    AppState &state = loadDemo(h);
    state.setNotifications(false); // the bell's notice does not depend on the switch
    // Start-up has fetched the feed by now. Clearing the record here makes the count at the end
    // show just what the window and the tap caused.
    h.backend.clearRequests();
    Window w(state, width);
    settle();

    SoftIconButton *target = nullptr;
    if (button == u"refresh")
        target = w.wide()->refreshButton();
    else if (button == u"bell")
        target = w.narrow()->header()->bellButton();
    else if (button == u"search")
        target = w.narrow()->header()->searchButton();
    else
        target = w.narrow()->header()->leaderboardButton();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, centreOf(target));
    settle();

    QCOMPARE(w.host->isNoticeShown(), !notice.isEmpty());
    if (!notice.isEmpty())
        QCOMPARE(w.host->noticeText(), notice);
    QCOMPARE(state.section(), section);
    QCOMPARE(w.stack->depth(), pages);
    if (pages > 0)
        QVERIFY(qobject_cast<LeaderboardScreen *>(w.stack->top()));
    // Nothing is loaded again.
    QVERIFY(!state.refreshing());
    QCOMPARE(h.backend.requests("GET", "/api/v1/feed").size(), 0);
}

void TestHomeScreen::breakingStripAndOfflinePill()
{
    H h;
    AppState &state = loadBackend(h, 20);
    Window w(state, 500);
    settle();
    MobileHome *page = w.narrow();
    // Notifications are on by default, so the dot is there before anything is switched.
    QVERIFY(page->header()->bellButton()->showsDot());
    QVERIFY(!page->offlinePill());
    QVERIFY(page->showsBreakingStrip());

    state.setOfflineMode(true);
    state.setNotifications(false);
    settle();
    QVERIFY(page->offlinePill());
    QCOMPARE(page->offlinePill()->spec().label, QStringLiteral("Offline"));
    QVERIFY(!page->header()->bellButton()->showsDot());

    // A category whose feed holds no breaking story has no strip.
    state.selectCategory(NewsCategory::business);
    settle();
    QVERIFY(!page->showsBreakingStrip());
}

// ---- Picks ----

void TestHomeScreen::picksFollowReadingHabits_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("bookmarks");
    QTest::addColumn<bool>("backendPersonalised");
    QTest::addColumn<QStringList>("picks");
    // The list below the hero: a02 business, a03 sports, a04 culture, a05 tech, a06 world, a07 business,
    // a08 sports ... (views fall by one per story, an hour older each).
    const QStringList feedOrder{"a02", "a03", "a04", "a05"};
    QTest::newRow("signed out") << false << QStringList{"a08"} << false << feedOrder;
    // By the rule tested in personalScore(), with sports counted once: a03 has 1000 + 997 - 8 =
    // 1989, a08 1974, a13 1959. Without that bonus a02 has 998 - 6 = 992 and beats a04 with 986,
    // so it takes the fourth place.
    QTest::newRow("sports bookmarked") << true << QStringList{"a08"} << false
                                       << QStringList{"a03", "a08", "a13", "a02"};
    // The bookmarked id matches no story, so it gives no category any weight and the order of the
    // feed stays.
    QTest::newRow("nothing of this repository") << true << QStringList{"gone"} << false << feedOrder;
    QTest::newRow("backend feed already personal") << true << QStringList{"a08"} << true << feedOrder;
}

void TestHomeScreen::picksFollowReadingHabits()
{
    QFETCH(bool, signedIn);
    QFETCH(QStringList, bookmarks);
    QFETCH(bool, backendPersonalised);
    QFETCH(QStringList, picks);
    H h;
    // Written here because the account helpers take the place of loadDemo() in this test.
    h.writeIni("[General]\nsettings.language=en\n");
    const QJsonArray items = backendArticles(20);
    h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
    // Both feeds carry the same stories in the same order, so the one difference is that the
    // backend calls its list personal. The bookmark must then not reorder it a second time.
    if (backendPersonalised) {
        h.backend.route("GET", "/api/v1/recommendation/preferences",
                        FakeReply::envelope(0, QJsonObject{{"personalizationEnabled", true},
                                                           {"adPersonalizationEnabled", false}}));
        h.backend.route("GET", "/api/v1/feed/personalized",
                        FakeReply::envelope(0, QJsonObject{{"items", items}, {"personalized", true}}));
    }
    // Set up before the state is loaded, like the feed routes, so that library calls made while
    // signing in find an answer.
    account::acceptLibraryCalls(h.backend);
    AppState &state = signedIn ? account::loadSignedIn(h, QStringLiteral("tok-1"),
                                                       account::session(QStringLiteral("tok-1"),
                                                                        QStringLiteral("ann@example.com"),
                                                                        account::library(bookmarks)))
                               : account::loadSignedOut(h);
    // Checks the set-up of the row: if the sign-in or the personal feed had not taken effect, the
    // feed order could appear for the wrong reason.
    QCOMPARE(state.profile().has_value(), signedIn);
    QCOMPARE(state.feedPersonalized(), backendPersonalised);

    Window w(state, 500);
    settle();
    QCOMPARE(shownIds(w.narrow()->picksGrid()), picks);
    // The others keep feed order without the picks.
    const QStringList others = shownIds(w.narrow()->othersGrid());
    for (const QString &id : picks)
        QVERIFY(!others.contains(id));
    // Picks and others share the first page of 15, so four picks leave eleven.
    QCOMPARE(others.size(), 15 - 4);
}

void TestHomeScreen::personalScore_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("views");
    QTest::addColumn<qint64>("ageMinutes");
    QTest::addColumn<qint64>("score");
    // The rows agree with count * 1000 + views - 2 per whole hour of age. Thirty minutes are no
    // whole hour and cost nothing, so the views remain as they are.
    QTest::newRow("fresh, uncounted") << 0 << 500 << qint64(30) << qint64(500);
    QTest::newRow("one read") << 1 << 500 << qint64(30) << qint64(1500);
    // Whole hours only: 10 h 59 min costs 20 points.
    QTest::newRow("ten hours old") << 2 << 500 << qint64(659) << qint64(2480);
    // An age of -150 minutes is cut towards zero to -2 hours, not rounded down to -3. It then adds
    // 4 points to the 100 views instead of taking any away.
    QTest::newRow("in the future") << 0 << 100 << qint64(-150) << qint64(104);
}

void TestHomeScreen::personalScore()
{
    QFETCH(int, count);
    QFETCH(int, views);
    QFETCH(qint64, ageMinutes);
    QFETCH(qint64, score);
    NewsArticle::Fields fields;
    fields.id = QStringLiteral("x");
    fields.views = views;
    // A negative age turns into a positive shift: -150 minutes puts the story 9000 seconds after
    // H::kNow.
    fields.publishedAt = H::kNow.addSecs(-ageMinutes * 60);
    fields.texts = {{QStringLiteral("en"), ArticleText{}}};
    QCOMPARE(home::personalScore(NewsArticle(fields), count, H::kNow), score);
}

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
