// Putting the theme in force: the mode and the platform's brightness, the text scale's limits on every
// text role, what the window and the application get, and the cross-fade over a theme change.

#include "core/widgets/theme_controller.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

class TestThemeController : public QObject {
    Q_OBJECT

private slots:
    void modeChoosesTheBrightness_data();
    void modeChoosesTheBrightness();
    void systemModeFollowsThePlatform();
    void textScaleIsHeldToItsRange_data();
    void textScaleIsHeldToItsRange();
    void windowAndApplicationFollow();
    void changeCrossFadesOverTheWindow();
    void currentIsTheLiveController();
};

void TestThemeController::modeChoosesTheBrightness_data()
{
    QTest::addColumn<ThemeMode>("mode");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light, system dark") << ThemeMode::light << true << false;
    QTest::newRow("dark, system light") << ThemeMode::dark << false << true;
    QTest::newRow("system light") << ThemeMode::system << false << false;
    QTest::newRow("system dark") << ThemeMode::system << true << true;
}

void TestThemeController::modeChoosesTheBrightness()
{
    QFETCH(ThemeMode, mode);
    QFETCH(bool, systemDark);
    QFETCH(bool, dark);
    ThemeController controller;
    controller.setSystemBrightnessSource([systemDark]() { return systemDark ? Brightness::Dark : Brightness::Light; });
    controller.setMode(mode);
    QCOMPARE(controller.theme().isDark(), dark);
    QCOMPARE(controller.theme().scaffoldBackground(), QColor::fromRgba(dark ? 0xFF070F1D : 0xFFF3F7FD));
}

void TestThemeController::systemModeFollowsThePlatform()
{
    bool dark = false;
    ThemeController controller;
    controller.setSystemBrightnessSource([&dark]() { return dark ? Brightness::Dark : Brightness::Light; });
    controller.setMode(ThemeMode::system);
    QSignalSpy changed(&controller, &ThemeController::themeChanged);
    QVERIFY(!controller.theme().isDark());
    dark = true;
    controller.refreshSystemBrightness();
    QVERIFY(controller.theme().isDark());
    QCOMPARE(changed.size(), 1);
    controller.refreshSystemBrightness(); // no change, no notice
    QCOMPARE(changed.size(), 1);
    // A fixed mode ignores the platform.
    controller.setMode(ThemeMode::light);
    dark = true;
    controller.refreshSystemBrightness();
    QVERIFY(!controller.theme().isDark());

    // The platform's own brightness still shows through the theme's palette: the offscreen platform is
    // light, and a dark theme in force does not fool the system mode into staying dark.
    ThemeController following;
    following.setMode(ThemeMode::dark);
    QVERIFY(QGuiApplication::palette().color(QPalette::Window).lightness() < 60);
    QCOMPARE(ThemeController::platformBrightness(), Brightness::Light);
    QVERIFY(QGuiApplication::palette().color(QPalette::Window).lightness() < 60); // ours is back
    following.setMode(ThemeMode::system);
    QVERIFY(!following.theme().isDark());
}

void TestThemeController::textScaleIsHeldToItsRange_data()
{
    QTest::addColumn<qreal>("stored");
    QTest::addColumn<qreal>("used");
    QTest::newRow("0.5 shows 0.85") << 0.5 << 0.85;
    QTest::newRow("1.12 stays") << 1.12 << 1.12;
    QTest::newRow("2 shows 1.3") << 2.0 << 1.3;
    QTest::newRow("not a number shows 1") << qQNaN() << 1.0;
}

void TestThemeController::textScaleIsHeldToItsRange()
{
    QFETCH(qreal, stored);
    QFETCH(qreal, used);
    ThemeController controller;
    controller.setMode(ThemeMode::light);
    const qreal bodyAtOne = controller.theme().textStyle(TextRole::BodyLarge).fontSize;
    const qreal titleAtOne = controller.theme().textStyle(TextRole::TitleMedium).fontSize;
    controller.setTextScale(stored);
    QCOMPARE(controller.textScale(), used);
    // Every role scales, not only the body.
    QCOMPARE(controller.theme().textStyle(TextRole::BodyLarge).fontSize, bodyAtOne * used);
    QCOMPARE(controller.theme().textStyle(TextRole::TitleMedium).fontSize, titleAtOne * used);
}

void TestThemeController::windowAndApplicationFollow()
{
    ThemeController controller;
    controller.setMode(ThemeMode::light);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("text"), &window);
    controller.attach(&window);
    QCOMPARE(window.palette().color(QPalette::Window), controller.theme().palette().color(QPalette::Window));
    QCOMPARE(label->palette().color(QPalette::Window), controller.theme().palette().color(QPalette::Window));
    // A widget made without a parent and added later (as screens do) and one in its own window alike.
    auto *later = new QLabel(QStringLiteral("later"));
    layout->addWidget(later);
    controller.setMode(ThemeMode::dark);
    auto *afterwards = new QLabel(QStringLiteral("afterwards"));
    layout->addWidget(afterwards);
    QLabel popup(QStringLiteral("own window"));
    for (QLabel *l : {later, afterwards, &popup})
        QCOMPARE(l->palette().color(QPalette::WindowText), controller.theme().palette().color(QPalette::WindowText));
    controller.setMode(ThemeMode::light);
    QCOMPARE(qApp->styleSheet(), controller.theme().applicationStyleSheet());
    controller.setMode(ThemeMode::dark);
    QCOMPARE(label->palette().color(QPalette::Window), controller.theme().palette().color(QPalette::Window));
    QVERIFY(label->palette().color(QPalette::Window).lightness() < 60);
    const qreal before = label->font().pointSizeF();
    controller.setTextScale(1.3);
    QVERIFY(label->font().pointSizeF() > before * 1.25);
}

void TestThemeController::changeCrossFadesOverTheWindow()
{
    ThemeController controller;
    controller.setMode(ThemeMode::light);
    controller.setTransitionDuration(150);
    QWidget window;
    window.resize(400, 300);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A new direction for global governance")));
    controller.attach(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int childrenBefore = int(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size());
    controller.setMode(ThemeMode::dark);
    // The old look lies over the whole window and lets clicks through...
    QWidget *fade = nullptr;
    for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->geometry() == window.rect())
            fade = child;
    QVERIFY(fade);
    QVERIFY(fade->isVisible());
    // ... while the new theme is already in force beneath it; then it goes.
    QVERIFY(window.palette().color(QPalette::Window).lightness() < 60);
    QTRY_COMPARE_WITH_TIMEOUT(int(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()), childrenBefore,
                              2000);

    // A text scale change is no change of look: no fade.
    controller.setTextScale(1.2);
    QCOMPARE(int(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size()), childrenBefore);
}

void TestThemeController::currentIsTheLiveController()
{
    QVERIFY(ThemeController::instance() == nullptr);
    QVERIFY(!ThemeController::current().isDark());
    {
        ThemeController controller;
        controller.setMode(ThemeMode::dark);
        QCOMPARE(ThemeController::instance(), &controller);
        QVERIFY(ThemeController::current().isDark());
        ThemeController second; // a second one does not take over
        QCOMPARE(ThemeController::instance(), &controller);
    }
    QVERIFY(ThemeController::instance() == nullptr);
    QVERIFY(!ThemeController::current().isDark());
}

QTEST_MAIN(TestThemeController)
#include "tst_theme_controller.moc"
