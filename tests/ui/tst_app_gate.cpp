// The root view and its gate: splash, then onboarding or the shell with a cross-fade of its own length;
// replaying onboarding goes back; theme, text scale (held to 0.85..1.3), locale and the toolkit's own texts
// follow the state, always left to right; the push banner over whatever shows, until its action clears it.

#include "app.h"
#include "core/state/app_state.h"
#include "core/widgets/offline_status.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "features/home/home_layout.h"
#include "features/home/home_screen.h"
#include "features/home/wide_hero.h"
#include "features/home/wide_home.h"
#include "features/shell/main_shell.h"
#include "features/shell/right_rail.h"
#include "support/screen_fixture.h"
#include "support/app_state_harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using H = AppStateHarness;

// Lets the enum travel through a QVariant: splashStaysWhileTheStateStarts_data() stores it in a
// column and QFETCH reads it back by the same type.
Q_DECLARE_METATYPE(TidraNewsApp::Screen)

namespace {

// Short clocks: the splash is done after 120 ms, fades take 200 ms.
AppTiming quickTiming()
{
    AppTiming timing;
    timing.splash = SplashTiming{40ms, 60ms, 120ms};
    timing.crossFade = 200ms;
    // The production length is 200 ms, as crossFadeLastsItsTime() checks; at zero no theme
    // transition adds time to a test.
    timing.themeChange = 0ms;
    return timing;
}

// Takes the place of h.load() where a test needs push messages. It returns with start-up work
// already drained, so callers go straight on to build the app. Failures end in qFatal because
// QVERIFY expands to a plain return, which does not fit a function that returns a reference.
AppState &loadWithPush(H &h)
{
    AppStateSetup setup = h.setup();
    setup.pushOptions = CloudOptions{"key", "app", "project", "sender"};
    // The outer optional tells whether the load finished in time; the state itself is the
    // unique_ptr inside, hence the two steps to unwrap it.
    std::optional<std::unique_ptr<AppState>> loaded = H::awaitValue(AppState::load(h.platform.registry, setup));
    if (!loaded)
        qFatal("AppState::load did not finish");
    // The harness takes ownership, so the returned reference is good only while h.state holds this
    // object.
    h.state = std::move(*loaded);
    if (!h.drain())
        qFatal("start-up work did not end");
    return *h.state;
}

// The result is returned rather than checked here, so that the QVERIFY in the calling test ends
// that test when the window never appears.
bool showApp(TidraNewsApp &app, QSize size = QSize(1280, 800))
{
    app.resize(size);
    app.show();
    return QTest::qWaitForWindowExposed(&app);
}

// How far apart two pictures are inside `area`: the mean difference of the colour channels, 0 to 255.
double meanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    // One common format makes the channel values of both pictures comparable, whatever each was
    // grabbed in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    qint64 n = 0;
    // Every second row and column is read, about a quarter of the pixels. The area must lie inside
    // both pictures, since pixel() has no valid answer outside; the caller clips its areas and
    // compares the sizes first.
    for (int row = area.top(); row <= area.bottom(); row += 2) {
        for (int col = area.left(); col <= area.right(); col += 2) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            // Each pixel adds three differences: (10, 20, 30) against (13, 20, 24) adds 3 + 0 + 6
            // = 9 to the sum and 3 to the count, a mean of 3.
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
            n += 3;
        }
    }
    // An empty area gives 0, the same as identical pictures, so the caller has to make sure there
    // is something to compare.
    return n ? double(sum) / double(n) : 0;
}

} // namespace

// Each test makes its own harness, writes the settings, loads the state and only then builds the
// app on a reference to it. Declared in that order, the app is destroyed before the state it
// refers to. State changes reach the app through the event loop, so their effects are polled with
// the QTRY macros instead of being read at once. The slots ending in _data only supply rows to the
// test of the same name.
class TestAppGate : public QObject {
    Q_OBJECT

private slots:
    void firstStartGoesThroughOnboardingWithCrossFades();
    void onboardedStartGoesStraightToTheShell();
    void splashStaysWhileTheStateStarts_data();
    void splashStaysWhileTheStateStarts();
    void crossFadeLastsItsTime();
    void fadeShowsTheFinishedHome_data();
    void fadeShowsTheFinishedHome();
    void textScaleIsHeld_data();
    void textScaleIsHeld();
    void themeFollowsTheState();
    void localeAndDirectionFollowTheLanguage_data();
    void localeAndDirectionFollowTheLanguage();
    void toolkitTextsFollowTheLanguage();
    void pushBannerOverTheSplashAndItsAction();
    void pushBannerStaysOverPushedPages();
    void cardsAskTheStateWhatIsOffline();
};

void TestAppGate::firstStartGoesThroughOnboardingWithCrossFades()
{
    H h;
    // The settings have to be written before the load that reads them. With no onboarded key the
    // state starts as not onboarded.
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    QVERIFY(!state.onboarded());
    AppTiming timing = quickTiming();
    timing.crossFade = 1000ms; // long enough to see each fade running
    TidraNewsApp app(state, nullptr, timing);
    QVERIFY(showApp(app));
    QCOMPARE(app.screen(), TidraNewsApp::Screen::Splash);
    QVERIFY(qobject_cast<SplashScreen *>(app.screenWidget()));
    QVERIFY(!app.isSwitching()); // the first screen does not fade in

    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Onboarding, 3000);
    // screen() already names the new screen while the fade to it is still running, so both can be
    // checked together.
    QVERIFY(app.isSwitching());
    // The first fade has to be over before the next change; otherwise the later isSwitching()
    // check could be met by this one.
    QTRY_VERIFY_WITH_TIMEOUT(!app.isSwitching(), 3000);

    QVERIFY(H::awaitDone(state.completeOnboarding()));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Shell, 2000);
    QVERIFY(app.isSwitching());
    QVERIFY(qobject_cast<MainShell *>(app.screenWidget()));
    QTRY_VERIFY_WITH_TIMEOUT(!app.isSwitching(), 3000);

    // Replaying onboarding switches back, the same way.
    QVERIFY(H::awaitDone(state.replayOnboarding()));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Onboarding, 2000);
    QVERIFY(app.isSwitching());
    QVERIFY(h.drain());
}

void TestAppGate::onboardedStartGoesStraightToTheShell()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    TidraNewsApp app(state, nullptr, quickTiming());
    QVERIFY(showApp(app));
    QList<TidraNewsApp::Screen> seen{app.screen()};
    QElapsedTimer clock;
    clock.start();
    // The screen is sampled about every 5 ms, and a change is recorded whenever it differs from
    // the last entry, so a return to an earlier screen would show up too. 800 ms leaves ample room
    // after the 120 ms splash and the 200 ms fade.
    while (clock.elapsed() < 800) {
        if (app.screen() != seen.last())
            seen.append(app.screen());
        QTest::qWait(5);
    }
    // An onboarding screen noticed between the two would make a third entry and fail the
    // comparison.
    QCOMPARE(seen, (QList<TidraNewsApp::Screen>{TidraNewsApp::Screen::Splash, TidraNewsApp::Screen::Shell}));
    QVERIFY(h.drain());
}

void TestAppGate::splashStaysWhileTheStateStarts_data()
{
    QTest::addColumn<bool>("onboarded");
    QTest::addColumn<int>("releaseAfterMs"); // before the progress bar is full, or after the splash is over
    QTest::addColumn<TidraNewsApp::Screen>("next");
    // With a 120 ms splash, a release after 20 ms leaves the splash to run out its own time, while
    // after 400 ms that time is long over and only the starting flag still holds it.
    QTest::newRow("released early, onboarded") << true << 20 << TidraNewsApp::Screen::Shell;
    QTest::newRow("released late, onboarded") << true << 400 << TidraNewsApp::Screen::Shell;
    QTest::newRow("released late, not onboarded") << false << 400 << TidraNewsApp::Screen::Onboarding;
}

void TestAppGate::splashStaysWhileTheStateStarts()
{
    QFETCH(bool, onboarded);
    QFETCH(int, releaseAfterMs);
    QFETCH(TidraNewsApp::Screen, next);
    H h;
    h.writeIni(onboarded ? "[General]\nsettings.language=en\nsettings.onboarded=true\n"
                         : "[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    TidraNewsApp app(state, nullptr, quickTiming());
    // The hold is set before the window shows, so the splash cannot run out before it is in place.
    app.setStarting(true);
    // The spy must listen before the window is shown, or the first frame could be painted
    // unnoticed.
    QSignalSpy painted(&app, &TidraNewsApp::firstFramePainted);
    QVERIFY(showApp(app));
    QTRY_COMPARE_WITH_TIMEOUT(painted.count(), 1, 2000);

    // qWait keeps the event loop running, so the splash's timers go on; still being on the splash
    // afterwards is due to the hold, not to stalled timers.
    QTest::qWait(releaseAfterMs);
    QCOMPARE(app.screen(), TidraNewsApp::Screen::Splash);
    QVERIFY(!app.isSwitching());
    // Nothing is made behind the splash while the start is not complete: the shell and the onboarding
    // depend on what it finds.
    QVERIFY(!app.findChild<MainShell *>());
    QVERIFY(app.isStarting());

    app.setStarting(false);
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), next, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!app.isSwitching(), 3000);
    // The count is still 1 after the switch and its fade: the signal belongs to the app's first
    // frame, not to the first frame of each screen.
    QCOMPARE(painted.count(), 1);
    QVERIFY(h.drain());
}

void TestAppGate::crossFadeLastsItsTime()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    AppTiming timing = quickTiming();
    timing.crossFade = 300ms;
    TidraNewsApp app(state, nullptr, timing);
    QVERIFY(showApp(app));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Shell, 3000);
    // The fade from the splash must end first, or it would overlap the one being measured.
    QTRY_VERIFY_WITH_TIMEOUT(!app.isSwitching(), 3000);

    // The clock starts before the switch, which waits for the state's notification.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(H::awaitDone(state.replayOnboarding()));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Onboarding, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!app.isSwitching(), 3000);
    // The bound sits 5 ms under the 300 ms fade to leave room for timer rounding. There is no
    // upper bound, because waiting for the notification and polling can only add time.
    QVERIFY2(clock.elapsed() >= 295, qPrintable(QString::number(clock.elapsed())));
    // The production lengths.
    QCOMPARE(AppTiming{}.crossFade, 550ms);
    QCOMPARE(AppTiming{}.themeChange, 200ms);
    QVERIFY(h.drain());
}

// The picture the fade dissolves into is the home as it stays once the fade is over: its headline, its
// hero and the rail with their pictures, not a shell still filling in.
void TestAppGate::fadeShowsTheFinishedHome_data()
{
    QTest::addColumn<bool>("onboarded");
    QTest::newRow("splash to shell") << true;
    QTest::newRow("onboarding to shell") << false;
}

void TestAppGate::fadeShowsTheFinishedHome()
{
    QFETCH(bool, onboarded);
    H h;
    h.writeIni(onboarded ? "[General]\nsettings.language=en\nsettings.onboarded=true\n"
                         : "[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    AppTiming timing;
    timing.splash = SplashTiming{100ms, 150ms, 400ms};
    timing.crossFade = 4000ms; // long enough to look at
    timing.themeChange = 0ms;
    TidraNewsApp app(state, nullptr, timing);
    // The window has to be wide enough for the wide home and a visible right rail, which the casts
    // and checks below require.
    QVERIFY(showApp(app, QSize(1440, 940)));
    if (!onboarded) {
        QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Onboarding, 3000);
        // The fade to the onboarding is cut short by a resize; then onboarding is completed.
        app.resize(1441, 940);
        // Going one pixel wider and back ends the fade without sitting through its 4000 ms, and
        // leaves the window at its first size.
        app.resize(1440, 940);
        QTRY_VERIFY(!app.isSwitching());
        QVERIFY(H::awaitDone(state.completeOnboarding()));
    }
    // Both conditions are polled as one, because the picture has to be taken while the fade to the
    // shell is still running.
    QTRY_VERIFY_WITH_TIMEOUT(app.screen() == TidraNewsApp::Screen::Shell && app.isSwitching(), 5000);
    // At 1.0 the frame is wholly the incoming picture. It is taken before the settled grab below;
    // taken afterwards, it could no longer show a shell still filling in.
    const QImage incoming = app.fadeFrame(1.0).toImage();
    QVERIFY(!incoming.isNull());

    // The shell under the fade, once its pictures have settled.
    auto *shell = qobject_cast<MainShell *>(app.screenWidget());
    QVERIFY(shell);
    const QImage settled = uitest::settledGrab(shell);
    // Equal sizes let the same coordinates address the same spot in both pictures.
    QCOMPARE(settled.size(), incoming.size());
    auto *home = qobject_cast<HomeScreen *>(shell->content());
    QVERIFY(home);
    auto *page = qobject_cast<WideHome *>(home->currentLayout());
    QVERIFY(page);
    auto *rail = shell->findChild<RightRail *>();
    QVERIFY(rail && rail->isVisible());
    // Turns a widget's own rectangle into shell coordinates and cuts off what lies outside the
    // shell, such as a part scrolled below its edge, so that meanDifference() stays within the
    // pictures.
    const auto inShell = [shell](const QWidget *widget, const QRect &rect) {
        return QRect(widget->mapTo(shell, rect.topLeft()), rect.size()).intersected(shell->rect());
    };
    const QRect hero = inShell(page->hero(), page->hero()->rect());
    // The headline is the strip from the page's top to the hero's top edge: a hero starting at y =
    // 120 gives an area 120 pixels high.
    const QRect headline = inShell(page, QRect(0, 0, page->width(), page->hero()->mapTo(page, QPoint()).y()));
    // At most the top 520 pixels of the rail are compared; a shorter rail is taken whole.
    const QRect trending = inShell(rail, QRect(0, 0, rail->width(), std::min(rail->height(), 520)));
    for (const auto &[name, area] : {std::pair{"headline", headline}, {"hero", hero}, {"rail", trending}}) {
        // An area clipped to nothing would have a difference of 0 and pass, so each must first
        // have a real height.
        QVERIFY2(area.height() > 40, name);
        const double difference = meanDifference(incoming, settled, area);
        // The limit forgives slight rendering differences but not missing content: if a tenth of
        // the area is off by 40 in each channel, the mean is 4 and the test fails.
        QVERIFY2(difference < 3, qPrintable(QStringLiteral("%1 differs by %2").arg(name).arg(difference)));
    }
    QVERIFY(h.drain());
}

void TestAppGate::textScaleIsHeld_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("shown");
    // One value below the range, one inside it and one above.
    QTest::newRow("0.5 shows at 0.85") << 0.5 << 0.85;
    QTest::newRow("1.12 as it is") << 1.12 << 1.12;
    QTest::newRow("2 shows at 1.3") << 2.0 << 1.3;
}

void TestAppGate::textScaleIsHeld()
{
    QFETCH(double, stored);
    QFETCH(double, shown);
    H h;
    // arg() writes the number in its short form, so 2.0 is stored as 2 and must still load as 2.0.
    h.writeIni(QStringLiteral("[General]\nsettings.language=en\nsettings.textScale=%1\n").arg(stored).toUtf8());
    AppState &state = h.load();
    QVERIFY(h.drain());
    // The state keeps the number as stored, even 0.5 or 2; the limits apply only where the theme
    // controller takes it over.
    QCOMPARE(state.textScale(), stored);
    TidraNewsApp app(state, nullptr, quickTiming());
    QCOMPARE(app.themeController().textScale(), shown);
    // Code that reaches the controller through current() must see the same held value as the app's
    // own.
    QCOMPARE(ThemeController::current().textScale(), shown);

    // A change while running applies too.
    state.setTextScale(1.0);
    // Passing through 1.0 makes the next call a real change: for the last row the state goes 2, 1,
    // 2 while the controller shows 1.3, 1, 1.3.
    QTRY_COMPARE(app.themeController().textScale(), 1.0);
    state.setTextScale(stored);
    QTRY_COMPARE(app.themeController().textScale(), shown);
    QVERIFY(h.drain());
}

void TestAppGate::themeFollowsTheState()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    TidraNewsApp app(state, nullptr, quickTiming());
    QVERIFY(showApp(app));
    state.setThemeMode(ThemeMode::dark);
    QTRY_COMPARE(app.themeController().brightness(), Brightness::Dark);
    QCOMPARE(app.themeController().mode(), ThemeMode::dark);
    state.setThemeMode(ThemeMode::light);
    QTRY_COMPARE(app.themeController().brightness(), Brightness::Light);
    state.setThemeMode(ThemeMode::system);
    // Only the mode is compared here, since the brightness that results depends on the desktop the
    // test runs on.
    QTRY_COMPARE(app.themeController().mode(), ThemeMode::system);
    QVERIFY(h.drain());
}

void TestAppGate::localeAndDirectionFollowTheLanguage_data()
{
    QTest::addColumn<QString>("code");
    // The rows come from the language list itself, so a language added there is tested without a
    // change here.
    for (const AppLanguage &language : AppLanguage::values())
        QTest::newRow(qPrintable(language.code())) << language.code();
}

void TestAppGate::localeAndDirectionFollowTheLanguage()
{
    QFETCH(QString, code);
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    TidraNewsApp app(state, nullptr, quickTiming());
    QVERIFY(showApp(app));
    const AppLanguage language = AppLanguage::fromCode(code);
    state.setLanguage(language);
    // Only this first check polls. The ones after it run at once, so the screen, the default
    // locale and the direction must be up to date by the time the app's locale is.
    QTRY_COMPARE(app.locale(), language.locale());
    // Widgets made later inherit it; the shared elements read the interface language from it.
    QCOMPARE(app.screenWidget()->locale(), language.locale());
    // A default-constructed QLocale is the application-wide default, which code formatting dates
    // or numbers without a widget would use.
    QCOMPARE(QLocale(), language.locale());
    // The same answer is expected in every row, for the window and for the whole application: the
    // language never turns the layout round.
    QCOMPARE(app.layoutDirection(), Qt::LeftToRight);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QVERIFY(h.drain());
}

void TestAppGate::toolkitTextsFollowTheLanguage()
{
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The German catalogue stands for the whole set; without it the test is skipped, as a missing
    // package says nothing about the app.
    if (!QFile::exists(path + QStringLiteral("/qtbase_de.qm")))
        QSKIP("the toolkit's translations are not installed (qt6-translations-l10n)");
    H h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    TidraNewsApp app(state, nullptr, quickTiming());
    // The lookup is repeated on each call, so the QTRY checks see a translator that is swapped
    // while they poll. Context and source text must both match the catalogue's entry; where none
    // matches, translate() returns the source text, "Cancel".
    const auto cancel = []() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
    state.setLanguage(AppLanguage::german);
    QTRY_COMPARE(cancel(), QStringLiteral("Abbrechen"));
    state.setLanguage(AppLanguage::chinese);
    QTRY_COMPARE(cancel(), QStringLiteral("取消"));
    // Hindi has no toolkit translation: English, not the previous language's.
    state.setLanguage(AppLanguage::hindi);
    // The switch comes from Chinese, so a translator left installed would still answer 取消 here.
    QTRY_COMPARE(cancel(), QStringLiteral("Cancel"));
    QVERIFY(h.drain());
}

void TestAppGate::pushBannerOverTheSplashAndItsAction()
{
    H h;
    // Chinese is set so that the label of the banner's action can be checked in the interface
    // language further down.
    h.writeIni("[General]\nsettings.language=zh-CN\n");
    AppState &state = loadWithPush(h);
    AppTiming timing = quickTiming();
    timing.splash = SplashTiming{1000ms, 1000ms, 5000ms}; // the splash stays for the test
    TidraNewsApp app(state, nullptr, timing);
    QVERIFY(showApp(app, QSize(1000, 700)));
    QVERIFY(!app.pushBanner());

    h.platform.cloudCore->emitMessage(
        CloudMessage{QStringLiteral("<b>Breaking</b>"), QStringLiteral("Markets open higher"), {}});
    // The state holds the event as soon as the message is emitted, while the banner follows
    // through the event loop and is polled for.
    QVERIFY(state.pushEvent());
    QTRY_VERIFY(app.pushBanner());
    QWidget *banner = app.pushBanner();
    QCOMPARE(app.screen(), TidraNewsApp::Screen::Splash);
    QCOMPARE(banner->accessibleName(), QStringLiteral("<b>Breaking</b>\nMarkets open higher")); // as plain text
    QCOMPARE(banner->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(banner->width(), app.width());
    QVERIFY(banner->height() >= 52);
    auto *done = banner->findChild<QPushButton *>("pushBannerDone");
    QVERIFY(done);
    QCOMPARE(done->text(), QStringLiteral("完成"));
    QVERIFY2(done->geometry().top() < banner->height() && done->geometry().left() > banner->width() / 2,
             "the action sits beside the text, at the end");
    // Over the splash: the point under the banner belongs to it.
    QWidget *hit = app.childAt(banner->geometry().center());
    // childAt() returns the innermost widget at the point, which may be a label inside the banner,
    // so a descendant counts as well.
    QVERIFY(hit == banner || banner->isAncestorOf(hit));

    QTest::mouseClick(done, Qt::LeftButton);
    // The click clears the event at once and the banner goes a little later; its pointer must not
    // be used from here on.
    QVERIFY(!state.pushEvent());
    QTRY_VERIFY(!app.pushBanner());
    QCOMPARE(app.screen(), TidraNewsApp::Screen::Splash);
    QVERIFY(h.drain());
}

void TestAppGate::pushBannerStaysOverPushedPages()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    AppState &state = loadWithPush(h);
    TidraNewsApp app(state, nullptr, quickTiming());
    QVERIFY(showApp(app, QSize(700, 800)));
    // Without animations, pages and dialogs are in their final place after one round of events, so
    // the hit tests below do not catch them halfway.
    app.pages()->setAnimationsEnabled(false);
    app.overlays()->setAnimationsEnabled(false);
    h.platform.cloudCore->emitMessage(CloudMessage{QStringLiteral("Title"), QStringLiteral("Body"), {}});
    QTRY_VERIFY(app.pushBanner());
    QWidget *banner = app.pushBanner();

    app.pages()->push(new QLabel(QStringLiteral("a page")));
    QCoreApplication::processEvents();
    QWidget *hit = app.childAt(banner->geometry().center());
    QVERIFY2(hit == banner || banner->isAncestorOf(hit), "the banner lies over a pushed page");

    // A dialog still covers the banner.
    app.overlays()->showDialog(new QLabel(QStringLiteral("dialog")));
    QCoreApplication::processEvents();
    hit = app.childAt(banner->geometry().center());
    // The same point now has to belong to something other than the banner or its children.
    QVERIFY(hit != banner && !banner->isAncestorOf(hit));
    app.overlays()->closeAll();
    QVERIFY(h.drain());
}

void TestAppGate::cardsAskTheStateWhatIsOffline()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    // A real article from the repository supplies the id, title and paragraphs for the copy saved
    // below.
    const NewsArticle article = state.repository().forLanguage(AppLanguage::english).first();
    TidraNewsApp app(state, nullptr, quickTiming());
    OfflineStatus *status = OfflineStatus::instance();
    QVERIFY(!status->isOffline(article.id()));
    int changes = 0;
    // The signal is what tells listeners to ask again, so it is counted apart from the answer
    // itself.
    connect(status, &OfflineStatus::changed, this, [&] { ++changes; });

    OfflineArticle kept;
    kept.id = article.id();
    kept.language = QStringLiteral("en");
    kept.title = article.textFor(AppLanguage::english).title;
    kept.paragraphs = article.textFor(AppLanguage::english).paragraphs;
    // Both times take the harness's constant, so the test does not depend on the clock.
    kept.publishedAt = kept.savedAt = H::kNow;
    QVERIFY(H::awaitDone(state.cacheOfflineArticle(kept)));
    QVERIFY(h.drain());
    // At least one notification is required; the exact number is left open.
    QVERIFY(changes > 0);
    QVERIFY(status->isOffline(article.id()));
    // An unknown id must still get a no, which shows that the answer is given per article and not
    // switched on for everything.
    QVERIFY(!status->isOffline(QStringLiteral("no-such-article")));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestAppGate)
#include "tst_app_gate.moc"
