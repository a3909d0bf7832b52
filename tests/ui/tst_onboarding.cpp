// The onboarding: the choices it starts from, the language applying at once, the reading mode and the
// notifications switch held until finishing, finishing by the start button or by skipping (what is stored,
// in which order, and only once), the wide and narrow layouts, and screenshots of each step.

#include "features/onboarding/onboarding_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/fonts.h"
#include "core/widgets/theme_controller.h"
#include "support/app_state_harness.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A snapshot of the state taken while a change signal is being emitted. Checking the state after
// finishing would show just the final values; a list of these shows the order in which they were
// set.
struct Notified {
    ThemeMode mode;
    bool notifications;
    bool onboarded;
    QString language;
};

// Looks a child up by object name at any depth, and by type too: a child with the right name but
// another class is not found. A miss gives null and a warning with the name. Many callers use the
// result without a check, so that warning is the clue when a renamed child crashes a test.
template <class T = QWidget>
T *part(QWidget &screen, const QString &name)
{
    T *found = screen.findChild<T *>(name);
    if (!found)
        qWarning("no child named %s", qPrintable(name));
    return found;
}

// Clicks the middle of the widget. On null, QVERIFY marks the test as failed but returns just from
// this helper, so the calling test carries on after it.
void tap(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The widget's box in the screen's coordinates, so that boxes of widgets with different parents
// can be compared. QRect::bottom() is top plus height minus one, which matters when measuring gaps
// between boxes.
QRect inScreen(QWidget &screen, QWidget *widget)
{
    return QRect(widget->mapTo(&screen, QPoint(0, 0)), widget->size());
}

// Feed requests the state sent for one language.
int feedRequests(const AppStateHarness &h, const QString &code)
{
    // A count rather than a yes or no, so that a test can take it before and after a step and
    // prove that nothing more was requested.
    int count = 0;
    for (const FakeRequest &request : h.backend.requests("GET", "/api/v1/feed"))
        if (AppStateHarness::queryValue(request, QStringLiteral("lang")) == code)
            ++count;
    return count;
}

} // namespace

// Each test builds its own harness, then the state, then the screen. Keep that order: locals are
// destroyed in reverse, so the screen goes before the state it was given and the harness that
// state came from. The theme controller alone is shared between the tests, and they expect to find
// it in light mode.
class TestOnboarding : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this one once before the others, and feeds each test that has a _data twin one
    // row at a time.
    void initTestCase();
    void showsTheTextsOfItsLanguage();
    void startsFromTheStatesChoices();
    void pickingALanguageAppliesAtOnce();
    void modeAndNotificationsWaitForFinishing();
    void finishingAppliesTheShownChoicesOnce_data();
    void finishingAppliesTheShownChoicesOnce();
    void secondTapWhileFinishingChangesNothing_data();
    void secondTapWhileFinishingChangesNothing();
    void layoutByWidth_data();
    void layoutByWidth();
    void switchesLayoutWhenResizedAndScrollsWhenLow();
    void screenshots_data();
    void screenshots();

private:
    // Created in initTestCase and kept for the whole run. A test that changes its mode has to put
    // light back.
    std::unique_ptr<ThemeController> m_theme;
    QString m_out;
};

void TestOnboarding::initTestCase()
{
    registerBundledFonts();
    m_theme = std::make_unique<ThemeController>();
    // With no transition time a change of mode has no half-way colours that a screenshot could
    // catch.
    m_theme->setTransitionDuration(0);
    m_theme->setMode(ThemeMode::light);
    // The application's palette, font and style sheet in force, as in the program.
    m_theme->attach(nullptr);
    m_out = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath also succeeds when the folder exists, so repeated runs work. A failure here makes Qt
    // Test skip the remaining tests.
    QVERIFY(QDir().mkpath(m_out));
}

void TestOnboarding::showsTheTextsOfItsLanguage()
{
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(1200, 860);
    screen.show();

    QCOMPARE(part<QLabel>(screen, "onboardingLanguageHeading")->text(), QStringLiteral("01 · Choose your language"));
    QCOMPARE(part<QLabel>(screen, "onboardingThemeHeading")->text(), QStringLiteral("02 · Choose your reading mode"));
    QCOMPARE(part(screen, "onboardingSkip")->accessibleName(), QStringLiteral("Skip"));
    QCOMPARE(part<QPushButton>(screen, "onboardingStart")->text(), QStringLiteral("Start reading"));
    QWidget *hero = part(screen, "onboardingHero");
    QCOMPARE(hero->accessibleName(), QStringLiteral("Read the world in your language"));
    // The description is the panel's texts joined by line breaks, beginning with the language code
    // and its English name. Other tests compare just that first line for other languages.
    QCOMPARE(hero->accessibleDescription(),
             QStringLiteral("EN · ENGLISH\nTen editions. One trusted newsroom.\n10 editions\nOffline\nRead aloud"));
    QCOMPARE(part(screen, "themeTile-light")->accessibleName(), QStringLiteral("Light"));
    QCOMPARE(part(screen, "themeTile-dark")->accessibleName(), QStringLiteral("Dark"));
    QCOMPARE(part(screen, "themeTile-system")->accessibleName(), QStringLiteral("Follow system"));
    QCOMPARE(part(screen, "onboardingNotifications")->accessibleName(), QStringLiteral("Notifications"));

    // Nine language tiles, in the languages' own order.
    QStringList codes;
    // A code is added only if its tile exists, so a missing tile shows up as a gap in the compared
    // list. The order comes from AppLanguage::values(), not from the screen; the positions are
    // checked further down.
    for (const AppLanguage &language : AppLanguage::values())
        if (part(screen, QStringLiteral("languageTile-") + language.code()))
            codes.append(language.code());
    QCOMPARE(codes, (QStringList{"zh-CN", "en", "ru", "fr", "de", "es", "hi", "ja", "ko"}));
    // Counts by name prefix, which also catches a duplicate tile or one for an unlisted language;
    // the loop above would miss both.
    QList<QWidget *> tiles = screen.findChildren<QWidget *>(QRegularExpression("^languageTile-"));
    QCOMPARE(tiles.size(), 9);
    // Two columns: zh-CN and en side by side, ru below zh-CN.
    QWidget *zh = part(screen, "languageTile-zh-CN");
    QWidget *en = part(screen, "languageTile-en");
    QWidget *ru = part(screen, "languageTile-ru");
    QCOMPARE(inScreen(screen, zh).top(), inScreen(screen, en).top());
    QCOMPARE(inScreen(screen, ru).left(), inScreen(screen, zh).left());
    // The gap between the rows. For example, a tile at top 100 with height 55 has bottom 154; the
    // next one at 163 gives 163 - 154 - 1 = 8.
    QCOMPARE(inScreen(screen, ru).top() - inScreen(screen, zh).bottom() - 1, 8);
    QCOMPARE(zh->height(), 55);
}

void TestOnboarding::startsFromTheStatesChoices()
{
    AppStateHarness h;
    // Dark and off both differ from what the state gives when the file is silent (system and on),
    // so a screen that ignored the state would fail here.
    h.writeIni("[General]\nsettings.language=fr\nsettings.theme=dark\nsettings.notifications=false\n");
    AppState &state = h.load();
    // Watching starts before the screen is built, so a change made by its constructor would be
    // counted too.
    QSignalSpy changed(&state, &AppState::changed);
    OnboardingScreen screen(state);
    screen.resize(390, 844);
    screen.show();

    QCOMPARE(screen.chosenLanguage(), AppLanguage(AppLanguage::french));
    QCOMPARE(screen.chosenThemeMode(), ThemeMode::dark);
    QCOMPARE(screen.chosenNotifications(), false);
    QVERIFY(!screen.isBusy());
    // Goes through all the languages to prove that one tile is selected and the others are not. A
    // missing property would read as false, so the one expected true is what shows that the
    // property exists.
    for (const AppLanguage &language : AppLanguage::values())
        QCOMPARE(part(screen, QStringLiteral("languageTile-") + language.code())->property("selected").toBool(),
                 language == AppLanguage::french);
    QCOMPARE(part(screen, "themeTile-dark")->property("selected").toBool(), true);
    QCOMPARE(part(screen, "themeTile-light")->property("selected").toBool(), false);
    QCOMPARE(part(screen, "themeTile-system")->property("selected").toBool(), false);
    QCOMPARE(part<QAbstractButton>(screen, "onboardingNotifications")->isChecked(), false);
    const L10n french(AppLanguage::french);
    QCOMPARE(part<QLabel>(screen, "onboardingLanguageHeading")->text(),
             QStringLiteral("01 · ") + french.t(QStringLiteral("chooseLanguage")));
    QVERIFY(part(screen, "onboardingHero")->accessibleDescription().startsWith(QStringLiteral("FR · FRENCH\n")));

    // Showing the screen changes nothing.
    QTest::qWait(20);
    // The short wait before this lets queued events run, so a change the screen had merely
    // postponed would also be seen.
    QCOMPARE(changed.count(), 0);
    QVERIFY(!state.onboarded());
    QVERIFY(!h.store().readOnboarded());
    QVERIFY(h.drain());
}

void TestOnboarding::pickingALanguageAppliesAtOnce()
{
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    OnboardingScreen screen(state);
    screen.resize(1200, 860);
    screen.show();
    // Created after showing the screen, so that what it records comes from the taps.
    QSignalSpy changed(&state, &AppState::changed);

    tap(part(screen, "languageTile-de"));
    // Applied and stored at once, before anything else happens.
    QCOMPARE(state.language(), AppLanguage(AppLanguage::german));
    // Compared without waiting: both the state and the store must already have the language when
    // the click returns.
    QCOMPARE(h.store().readLanguage(), AppLanguage(AppLanguage::german));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(screen.chosenLanguage(), AppLanguage(AppLanguage::german));
    QCOMPARE(part(screen, "languageTile-de")->property("selected").toBool(), true);
    QCOMPARE(part(screen, "languageTile-en")->property("selected").toBool(), false);
    QVERIFY(!state.onboarded());

    // The whole screen re-labels.
    const L10n german(AppLanguage::german);
    // The new texts may arrive through the event loop, so the first one is polled. Once it has
    // changed, the others are expected to have changed with it and are compared directly.
    QTRY_COMPARE(part<QLabel>(screen, "onboardingLanguageHeading")->text(),
                 QStringLiteral("01 · ") + german.t(QStringLiteral("chooseLanguage")));
    QCOMPARE(part<QLabel>(screen, "onboardingThemeHeading")->text(),
             QStringLiteral("02 · ") + german.t(QStringLiteral("chooseTheme")));
    // Written out instead of looked up, so that one German text is checked independently of L10n.
    QCOMPARE(part(screen, "onboardingSkip")->accessibleName(), QStringLiteral("Überspringen"));
    QCOMPARE(part<QPushButton>(screen, "onboardingStart")->text(), german.t(QStringLiteral("getStarted")));
    QCOMPARE(part(screen, "themeTile-system")->accessibleName(), german.t(QStringLiteral("system")));
    QWidget *hero = part(screen, "onboardingHero");
    QCOMPARE(hero->accessibleName(), german.t(QStringLiteral("welcomeTitle")));
    QVERIFY(hero->accessibleDescription().startsWith(QStringLiteral("DE · GERMAN\n")));

    // And the German edition starts loading in the background.
    QTRY_VERIFY(feedRequests(h, QStringLiteral("de")) >= 1);
    QVERIFY(h.drain());

    // Picking the language already in force does nothing.
    const int before = changed.count();
    // Both counts are taken after draining, otherwise late work from the first pick could be
    // blamed on the second.
    const int loads = feedRequests(h, QStringLiteral("de"));
    tap(part(screen, "languageTile-de"));
    // Polling cannot prove that nothing happens, since it would pass at once. A fixed wait gives
    // an unwanted change or request time to appear before the counts are compared.
    QTest::qWait(50);
    QVERIFY(h.drain());
    QCOMPARE(changed.count(), before);
    QCOMPARE(feedRequests(h, QStringLiteral("de")), loads);
}

void TestOnboarding::modeAndNotificationsWaitForFinishing()
{
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(390, 844);
    screen.show();
    // The file sets neither value, so these are the defaults. They are checked first because the
    // picks below mean something only if they differ from them.
    QCOMPARE(state.themeMode(), ThemeMode::system);
    QVERIFY(state.notificationsEnabled());
    QSignalSpy changed(&state, &AppState::changed);

    tap(part(screen, "themeTile-dark"));
    tap(part(screen, "onboardingNotifications"));
    QCOMPARE(screen.chosenThemeMode(), ThemeMode::dark);
    QCOMPARE(screen.chosenNotifications(), false);
    QCOMPARE(part(screen, "themeTile-dark")->property("selected").toBool(), true);
    QCOMPARE(part(screen, "themeTile-system")->property("selected").toBool(), false);
    QCOMPARE(part<QAbstractButton>(screen, "onboardingNotifications")->isChecked(), false);
    // Nothing applied yet: neither the state nor the look changes.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(state.themeMode(), ThemeMode::system);
    QVERIFY(state.notificationsEnabled());
    QCOMPARE(h.store().readTheme(), ThemeMode::system);
    // Light was set in initTestCase; picking the dark tile must not reach the application's look.
    QCOMPARE(m_theme->mode(), ThemeMode::light);

    // Turning the switch back on is held too.
    tap(part(screen, "onboardingNotifications"));
    QCOMPARE(screen.chosenNotifications(), true);
    // The third tap on the switch: on to off, off to on, and now off again, so finishing has a
    // changed value to apply.
    tap(part(screen, "onboardingNotifications"));

    // The state is checked straight after this tap, but the store only after draining, as writing
    // may finish later.
    tap(part(screen, "onboardingStart"));
    QCOMPARE(state.themeMode(), ThemeMode::dark);
    QVERIFY(!state.notificationsEnabled());
    QVERIFY(state.onboarded());
    QVERIFY(h.drain());
    QCOMPARE(h.store().readTheme(), ThemeMode::dark);
    QVERIFY(!h.store().readNotifications());
    QVERIFY(h.store().readOnboarded());
    // The raw text is checked as well as the store's readers, because a writer and a reader that
    // agreed on a wrong key would still pass. The texts are matched as parts of a line, so the
    // settings prefix is not covered.
    const QByteArray ini = h.iniText();
    QVERIFY2(ini.contains("theme=dark"), ini.constData());
    QVERIFY2(ini.contains("notifications=false"), ini.constData());
    QVERIFY2(ini.contains("onboarded=true"), ini.constData());
}

void TestOnboarding::finishingAppliesTheShownChoicesOnce_data()
{
    // Both controls run through the same test body: skipping must store the choices on show just
    // as the start button does.
    QTest::addColumn<QString>("control");
    QTest::newRow("start button") << QStringLiteral("onboardingStart");
    QTest::newRow("skip") << QStringLiteral("onboardingSkip");
}

void TestOnboarding::finishingAppliesTheShownChoicesOnce()
{
    QFETCH(QString, control);
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\nsettings.theme=dark\n");
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(1280, 860);
    screen.show();

    tap(part(screen, "languageTile-ja"));
    tap(part(screen, "themeTile-light"));
    tap(part(screen, "onboardingNotifications"));
    // Wait for the first request, then drain, then count: this gives a settled baseline for the
    // check at the end that finishing loads nothing more.
    QTRY_VERIFY(feedRequests(h, QStringLiteral("ja")) >= 1);
    QVERIFY(h.drain());
    const int loads = feedRequests(h, QStringLiteral("ja"));

    QList<Notified> seen;
    // Connected after the picks, so the language change is not recorded. The lambda runs inside
    // the signal, so each entry holds the state as it was between two settings.
    connect(&state, &AppState::changed, &screen, [&] {
        seen.append({state.themeMode(), state.notificationsEnabled(), state.onboarded(), state.language().code()});
    });
    tap(part(screen, control));

    // Checked without waiting, because the screen must already be busy when the tap returns in
    // order to refuse a second one.
    QVERIFY(screen.isBusy());
    QVERIFY(!part<QPushButton>(screen, "onboardingStart")->isEnabled());
    // The language is already the chosen one and is not set again; mode, switch, then the flag.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].mode, ThemeMode::light);
    QCOMPARE(seen[0].notifications, true);
    QCOMPARE(seen[1].notifications, false);
    QCOMPARE(seen[1].onboarded, false);
    QCOMPARE(seen[2].onboarded, true);
    for (const Notified &n : seen)
        QCOMPARE(n.language, QStringLiteral("ja"));

    QCOMPARE(state.language(), AppLanguage(AppLanguage::japanese));
    QCOMPARE(state.themeMode(), ThemeMode::light);
    QVERIFY(!state.notificationsEnabled());
    QVERIFY(state.onboarded());
    QVERIFY(h.drain());
    QCOMPARE(h.store().readLanguage(), AppLanguage(AppLanguage::japanese));
    QCOMPARE(h.store().readTheme(), ThemeMode::light);
    QVERIFY(!h.store().readNotifications());
    QVERIFY(h.store().readOnboarded());
    // Finishing with the language already in force loads nothing again.
    QCOMPARE(feedRequests(h, QStringLiteral("ja")), loads);
}

void TestOnboarding::secondTapWhileFinishingChangesNothing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // The four pairs cover the same control twice and each control after the other, so blocking
    // just the control that was tapped is not enough.
    QTest::newRow("start, start") << QStringLiteral("onboardingStart") << QStringLiteral("onboardingStart");
    QTest::newRow("start, skip") << QStringLiteral("onboardingStart") << QStringLiteral("onboardingSkip");
    QTest::newRow("skip, skip") << QStringLiteral("onboardingSkip") << QStringLiteral("onboardingSkip");
    QTest::newRow("skip, start") << QStringLiteral("onboardingSkip") << QStringLiteral("onboardingStart");
}

void TestOnboarding::secondTapWhileFinishingChangesNothing()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(390, 844);
    screen.show();

    // Dark is picked so that applying the choices again would be visible: the mode would go back
    // from system to dark.
    tap(part(screen, "themeTile-dark"));
    tap(part(screen, first));
    QVERIFY(screen.isBusy());
    QCOMPARE(state.themeMode(), ThemeMode::dark);

    // Something else changes the mode meanwhile; a second tap must not apply the screen's choices again.
    state.setThemeMode(ThemeMode::system);
    // Created after the test's own change of mode, so the expected count is zero.
    QSignalSpy changed(&state, &AppState::changed);
    QWidget *again = part(screen, second);
    tap(again);
    // The keyboard is tried as well as the mouse, since a control could ignore clicks and still
    // react to Return.
    again->setFocus(Qt::TabFocusReason);
    QTest::keyClick(again, Qt::Key_Return);
    QTest::qWait(20);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(state.themeMode(), ThemeMode::system);
    QVERIFY(screen.isBusy());
    QVERIFY(!part<QPushButton>(screen, "onboardingStart")->isEnabled());
    QVERIFY(h.drain());
}

void TestOnboarding::layoutByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    // 939 and 940 are the two sides of the border: 940 is the first wide width. The other two rows
    // are well away from it.
    QTest::newRow("939") << 939 << false;
    QTest::newRow("940") << 940 << true;
    QTest::newRow("390") << 390 << false;
    QTest::newRow("1440") << 1440 << true;
}

void TestOnboarding::layoutByWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    AppStateHarness h;
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(width, 900);
    screen.show();
    // Positions are read below, so the window has to be on the display and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QCOMPARE(screen.isWide(), wide);

    QWidget *hero = part(screen, "onboardingHero");
    QWidget *options = part(screen, "onboardingOptions");
    const QRect heroBox = inScreen(screen, hero);
    const QRect optionsBox = inScreen(screen, options);
    QVERIFY(hero->isVisible());
    QVERIFY(options->isVisible());
    if (wide) {
        // Side by side, the picture panel as high as the window allows, the card centred and at most 560.
        QVERIFY2(heroBox.right() < optionsBox.left(), qPrintable(QStringLiteral("%1 %2").arg(heroBox.right()).arg(optionsBox.left())));
        // The window is 900 high. With the margins of 28 that the resizing test expects, 844 is
        // left for the panel.
        QVERIFY(heroBox.height() > 700);
        QVERIFY(optionsBox.width() <= 560);
        const int columnLeft = heroBox.right();
        QVERIFY(optionsBox.left() - columnLeft > 0);
        // 11 to 12 shares.
        const double share = double(heroBox.width()) / double(width);
        QVERIFY2(share > 0.40 && share < 0.49, qPrintable(QString::number(share)));
    } else {
        // In the narrow layout the panel has a fixed height, whatever the width.
        QCOMPARE(hero->height(), 292);
        QVERIFY(optionsBox.top() > heroBox.bottom());
        QCOMPARE(optionsBox.left(), heroBox.left());
        QCOMPARE(optionsBox.width(), heroBox.width());
        // The card fills the column and the wide layout's limit of 560 does not apply: at 939 it
        // must be wider than 879, at 390 wider than 330.
        QVERIFY(optionsBox.width() > width - 60);
    }
    QVERIFY(h.drain());
}

void TestOnboarding::switchesLayoutWhenResizedAndScrollsWhenLow()
{
    AppStateHarness h;
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(1440, 940);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(screen.isWide());
    // Picked in the wide layout, to be looked for again after the switch to the narrow one.
    tap(part(screen, "themeTile-dark"));

    screen.resize(600, 800);
    QTRY_VERIFY(!screen.isWide());
    QWidget *hero = part(screen, "onboardingHero");
    QTRY_COMPARE(hero->height(), 292);
    QVERIFY(hero->isVisible());
    // The choices survive the change of shape.
    QCOMPARE(part(screen, "themeTile-dark")->property("selected").toBool(), true);
    // The narrow column scrolls to reach the card's foot.
    QScrollArea *column = nullptr;
    // Hidden scroll areas are passed over, since the one in use depends on the layout. If several
    // were visible the last would be taken; if none is, the check below stops the test before the
    // pointer is used.
    for (QScrollArea *scroll : screen.findChildren<QScrollArea *>())
        if (scroll->isVisible())
            column = scroll;
    QVERIFY(column);
    QTRY_VERIFY(column->verticalScrollBar()->maximum() > 0);

    // Wide but low: the card scrolls beside the picture panel.
    screen.resize(1200, 480);
    QTRY_VERIFY(screen.isWide());
    // The picture panel takes the window's height, less the margins, not its narrow 292.
    QTRY_COMPARE(hero->height(), 480 - 2 * 28);
    // Searched for again, as the visible scroll area need not be the one found in the narrow
    // layout.
    QScrollArea *card = nullptr;
    for (QScrollArea *scroll : screen.findChildren<QScrollArea *>())
        if (scroll->isVisible())
            card = scroll;
    QVERIFY(card);
    QVERIFY(card->isAncestorOf(part(screen, "onboardingOptions")));
    // With the panel outside the scroll area, scrolling the card leaves the picture where it is.
    QVERIFY(!card->isAncestorOf(hero));
    QTRY_VERIFY(card->verticalScrollBar()->maximum() > 0);
    QVERIFY(h.drain());
}

void TestOnboarding::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    // Two themes by two sizes make four rows, named like light-1440x940. The name also ends up in
    // the file names, so it must stay unique and fit for a file name.
    for (bool dark : {false, true})
        for (QSize size : {QSize(1440, 940), QSize(390, 844)})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2x%3")
                                         .arg(dark ? "dark" : "light")
                                         .arg(size.width())
                                         .arg(size.height())))
                << dark << size;
}

void TestOnboarding::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    m_theme->setMode(dark ? ThemeMode::dark : ThemeMode::light);
    // A failed check returns early from the test; the guard still puts the shared controller back
    // to light.
    auto restore = qScopeGuard([this] { m_theme->setMode(ThemeMode::light); });

    AppStateHarness h;
    h.writeIni("[General]\nsettings.language=en\n");
    AppState &state = h.load();
    OnboardingScreen screen(state);
    screen.resize(size);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // The picture may not be there as soon as the window is, and a grab before that would record a
    // panel without it.
    QTRY_VERIFY_WITH_TIMEOUT(screen.heroShowsPicture(), 5000);

    bool saved = true;
    // Failures are gathered in a flag and checked at the end, because QVERIFY contains a plain
    // return and cannot be used in a lambda that returns an image.
    auto shoot = [&](const QString &step) -> QImage {
        QTest::qWait(30);
        const QImage shot = screen.grab().toImage();
        // The save stands before the && so that it still runs after an earlier one has failed.
        saved = shot.save(m_out + QStringLiteral("/onboarding-%1-%2.png").arg(step, tag)) && saved;
        return shot;
    };
    // The whole narrow column, as if the window were tall enough.
    auto shootColumn = [&](const QString &step) {
        // The wide layout has no single column to show, so there this does nothing.
        if (screen.isWide())
            return;
        const QSize old = screen.size();
        QWidget *options = part(screen, "onboardingOptions");
        // Only the height grows, down to the card's foot plus 40, so the layout stays narrow. The
        // old size is put back afterwards, so that the next ordinary shot has the row's size
        // again.
        screen.resize(old.width(), inScreen(screen, options).bottom() + 40);
        QTest::qWait(30);
        QVERIFY(screen.grab().save(m_out + QStringLiteral("/onboarding-%1-full-%2.png").arg(step, tag)));
        screen.resize(old);
        QTest::qWait(10);
    };

    // Kept for the colour check at the end; nothing has been picked at this point.
    const QImage first = shoot(QStringLiteral("1-welcome"));
    shootColumn(QStringLiteral("1-welcome"));

    tap(part(screen, "languageTile-zh-CN"));
    // Waits for the new label, so that the next shot does not show the previous language.
    QTRY_COMPARE(part<QPushButton>(screen, "onboardingStart")->text(), QStringLiteral("开始阅读"));
    tap(part(screen, "themeTile-dark"));
    tap(part(screen, "onboardingNotifications"));
    shoot(QStringLiteral("2-chosen"));
    shootColumn(QStringLiteral("2-chosen"));

    tap(part(screen, "languageTile-ru"));
    QTRY_COMPARE(part(screen, "onboardingSkip")->accessibleName(), L10n(AppLanguage::russian).t("skip"));
    shoot(QStringLiteral("3-russian"));

    tap(part(screen, "onboardingStart"));
    // Taken right after the tap on start, to show the screen while it is busy.
    shoot(QStringLiteral("4-finishing"));
    shootColumn(QStringLiteral("4-finishing"));

    QVERIFY(saved);
    // The backdrop stays light under either theme: picking or having dark does not darken the onboarding.
    const QColor corner = first.pixelColor(6, first.height() - 6);
    QVERIFY2(corner.lightness() > 200, qPrintable(corner.name()));
    QVERIFY(h.drain());
}

// Provides main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
