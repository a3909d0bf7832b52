// The channels screen: which channel it shows for the stored choice, the strips and what their taps ask
// of the state, the grid by window width, the growing grid, the empty state and the advertisement, the
// narrow header and its order sheet, the advertisement refresh when it first shows, the scroll position
// across a rebuild, and screenshots for people to look at.

#include "features/channels/channels_controls.h"
#include "features/channels/channels_model.h"
#include "features/channels/channels_screen.h"
#include "features/home/home_slots.h"

#include "core/widgets/ad_card.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/infinite_feed.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/story_feed_view.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/theme_controller.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using H = AppStateHarness;
using uitest::click;

namespace {

// `count` backend articles of `category` ("<prefix>00", "<prefix>01", ...), one hour apart, newest first,
// views rising with age so that the most-read order is the reverse; every third one in `subcategory`.
QJsonArray articlesOf(const QString &category, int count, const QString &prefix,
                      const QString &subcategory = QString())
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        // The number is padded to two digits. For i = 0 it gives "w00", one hour old with 100
        // views; for i = 39 "w39", forty hours old with 139 views. So the latest order starts at
        // w00 and the most-read order at the highest number.
        QJsonObject item = H::article(prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), category,
                                      H::kNow.addSecs(-3600 * (i + 1)), 100 + i);
        // Takes i = 0, 3, 6 and so on: 3 of 9 articles, 2 of 5, 14 of 40. The tests' expected
        // counts for subchannels rest on this.
        if (!subcategory.isEmpty() && i % 3 == 0)
            item.insert(QStringLiteral("subcategory"), subcategory);
        items.append(item);
    }
    return items;
}

QJsonArray joined(QList<QJsonArray> parts)
{
    // Copied value by value, because appending a whole array would nest it as one element. The
    // parts keep their order.
    QJsonArray all;
    for (const QJsonArray &part : parts)
        for (const QJsonValue &value : part)
            all.append(value);
    return all;
}

// Children are channels of the same form. Without them the key is still there, holding an empty
// array.
QJsonObject channel(const QString &slug, const QString &name, QJsonArray children = {})
{
    return QJsonObject{{"slug", slug}, {"name", name}, {"children", children}};
}

// World with two subchannels, business with one, tech with none.
QJsonArray channelTree()
{
    return QJsonArray{channel("world", "World", {channel("asia", "Asia"), channel("europe", "Europe")}),
                      channel("business", "Business", {channel("markets", "Markets")}),
                      channel("tech", "Tech")};
}

// Routes and settings must be in place before load(), which starts the requests. drain() then
// waits for these to end, so a test begins with its stories loaded and with no start-up answer
// still to come.
AppState &loadWith(H &h, const QJsonArray &items, bool withChannels = true)
{
    h.backend.route("GET", "/api/v1/feed", H::feedReply(items));
    if (withChannels)
        h.backend.route("GET", "/api/v1/channels", H::channelsReply(channelTree()));
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    // qFatal, because QVERIFY returns without a value and cannot be used in a function that
    // returns a reference.
    if (!h.drain())
        qFatal("start-up did not end");
    return state;
}

// A window as the shell gives one: the screen filling it, the page stack and the overlay host.
struct Window : uitest::ShellWindow {
    // Owned by `frame` as its child widget. A test that deletes the screen and makes another has
    // to put the new one here.
    ChannelsScreen *screen = nullptr;

    // The frame is sized before the screen is made, so the screen starts at the width under test
    // instead of switching over to it. A window that does not appear ends the program, as a failed
    // check in a constructor would not stop the calling test.
    Window(AppState &state, int width, int height = 900)
        : ShellWindow(state)
    {
        frame.resize(width, height);
        screen = new ChannelsScreen(state, &frame);
        row->addWidget(screen);
        addOverlays();
        frame.show();
        if (!QTest::qWaitForWindowExposed(&frame))
            qFatal("window not shown");
    }

    // Looked up anew at each call, so it follows `screen` when that is replaced.
    QScrollBar *bar() const { return screen->scrollArea()->verticalScrollBar(); }
};

// The screen follows the state a little later and not inside the setter, so tests call this
// between a change and a look at the widgets.
void settle()
{
    uitest::settle(4);
}

// Reads the grid itself, so it gives the pages grown so far; channelList() on the screen is the
// whole list.
QStringList shownIds(const StoryFeedView *view)
{
    QStringList list;
    for (int i = 0; i < view->count(); ++i)
        list.append(view->articleAt(i).id());
    return list;
}

QStringList chipLabels(const ChipStrip *strip)
{
    QStringList labels;
    for (int i = 0; i < strip->count(); ++i)
        labels.append(strip->chip(i).label);
    return labels;
}

// Counts since the harness started or since the last clearRequests(). The cast lets QCOMPARE set
// it against a plain int.
int adRequests(const H &h)
{
    return int(h.backend.requests("GET", "/api/v1/ads").size());
}

} // namespace

// Tests work on both ends of one loop: the state is changed and the screen read after settle(), or
// a control is tapped and the state read at once. Widgets are reached through the screen's
// accessors, and the harness backend answers the requests and keeps them for counting. Each test
// builds its own harness and window, so no choice of channel or order carries over.
class TestChannelsScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void shownChannel_data();
    void shownChannel();

    void chipTapsGoThroughTheState_data();
    void chipTapsGoThroughTheState();
    void sortPillSetsTheOrderEvenWhenChosen();
    void narrowHeaderAndOrderSheet_data();
    void narrowHeaderAndOrderSheet();
    void stripScrollsSidewaysWithoutGrowingTheGrid();

    void gridByWindowWidth_data();
    void gridByWindowWidth();
    void followsTheWindowBetweenCompactAndWide();
    void listLengthDecidesEmptyStateAndAd_data();
    void listLengthDecidesEmptyStateAndAd();
    void adTapShowsTheCurrentAdvertisement();
    void gridGrowsAndStartsAgain();
    void tapOnACardOpensTheStory_data();
    void tapOnACardOpensTheStory();

    void refreshesInPlaceCoalesced();
    void adsRefreshedOnceWhenFirstShown();
    void scrollPositionSurvivesRebuild();

    void screenshots_data();
    void screenshots();

private:
    // Made once in initTestCase and kept here, so that it is there for the screens of the tests
    // that follow.
    std::unique_ptr<ImageLoader> m_loader;
};

void TestChannelsScreen::initTestCase()
{
    m_loader = uitest::prepareScreenTests();
}

// ---- What is shown ----

void TestChannelsScreen::shownChannel_data()
{
    QTest::addColumn<QString>("stored");        // category selected before the screen opens
    QTest::addColumn<QString>("storedSlug");    // subchannel selected after it ("" none)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownSlug");     // "" none
    QTest::addColumn<QStringList>("subchannelChips");
    QTest::addColumn<int>("chosenChip");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("count");

    // "All" takes chip 0, so subchannels start at 1: "asia" is chip 1 and "europe" chip 2.
    const QStringList worldChips{"All", "Asia", "Europe"};
    // Nine is the number of world stories. The travel row below expects the same nine although two
    // travel stories exist, which shows that the list belongs to the category shown and not to the
    // one stored.
    QTest::newRow("top shows world") << "top" << "" << "world" << "" << worldChips << 0 << "World" << 9;
    QTest::newRow("travel shows world") << "travel" << "" << "world" << "" << worldChips << 0 << "World" << 9;
    // Of w00 to w08 the ones in asia are w00, w03 and w06, hence 3.
    QTest::newRow("world subchannel") << "world" << "asia" << "world" << "asia" << worldChips << 1
                                      << "World · Asia" << 3;
    // The slug exists, but under business. With world shown it counts as no subchannel: "All" is
    // chosen and all nine stories are listed.
    QTest::newRow("other category's slug ignored")
        << "world" << "markets" << "world" << "" << worldChips << 0 << "World" << 9;
    QTest::newRow("unknown slug ignored") << "world" << "nowhere" << "world" << "" << worldChips << 0 << "World" << 9;
    QTest::newRow("business subchannel") << "business" << "markets" << "business" << "markets"
                                         << QStringList{"All", "Markets"} << 1 << "Business · Markets" << 2;
    // The -1 is not compared with anything; without subchannels the strip is not shown and its
    // checks are skipped.
    QTest::newRow("no subchannels") << "tech" << "" << "tech" << "" << QStringList{} << -1 << "Technology" << 4;
}

// Stored and shown choice are checked apart. The screen may put world in place of a category, or
// drop a slug that does not fit, but it must leave the stored category as it was.
void TestChannelsScreen::shownChannel()
{
    QFETCH(QString, stored);
    QFETCH(QString, storedSlug);
    QFETCH(QString, shown);
    QFETCH(QString, shownSlug);
    QFETCH(QStringList, subchannelChips);
    QFETCH(int, chosenChip);
    QFETCH(QString, heading);
    QFETCH(int, count);

    H h;
    AppState &state = loadWith(h, joined({articlesOf("world", 9, "w", "asia"), articlesOf("business", 5, "b", "markets"),
                                          articlesOf("tech", 4, "t"), articlesOf("travel", 2, "v")}));
    // The category comes first, because choosing a category clears the subchannel.
    state.selectCategory(NewsCategory::fromName(stored));
    if (!storedSlug.isEmpty())
        state.selectSubcategory(storedSlug);
    Window w(state, 1000);
    settle();
    ChannelsScreen *s = w.screen;

    QCOMPARE(s->shownCategory().name(), shown);
    QCOMPARE(s->shownSubchannel() ? s->shownSubchannel()->slug : QString(), shownSlug);
    // The screen's choice of world does not change what is stored.
    QCOMPARE(state.selectedCategory().name(), stored);

    // The position is looked up in the model's own list, so the test does not repeat the order of
    // the chips.
    const int chip = int(channels::stripCategories().indexOf(NewsCategory::fromName(shown)));
    QCOMPARE(s->categoryStrip()->count(), 12);
    QCOMPARE(s->categoryStrip()->selected(), chip);

    QCOMPARE(s->showsSubchannels(), !subchannelChips.isEmpty());
    if (!subchannelChips.isEmpty()) {
        QCOMPARE(chipLabels(s->subchannelStrip()), subchannelChips);
        QCOMPARE(s->subchannelStrip()->selected(), chosenChip);
    }

    QCOMPARE(s->heading()->title(), heading);
    QCOMPARE(s->heading()->countText(), QString::number(count));
    QCOMPARE(s->channelList().size(), count);
    QCOMPARE(s->subline()->text(), QStringLiteral("%1 stories · English").arg(count));
    // The number alone could be right with the wrong stories in the list, so every listed story is
    // checked against the filter.
    for (const NewsArticle &article : s->channelList()) {
        QCOMPARE(article.category().name(), shown);
        if (!shownSlug.isEmpty())
            QCOMPARE(article.subcategory(), shownSlug);
    }
    // The longest list here has 9 stories, less than one page of 15, so the grid holds the whole
    // list without growing.
    QCOMPARE(shownIds(s->grid()).size(), count);
}

// ---- Taps ----

void TestChannelsScreen::chipTapsGoThroughTheState_data()
{
    QTest::addColumn<QString>("strip"); // "category" or "subchannel"
    QTest::addColumn<int>("chip");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("slug"); // "" none

    // Every row starts from world with "asia" chosen, so an empty slug in the last column means
    // that the tap cleared it.
    QTest::newRow("category chip") << "category" << 3 << "tech" << "";
    // World is the chosen category already; tapping it again still clears "asia".
    QTest::newRow("category chip clears the subchannel") << "category" << 0 << "world" << "";
    QTest::newRow("subchannel chip") << "subchannel" << 2 << "world" << "europe";
    QTest::newRow("all chip") << "subchannel" << 0 << "world" << "";
}

// A tap writes to the state and the screen then redraws from the state. Checking the two
// separately shows that the strip does not merely change its own look.
void TestChannelsScreen::chipTapsGoThroughTheState()
{
    QFETCH(QString, strip);
    QFETCH(int, chip);
    QFETCH(QString, category);
    QFETCH(QString, slug);

    H h;
    AppState &state = loadWith(h, joined({articlesOf("world", 9, "w", "asia"), articlesOf("tech", 4, "t")}));
    state.selectCategory(NewsCategory::world);
    state.selectSubcategory(QStringLiteral("asia"));
    Window w(state, 1000);
    settle();

    ChipStrip *target = strip == QLatin1String("category") ? w.screen->categoryStrip() : w.screen->subchannelStrip();
    QVERIFY(target->isVisible());
    // The state is compared straight after the click with no settle(), so the tap has to reach it
    // synchronously; the widgets are allowed to follow later.
    click(target, target->chipRect(chip).center());
    QCOMPARE(state.selectedCategory().name(), category);
    QCOMPARE(state.selectedSubcategory().value_or(QString()), slug);

    // The screen follows the state.
    settle();
    QCOMPARE(w.screen->shownCategory().name(), category);
    QCOMPARE(w.screen->shownSubchannel() ? w.screen->shownSubchannel()->slug : QString(), slug);
}

// Of the six stories w05 has the most views, 105 against 100 for w00, so the head of the list
// tells which order is in force.
void TestChannelsScreen::sortPillSetsTheOrderEvenWhenChosen()
{
    H h;
    AppState &state = loadWith(h, articlesOf("world", 6, "w"));
    // Wide enough for the header with the sort pill, which takes the place of the search button
    // and of the order button by the heading.
    Window w(state, 1300);
    settle();
    SortPill *pill = w.screen->sortPill();
    QVERIFY(pill);
    QVERIFY(!w.screen->searchButton());
    QCOMPARE(pill->label(0), QStringLiteral("Latest"));
    QCOMPARE(pill->label(1), QStringLiteral("Most read"));
    QVERIFY(!w.screen->showsOrderButton());
    // The advertisements the screen asks for when first shown notify too; they are in before counting.
    QVERIFY(h.drain());
    settle();

    // Counts notifications from here on, which is why the screen's own requests had to end first.
    QSignalSpy changes(&state, &AppState::changed);
    click(pill, pill->segmentRect(1).center());
    QVERIFY(state.mostRead());
    QCOMPARE(changes.size(), 1);
    settle();
    QVERIFY(pill->mostRead());
    // The most-read list, most read first.
    QCOMPARE(w.screen->channelList().first().id(), QStringLiteral("w05"));

    // A tap on the segment that is already chosen still goes to the state and notifies: the count
    // rises to 2 while the order stays most read.
    click(pill, pill->segmentRect(1).center());
    QVERIFY(state.mostRead());
    QCOMPARE(changes.size(), 2);

    click(pill, pill->segmentRect(0).center());
    QVERIFY(!state.mostRead());
    settle();
    QVERIFY(!pill->mostRead());
    QCOMPARE(w.screen->channelList().first().id(), QStringLiteral("w00"));
}

void TestChannelsScreen::narrowHeaderAndOrderSheet_data()
{
    // Both openers lead to the same sheet. The last row taps the order already in force: the sheet
    // must close all the same and the order stay.
    QTest::addColumn<QString>("opener"); // which control opens the sheet
    QTest::addColumn<bool>("startMostRead");
    QTest::addColumn<QString>("row");    // the row tapped
    QTest::addColumn<bool>("endMostRead");
    QTest::newRow("tune button, choose most read") << "tune" << false << "orderPopular" << true;
    QTest::newRow("heading button, choose latest") << "heading" << true << "orderLatest" << false;
    QTest::newRow("heading button, chosen again") << "heading" << false << "orderLatest" << false;
}

// Below the width limit the pill is replaced by two header buttons and an order button at the
// heading. The test opens the sheet by one of them, picks a row and follows the choice into the
// state and back to the button's text.
void TestChannelsScreen::narrowHeaderAndOrderSheet()
{
    QFETCH(QString, opener);
    QFETCH(bool, startMostRead);
    QFETCH(QString, row);
    QFETCH(bool, endMostRead);

    H h;
    AppState &state = loadWith(h, articlesOf("world", 6, "w"));
    // Set before the window is made, so the screen and the marks in the sheet start from this
    // order.
    state.setMostRead(startMostRead);
    Window w(state, 390, 844);
    settle();
    ChannelsScreen *s = w.screen;
    QVERIFY(s->isNarrow());
    QVERIFY(!s->sortPill());
    QVERIFY(s->searchButton() && s->orderSheetButton());
    QCOMPARE(s->subline()->text(), QStringLiteral("English · Showing stories available in this edition"));
    QVERIFY(s->showsOrderButton());
    QCOMPARE(s->orderButton()->text(), startMostRead ? QStringLiteral("Most read") : QStringLiteral("Latest"));

    // The cast gives both branches one pointer type; the two buttons are of different classes and
    // the conditional operator would not settle on their common base by itself.
    click(opener == QLatin1String("tune") ? static_cast<QWidget *>(s->orderSheetButton()) : s->orderButton());
    QTRY_VERIFY(w.host->top());
    OverlayEntry *sheet = w.host->top();
    QCOMPARE(sheet->kind(), OverlayEntry::Sheet);
    // Found by object name, so the test does not depend on the texts of the rows or on their
    // order.
    auto *latest = sheet->content()->findChild<TappableWidget *>(QStringLiteral("orderLatest"));
    auto *popular = sheet->content()->findChild<TappableWidget *>(QStringLiteral("orderPopular"));
    QVERIFY(latest && popular);
    QCOMPARE(latest->property("chosen").toBool(), !startMostRead);
    QCOMPARE(popular->property("chosen").toBool(), startMostRead);

    // The spy must be connected before the tap, as the sheet reports its closing during the click.
    // One signal is expected even when the choice changes nothing.
    QSignalSpy closed(sheet, &OverlayEntry::closed);
    click(row == QLatin1String("orderLatest") ? latest : popular);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(state.mostRead(), endMostRead);
    settle();
    QCOMPARE(s->orderButton()->text(), endMostRead ? QStringLiteral("Most read") : QStringLiteral("Latest"));

    // The magnifier goes to the search section.
    state.setSection(1);
    // Section 1 was set just before, so that arriving at 2 is a real change made by this click.
    click(s->searchButton());
    QCOMPARE(state.section(), 2);
}

// The strip lies inside a page that scrolls upright and loads more stories near its end. Each turn
// of the wheel must therefore go to one of the two, and moving the strip must not look like
// scrolling the page.
void TestChannelsScreen::stripScrollsSidewaysWithoutGrowingTheGrid()
{
    H h;
    AppState &state = loadWith(h, articlesOf("world", 20, "w"));
    // Stored explicitly, because the check after the drag compares the stored category with world.
    state.selectCategory(NewsCategory::world);
    Window w(state, 390, 844);
    settle();
    ChipStrip *strip = w.screen->categoryStrip();
    // A precondition: if the chips fitted into the strip there would be nothing to scroll and the
    // checks below would mean nothing.
    QVERIFY(strip->contentWidth() > strip->width());

    // Sideways turns (and Shift with an upright wheel) are the strip's and stay with it; upright turns
    // are left to the page (not accepted, so they travel on to the scroll view).
    const QPointF at = strip->chipRect(1).center();
    // Returns whether the strip accepted the event. The point stays the same while the chips move
    // beneath it, which does not matter to a wheel turn.
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        const bool taken = uitest::sendWheel(strip, at, delta, modifiers);
        settle();
        return taken;
    };
    // A negative sideways delta moves towards the later chips, so the offset grows. The upright
    // turn of +120 with Shift goes back the other way.
    QVERIFY(wheel(QPoint(-240, 0), Qt::NoModifier));
    const qreal moved = strip->scrollOffset();
    QVERIFY(moved > 0);
    QVERIFY(wheel(QPoint(0, 120), Qt::ShiftModifier));
    QVERIFY(strip->scrollOffset() < moved);
    // Far more than there is left, so the offset must stop at the content's width minus the
    // strip's own.
    QVERIFY(wheel(QPoint(-2400, 0), Qt::NoModifier));
    const qreal end = strip->scrollOffset();
    QCOMPARE(end, strip->contentWidth() - strip->width());
    // Also at the strip's end a sideways turn stays with it.
    QVERIFY(wheel(QPoint(-240, 0), Qt::NoModifier));
    QCOMPARE(strip->scrollOffset(), end);
    // Not accepted, and the offset stays: the event is left for the page.
    QVERIFY(!wheel(QPoint(0, -120), Qt::NoModifier));
    QCOMPARE(strip->scrollOffset(), end);

    // A drag moves the strip and chooses nothing.
    const QPoint from = strip->chipRect(8).center().toPoint();
    // Pressed on a chip, moved 120 to the right in two steps and released. The strip stands at its
    // end, so the pull brings it back to end - 120. The release must not count as a tap on chip 8,
    // and the tolerance allows for the offset being a fraction.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(strip, from + QPoint(60, 0));
    QTest::mouseMove(strip, from + QPoint(120, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, from + QPoint(120, 0));
    QVERIFY(qAbs(strip->scrollOffset() - (end - 120)) < 1);
    QCOMPARE(state.selectedCategory(), NewsCategory(NewsCategory::world));
    settle();
    // Twenty stories exist and one page of 15 is shown. A grid that had taken the sideways
    // movement for reaching the end would be loading the other five.
    QVERIFY(!w.screen->growingFeed()->loadingMore());
    QCOMPARE(w.screen->grid()->count(), 15);
}

// ---- Grid ----

void TestChannelsScreen::gridByWindowWidth_data()
{
    // The rows sit on both sides of the limits: 759 is narrow and 760 is not, with two columns in
    // both but another cell height. 1179 has two columns and 1200 three; where between them the
    // change falls is not pinned down here.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cellHeight");
    QTest::addColumn<bool>("compact");
    QTest::newRow("700") << 700 << true << 2 << 360 << true;
    QTest::newRow("759") << 759 << true << 2 << 360 << true;
    QTest::newRow("760") << 760 << false << 2 << 470 << false;
    QTest::newRow("1000") << 1000 << false << 2 << 470 << false;
    QTest::newRow("1179") << 1179 << false << 2 << 470 << false;
    QTest::newRow("1200") << 1200 << false << 3 << 470 << false;
}

// Checks first the shape that the screen reports and then the rectangles really laid out, so a
// right shape that does not reach the grid is noticed.
void TestChannelsScreen::gridByWindowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, narrow);
    QFETCH(int, columns);
    QFETCH(int, cellHeight);
    QFETCH(bool, compact);

    H h;
    AppState &state = loadWith(h, articlesOf("world", 8, "w"));
    Window w(state, width);
    settle();
    ChannelsScreen *s = w.screen;
    QCOMPARE(s->isNarrow(), narrow);
    QCOMPARE(s->gridShape().columns, columns);
    QCOMPARE(s->gridShape().cellHeight, cellHeight);
    QCOMPARE(s->gridShape().compactCards, compact);
    QCOMPARE(s->sortPill() != nullptr, !narrow);
    QCOMPARE(s->searchButton() != nullptr, narrow);

    // The cells as laid out: `columns` in the first row, 13 apart both ways.
    StoryFeedView *grid = s->grid();
    QCOMPARE(grid->count(), 8);
    const QRectF first = grid->itemRect(0);
    const QRectF second = grid->itemRect(1);
    // The item with the index `columns` is the first of the second row, so it must stand below
    // item 0 at the same left edge.
    const QRectF below = grid->itemRect(columns);
    // Cell rectangles are in fractions, so sizes and gaps are rounded before they are compared
    // with whole pixels.
    QCOMPARE(qRound(first.height()), cellHeight);
    QCOMPARE(qRound(second.left() - first.right()), channels::gridSpacing);
    QCOMPARE(qRound(below.top() - first.bottom()), channels::gridSpacing);
    QCOMPARE(qRound(below.left()), qRound(first.left()));
    QCOMPARE(qRound(grid->itemRect(columns - 1).top()), qRound(first.top()));
    // Division rounding up. Eight stories in 3 columns make (8 + 2) / 3 = 3 rows, so 3 * 470 + 2 *
    // 13 = 1436 high; in 2 narrow columns 4 rows, 4 * 360 + 3 * 13 = 1479. The gaps are one fewer
    // than the rows.
    const int rows = (8 + columns - 1) / columns;
    QCOMPARE(grid->heightForWidth(grid->width()), rows * cellHeight + (rows - 1) * channels::gridSpacing);
}

// One window passes through two columns, three columns and narrow. The grid stays the same widget
// throughout, while the header changes its controls.
void TestChannelsScreen::followsTheWindowBetweenCompactAndWide()
{
    H h;
    AppState &state = loadWith(h, articlesOf("world", 8, "w"));
    Window w(state, 1000);
    settle();
    StoryFeedView *grid = w.screen->grid();
    QCOMPARE(w.screen->gridShape().columns, 2);
    w.frame.resize(1300, 900);
    settle();
    QCOMPARE(w.screen->gridShape().columns, 3);
    // Compares pointers: the grid is reshaped in place, so what the view holds is not lost when
    // the window changes.
    QCOMPARE(w.screen->grid(), grid);
    // Item 2 shares the row of item 0 only with three columns; with two it would begin the next
    // row.
    QCOMPARE(qRound(grid->itemRect(2).top()), qRound(grid->itemRect(0).top()));
    w.frame.resize(600, 900);
    settle();
    QVERIFY(w.screen->isNarrow());
    QVERIFY(w.screen->searchButton());
    QVERIFY(!w.screen->sortPill());
    QCOMPARE(qRound(grid->itemRect(0).height()), channels::narrowCellHeight);
}

void TestChannelsScreen::listLengthDecidesEmptyStateAndAd_data()
{
    // Three and four lie on either side of the advertisement's limit, and twenty is more than one
    // page. Zero alone brings the empty state.
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ad");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("three") << 3 << false;
    QTest::newRow("four") << 4 << true;
    QTest::newRow("twenty") << 20 << true;
}

// Grid, advertisement and empty state all depend on the length of the channel's list, not on the
// feed as a whole.
void TestChannelsScreen::listLengthDecidesEmptyStateAndAd()
{
    QFETCH(int, count);
    QFETCH(bool, ad);

    H h;
    // Some tech stories keep the feed from being empty; the screen shows world.
    AppState &state = loadWith(h, joined({articlesOf("world", count, "w"), articlesOf("tech", 2, "t")}));
    // Starting away from section 0, so that the Home button at the end has something to change.
    state.setSection(1);
    Window w(state, 1000);
    settle();
    ChannelsScreen *s = w.screen;
    // Holds for zero stories too: an empty world is shown as empty, and the screen does not move
    // on to tech, which has some.
    QCOMPARE(s->shownCategory(), NewsCategory(NewsCategory::world));
    QCOMPARE(s->showsGrid(), count > 0);
    // min(20, 15) = 15 for the longest row; the shorter lists are shown whole.
    QCOMPARE(s->grid()->count(), std::min(count, InfiniteFeed::pageSize));
    QCOMPARE(s->showsAd(), ad);
    if (ad) {
        QVERIFY(s->adSlot()->ad().has_value());
        QCOMPARE(s->adSlot()->slot(), 2);
        QCOMPARE(s->adSlot()->picture(), HomeAdSlot::Picture::Standard16x9);
        // Compared by creative id with what the repository gives for the same slot and language.
        QCOMPARE(s->adSlot()->ad()->creativeId(), state.repository().adFor(2, QStringLiteral("en")).creativeId());
    }
    // The empty state exists only while the list is empty; otherwise the accessor gives null, so
    // it must be tested before use.
    QCOMPARE(s->emptyState() != nullptr, count == 0);
    if (count == 0) {
        QVERIFY(s->emptyState()->isVisible());
        QCOMPARE(s->emptyState()->spec().icon, QStringLiteral("explore_off"));
        QCOMPARE(s->emptyState()->spec().title, QStringLiteral("No stories in this channel yet."));
        QVERIFY(s->emptyState()->spec().body.isEmpty());
        QPushButton *home = s->emptyState()->actionButton();
        QVERIFY(home);
        QCOMPARE(home->text(), QStringLiteral("Home"));
        QTest::mouseClick(home, Qt::LeftButton);
        QCOMPARE(state.section(), 0);
    }
}

// The dialog must carry the same advertisement as the card, so its headline is compared with the
// repository's current one for slot 2.
void TestChannelsScreen::adTapShowsTheCurrentAdvertisement()
{
    H h;
    AppState &state = loadWith(h, articlesOf("world", 6, "w"));
    Window w(state, 1000);
    settle();
    HomeAdSlot *slot = w.screen->adSlot();
    QVERIFY(w.screen->showsAd());
    AdCard *card = slot->card();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    click(card);
    QTRY_VERIFY(w.host->top());
    QCOMPARE(w.host->top()->kind(), OverlayEntry::Dialog);
    auto *headline = w.host->top()->content()->findChild<QLabel *>(QStringLiteral("adHeadline"));
    QVERIFY(headline);
    QCOMPARE(headline->text(), state.repository().adFor(2, QStringLiteral("en")).headline());
}

// First grows the grid page by page to the end of the list, then checks that every change of what
// is listed brings it back to one page.
void TestChannelsScreen::gridGrowsAndStartsAgain()
{
    H h;
    AppState &state = loadWith(h, joined({articlesOf("world", 40, "w", "asia"), articlesOf("tech", 20, "t")}));
    state.selectCategory(NewsCategory::world);
    Window w(state, 1000);
    settle();
    ChannelsScreen *s = w.screen;
    QCOMPARE(s->channelList().size(), 40);
    QCOMPARE(s->grid()->count(), 15);
    QVERIFY(!s->showsLoadingIndicator());

    QList<int> counts{s->grid()->count()};
    // At most four rounds, so a grid that stops growing ends in a failed comparison and not in an
    // endless loop. Two rounds are enough for 40 stories.
    for (int step = 0; step < 4 && s->grid()->count() < 40; ++step) {
        // The bar has no range until the grid is laid out, and it has a new one after each page,
        // so it is asked again in every round.
        QTRY_VERIFY(w.bar()->maximum() > 0);
        // One short of the end first: setting a bar to the value it already has sends no signal,
        // and then the second call might not count as reaching the end.
        w.bar()->setValue(w.bar()->maximum() - 1);
        w.bar()->setValue(w.bar()->maximum());
        // Reaching the end shows the indicator at once, but the stories come later, so the count
        // is still the old one here.
        QVERIFY(s->showsLoadingIndicator());
        QCOMPARE(s->grid()->count(), counts.last());
        QTRY_VERIFY(!s->showsLoadingIndicator());
        counts.append(s->grid()->count());
    }
    // The last step adds the 10 that remain after 30, not a full page.
    QCOMPARE(counts, (QList<int>{15, 30, 40}));
    // The shown part is the start of the list, in order.
    QCOMPARE(shownIds(s->grid()).first(), QStringLiteral("w00"));
    QCOMPARE(shownIds(s->grid()).last(), QStringLiteral("w39"));

    // Another order, subchannel or category starts again at one page.
    state.setMostRead(true);
    settle();
    // Back from 40 to 15, and the head is now w39, which with 139 views is the most read.
    QCOMPARE(s->grid()->count(), 15);
    QCOMPARE(s->grid()->articleAt(0).id(), QStringLiteral("w39"));

    // Grown to a second page first; without it, the fall to a shorter list below would not show a
    // fresh start.
    w.bar()->setValue(w.bar()->maximum() - 1);
    w.bar()->setValue(w.bar()->maximum());
    QTRY_COMPARE(s->grid()->count(), 30);
    state.selectSubcategory(QStringLiteral("asia"));
    settle();
    // In asia are i = 0, 3, ... 39, which makes 14. That is less than a page, so the grid shows
    // them all.
    QCOMPARE(s->channelList().size(), 14);
    QCOMPARE(s->grid()->count(), 14);
    state.selectCategory(NewsCategory::tech);
    settle();
    QCOMPARE(s->channelList().size(), 20);
    // One page of the 20 tech stories. The grid is then grown to 20, so that the change of
    // language below has something to undo.
    QCOMPARE(s->grid()->count(), 15);

    // So does another language.
    w.bar()->setValue(w.bar()->maximum() - 1);
    w.bar()->setValue(w.bar()->maximum());
    QTRY_COMPARE(s->grid()->count(), 20);
    state.setLanguage(AppLanguage::fromCode(QStringLiteral("de")));
    // The change of language may set off requests; they are to end before the list is read.
    QVERIFY(h.drain());
    settle();
    QCOMPARE(s->channelList().size(), 20);
    QCOMPARE(s->grid()->count(), 15);
}

void TestChannelsScreen::tapOnACardOpensTheStory_data()
{
    // One width on each side of 760, since the story opens in a different way there.
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 390;
    QTest::newRow("compact") << 1000;
}

// In the narrow window a card puts a page on the stack and leaves the active article unset. In the
// wider one it sets the active article in the state and the stack stays empty. Just one of the two
// may happen.
void TestChannelsScreen::tapOnACardOpensTheStory()
{
    QFETCH(int, width);
    H h;
    AppState &state = loadWith(h, articlesOf("world", 6, "w"));
    Window w(state, width, 900);
    settle();
    StoryFeedView *grid = w.screen->grid();
    // Read before the tap, because opening a story may change what the grid holds.
    const QString id = grid->articleAt(1).id();
    click(grid, grid->itemRect(1).center());
    if (width < 760) {
        QCOMPARE(w.stack->depth(), 1);
        QVERIFY(!state.activeArticleId());
    } else {
        QCOMPARE(w.stack->depth(), 0);
        QCOMPARE(state.activeArticleId().value_or(QString()), id);
    }
}

// ---- Lifecycle ----

void TestChannelsScreen::refreshesInPlaceCoalesced()
{
    H h;
    AppState &state = loadWith(h, joined({articlesOf("world", 9, "w", "asia"), articlesOf("tech", 4, "t")}));
    Window w(state, 1000);
    settle();
    // What the screen started when first shown (its advertisements) notifies too; it is in before counting.
    QVERIFY(h.drain());
    settle();
    ChannelsScreen *s = w.screen;
    // Kept for comparison alone: equal pointers after the refresh mean that the widgets were
    // updated and not made again.
    QWidget *strip = s->categoryStrip();
    QWidget *grid = s->grid();
    QWidget *sort = s->sortPill();
    const int before = s->refreshCount();

    // Four changes without the event loop running between them. They must end in a single refresh
    // that shows the last state, world with asia.
    state.selectCategory(NewsCategory::tech);
    state.setMostRead(true);
    state.selectCategory(NewsCategory::world);
    state.selectSubcategory(QStringLiteral("asia"));
    settle();
    QCOMPARE(s->refreshCount(), before + 1);
    QCOMPARE(s->heading()->title(), QStringLiteral("World · Asia"));
    QCOMPARE(s->categoryStrip(), strip);
    QCOMPARE(s->grid(), grid);
    QCOMPARE(s->sortPill(), sort);

    // A new language renames the chips and the texts in place.
    state.setLanguage(AppLanguage::german);
    settle();
    QCOMPARE(s->title()->text(), QStringLiteral("Ressorts"));
    QCOMPARE(s->categoryStrip(), strip);
}

// The advertisements are requested at the first showing and not at construction, so that a section
// the reader does not open costs no request.
void TestChannelsScreen::adsRefreshedOnceWhenFirstShown()
{
    H h;
    AppState &state = loadWith(h, articlesOf("world", 6, "w"));
    // Another precondition: "top" is stored while the screen shows world, so the section in the
    // request can tell the two apart.
    QVERIFY(state.selectedCategory() == NewsCategory::top);
    // Drops the requests made while starting up, so adRequests() counts from zero.
    h.backend.clearRequests();

    // Made hidden, as the narrow shell makes all its sections: nothing until it shows.
    QWidget frame;
    auto *layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    frame.resize(390, 844);
    auto *screen = new ChannelsScreen(state, &frame);
    layout->addWidget(screen);
    // Hidden by its own call before the frame appears; otherwise showing the frame would show the
    // screen with it.
    screen->hide();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    settle();
    QVERIFY(h.drain());
    QCOMPARE(adRequests(h), 0);

    screen->show();
    // Waited for, because the request is sent only after the showing and not within it.
    QTRY_COMPARE(adRequests(h), 1);
    // For the stored category, not the world that is shown in its place.
    QCOMPARE(H::queryValue(h.backend.requests("GET", "/api/v1/ads").first(), QStringLiteral("section")),
             QStringLiteral("top"));

    // Shown again later: no new request of its own.
    screen->hide();
    screen->show();
    settle();
    QVERIFY(h.drain());
    QCOMPARE(adRequests(h), 1);

    // Gone right after it was first shown: nothing.
    auto *brief = new ChannelsScreen(state, &frame);
    layout->addWidget(brief);
    // The frame is visible already, so this show takes effect at once. The deletion follows before
    // the event loop runs again, and the request that was put off must go with the screen.
    brief->show();
    delete brief;
    settle();
    QVERIFY(h.drain());
    QCOMPARE(adRequests(h), 1);
}

// The new screen is given nothing but the state and a parent, so the position has to be remembered
// outside the widget that was deleted.
void TestChannelsScreen::scrollPositionSurvivesRebuild()
{
    H h;
    AppState &state = loadWith(h, articlesOf("world", 30, "w"));
    Window w(state, 1000, 700);
    settle();
    // One page of 15 in two columns makes 8 rows, 8 * 470 + 7 * 13 = 3851 high, in a window of
    // 700. The range must lie well beyond 900, so that this position is not near the end where the
    // grid would grow.
    QTRY_VERIFY(w.bar()->maximum() > 1200);
    w.bar()->setValue(900);
    settle();

    // The framed shell makes the screen anew each time the section is chosen.
    delete w.screen;
    auto *again = new ChannelsScreen(state, &w.frame);
    w.frame.layout()->addWidget(again);
    again->show();
    settle();
    // Waited for, since a bar cannot take the value 900 before the new content has been laid out
    // to its full height.
    QTRY_COMPARE(again->scrollArea()->verticalScrollBar()->value(), 900);
    // The old pointer refers to the deleted screen; without this, bar() would read through it.
    w.screen = again;
}

// ---- Screenshots ----

void TestChannelsScreen::screenshots_data()
{
    // The panel of 248 stands for the shell's sidebar. It leaves the screen 1440 - 248 = 1192
    // pixels, while in the narrow rows the screen has the full width.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("sidebar");
    QTest::newRow("wide-light") << false << QSize(1440, 940) << 248;
    QTest::newRow("wide-dark") << true << QSize(1440, 940) << 248;
    QTest::newRow("narrow-light") << false << QSize(390, 844) << 0;
    QTest::newRow("narrow-dark") << true << QSize(390, 844) << 0;
}

void TestChannelsScreen::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(QSize, window);
    QFETCH(int, sidebar);

    // Asked first, so that the test stops before any work when there is nowhere to put the
    // pictures.
    QVERIFY(!uitest::screenshotDir().isEmpty());
    H h;
    // The cards tell ages against the real clock.
    h.now = QDateTime::currentDateTime();
    const QStringList titles{"Leaders meet to renew cooperation on trade and climate",
                             "Ports in Asia report record container traffic this spring",
                             "European capitals prepare for a summer of rail travel",
                             "A new observatory opens its doors to the public",
                             "Ocean researchers map a long-hidden reef system",
                             "City planners test car-free weekends downtown",
                             "Mountain villages bet on a new generation of visitors",
                             "Diplomats agree on the next round of talks"};
    // Read with the same index as the titles, so it needs at least as many entries.
    const QStringList pictures{"globe", "ocean", "train", "space", "lake", "city", "mountains", "meeting"};
    QJsonArray items;
    for (int i = 0; i < titles.size(); ++i) {
        // The stories lie 40 minutes apart: the first is 40 minutes old, the eighth 320. Views
        // fall with age here, unlike in articlesOf, so the latest and the most-read order agree.
        QJsonObject item = H::article(QStringLiteral("s%1").arg(i), "world", h.now.addSecs(-2400 * (i + 1)), 900 - i);
        item.insert("title", titles.at(i));
        item.insert("summary", QStringLiteral("What changed this week, who it touches and what comes next, "
                                              "in a few lines for readers on the go."));
        item.insert("image", QStringLiteral("/images/%1.jpg").arg(pictures.at(i)));
        item.insert("source", QStringLiteral("TidraNews Desk"));
        // Picks i = 1, 4 and 7, so the pictures show cards with and without a subchannel.
        if (i % 3 == 1)
            item.insert("subcategory", QStringLiteral("asia"));
        items.append(item);
    }
    AppState &state = loadWith(h, items);

    // Built by hand instead of with Window, because these pictures need a chosen theme and the
    // panel beside the screen.
    uitest::ThemedWindow themed(state, dark);
    QWidget &frame = themed.frame;
    frame.resize(window);
    auto *row = new QHBoxLayout(&frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (sidebar > 0) {
        auto *panel = new QWidget(&frame);
        panel->setFixedWidth(sidebar);
        panel->setAutoFillBackground(true);
        row->addWidget(panel);
    }
    auto *screen = new ChannelsScreen(state, &frame);
    // The stretch of 1 gives the screen what the panel's fixed width leaves over.
    row->addWidget(screen, 1);
    auto *host = uitest::addOverlayHost(&frame);
    new PageStack(&frame);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QVERIFY(h.drain());
    settle();

    auto settledGrab = [&frame] { return uitest::settledGrab(&frame, uitest::kPatientSettling); };
    // The row's tag goes into the name, as in "channels-wide-light.png", so the four rows do not
    // overwrite one another's pictures.
    const QString name = QStringLiteral("channels-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(uitest::saveScreenshot(settledGrab(), name + QStringLiteral(".png")));

    // Scrolled to the advertisement at the end of the grid.
    QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
    // Eight stories are enough for an advertisement and fewer than a page, so going to the end
    // shows it without loading more.
    bar->setValue(bar->maximum());
    QVERIFY(uitest::saveScreenshot(settledGrab(), name + QStringLiteral("-end.png")));

    // The order sheet of the narrow screen.
    if (screen->isNarrow()) {
        // Back to the top, so the sheet is pictured over the start of the page and not over the
        // end just saved.
        bar->setValue(0);
        QVERIFY(showChannelOrderSheet(screen, state));
        QVERIFY(uitest::saveScreenshot(settledGrab(), name + QStringLiteral("-sheet.png")));
        host->closeAll();
    }
}

QTEST_MAIN(TestChannelsScreen)
#include "tst_channels_screen.moc"
