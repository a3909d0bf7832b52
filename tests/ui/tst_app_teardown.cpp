// The whole application along two everyday paths that restyle or remake widgets while others are handling
// an event: the theme chosen on the settings screen (the toolkit restyles every widget while the sidebar
// follows the palette), and a window made narrow while the read-aloud bar's full player is open (the shell
// is remade under the player, which its bar hands on or closes). Each must leave the program
// alive, no widget deleted under the restyle and no focus pointer on a widget that is gone.

#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/theme_controller.h"
#include "features/shell/main_shell.h"
#include "support/app_probe.h"

#include <QTest>
#include <QWindow>

using H = AppStateHarness;

Q_DECLARE_METATYPE(ThemeMode)

class TestAppTeardown : public QObject {
    Q_OBJECT

private slots:
    void themeChosenOnTheSettingsScreen_data();
    void themeChosenOnTheSettingsScreen();
    void narrowWindowWithTheFullPlayerOpen_data();
    void narrowWindowWithTheFullPlayerOpen();
};

void TestAppTeardown::themeChosenOnTheSettingsScreen_data() {
    QTest::addColumn<QSize>("size");
    // Wide shows the expanded sidebar with its word mark, which follows the palette; compact and narrow
    // have other parts that do.
    QTest::newRow("wide") << QSize(1280, 800);
    QTest::newRow("compact") << QSize(1000, 800);
    QTest::newRow("narrow") << QSize(390, 844);
}

void TestAppTeardown::themeChosenOnTheSettingsScreen() {
    QFETCH(QSize, size);
    H h;
    AppState &state = apptest::loadState(h, QStringLiteral("en"), true);
    apptest::AppWindow w(state, size);
    QVERIFY(w.start());
    apptest::TeardownProbe probe;
    if (QWidget *item = apptest::shownChild(w.app.get(), QStringLiteral("sidebarItem4")))
        apptest::clickThroughWindow(item);
    else
        state.setSection(4);
    QTRY_VERIFY(apptest::shownChildOfClass(w.app.get(), "ProfileScreen"));

    const QList<ThemeMode> choices{ThemeMode::dark, ThemeMode::light, ThemeMode::system, ThemeMode::dark,
                                   ThemeMode::light};
    for (ThemeMode mode : choices) {
        probe.watch();
        QWidget *screen = apptest::shownChildOfClass(w.app.get(), "ProfileScreen");
        QVERIFY(screen);
        QVERIFY(apptest::tapSettingsRow(screen, QStringLiteral("theme")));
        const QString name = QStringLiteral("themeOption:") + themeModeName(mode);
        QTRY_VERIFY(apptest::shownChild(w.app.get(), name));
        QVERIFY(apptest::waitSteady(apptest::shownChild(w.app.get(), name)));
        probe.watch();
        apptest::clickThroughWindow(apptest::shownChild(w.app.get(), name));
        QTRY_COMPARE_WITH_TIMEOUT(w.app->themeController().mode(), mode, 15000);
        // The closing sheet and the cross-fade run out.
        apptest::pause(450);
        QVERIFY(!w.app->overlays()->hasModal());
        const QStringList faults = probe.takeFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(themeModeName(mode) + QStringLiteral(": ") + faults.join(u'\n')));
    }
    QCOMPARE(state.themeMode(), ThemeMode::light);
    QVERIFY(h.drain());
}

void TestAppTeardown::narrowWindowWithTheFullPlayerOpen_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    QTest::newRow("ja 390x844") << "ja" << QSize(390, 844);
    QTest::newRow("hi 700x800") << "hi" << QSize(700, 800);
    QTest::newRow("en 390x844") << "en" << QSize(390, 844);
}

void TestAppTeardown::narrowWindowWithTheFullPlayerOpen() {
    QFETCH(QString, language);
    QFETCH(QSize, size);
    H h;
    AppState &state = apptest::loadState(h, language, true);
    apptest::AppWindow w(state, QSize(1280, 800));
    QVERIFY(w.start());
    apptest::TeardownProbe probe;
    const std::optional<NewsArticle> article = state.repository().byId(QStringLiteral("global-governance"));
    QVERIFY(article);

    for (int round = 0; round < 2; ++round) {
        state.openArticle(*article);
        QTRY_VERIFY(apptest::shownChildOfClass(w.app.get(), "ReadAloudBar"));
        apptest::pause(50);
        probe.watch();
        apptest::clickThroughWindow(apptest::shownChildOfClass(w.app.get(), "ReadAloudBar"));
        QTRY_VERIFY(w.app->overlays()->hasModal());
        probe.watch();

        w.app->resize(size);
        apptest::pause(300);
        auto *shell = qobject_cast<MainShell *>(w.app->screenWidget());
        QVERIFY(shell);
        QCOMPARE(shell->mode(), WidthMode::Narrow);
        QStringList faults = probe.takeFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

        // And back to wide, where the next round starts.
        w.app->overlays()->closeAll();
        w.app->resize(1280, 800);
        apptest::pause(300);
        faults = probe.takeFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
    QVERIFY(h.drain());
}

QTEST_MAIN(TestAppTeardown)
#include "tst_app_teardown.moc"
