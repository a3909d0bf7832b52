// The splash: when it reports completion (once, never after it went), its entrance animation and
// progress bar, and the width at which the brand mark turns compact.

#include "features/splash/splash_screen.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

using namespace std::chrono_literals;

class TestSplashScreen : public QObject {
    Q_OBJECT

private slots:
    void defaultTiming();
    void callsOnDoneOnceAfterItsTime();
    void startsWhenFirstShownNotWhenMade();
    void animationRunsFromHiddenAndLowToInPlace();
    void removedEarlyCallsNothing();
    void resizeAndLanguageChangeDoNotCallAgain();
    void compactBelow700_data();
    void compactBelow700();
};

void TestSplashScreen::defaultTiming()
{
    const SplashTiming timing;
    QCOMPARE(timing.entrance, 1100ms);
    QCOMPARE(timing.progress, 1350ms);
    QCOMPARE(timing.done, 1700ms);
}

void TestSplashScreen::callsOnDoneOnceAfterItsTime()
{
    int calls = 0;
    qint64 calledAfter = -1;
    QElapsedTimer clock;
    SplashScreen splash(
        [&]() {
            ++calls;
            calledAfter = clock.elapsed();
        },
        nullptr, SplashTiming{100ms, 120ms, 250ms});
    splash.resize(800, 600);
    clock.start();
    splash.show();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 3000);
    QVERIFY2(calledAfter >= 248, qPrintable(QString::number(calledAfter))); // never early
    QVERIFY(splash.isDone());
    QTest::qWait(300);
    QCOMPARE(calls, 1);
}

void TestSplashScreen::startsWhenFirstShownNotWhenMade()
{
    int calls = 0;
    SplashScreen splash([&calls]() { ++calls; }, nullptr, SplashTiming{50ms, 50ms, 80ms});
    QTest::qWait(150);
    QVERIFY(!splash.hasStarted());
    QCOMPARE(calls, 0);
    splash.show();
    QVERIFY(splash.hasStarted());
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);
    // Hiding and showing again does not start it over.
    splash.hide();
    splash.show();
    QTest::qWait(200);
    QCOMPARE(calls, 1);
}

void TestSplashScreen::animationRunsFromHiddenAndLowToInPlace()
{
    SplashScreen splash({}, nullptr, SplashTiming{300ms, 400ms, 5000ms});
    splash.resize(800, 600);
    QCOMPARE(splash.fade(), 0.0);
    splash.show();
    QVERIFY(splash.fade() < 0.05);
    QVERIFY(splash.slide() > 17.0);
    QVERIFY(splash.progressValue() < 0.05);
    QTest::qWait(150);
    // Half way: visible and rising, the eased fade ahead of linear time.
    QVERIFY(splash.fade() > 0.3 && splash.fade() < 1.0);
    QVERIFY(splash.slide() > 0.0 && splash.slide() < 18.0);
    QTRY_COMPARE_WITH_TIMEOUT(splash.fade(), 1.0, 2000);
    QCOMPARE(splash.slide(), 0.0);
    // The bar fills more slowly than the block moves in.
    QVERIFY(splash.progressValue() < 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(splash.progressValue(), 1.0, 2000);
    QVERIFY(!splash.isDone());
}

void TestSplashScreen::removedEarlyCallsNothing()
{
    int calls = 0;
    auto *splash = new SplashScreen([&calls]() { ++calls; }, nullptr, SplashTiming{50ms, 50ms, 100ms});
    splash->show();
    QTest::qWait(30);
    delete splash;
    QTest::qWait(200);
    QCOMPARE(calls, 0);
}

void TestSplashScreen::resizeAndLanguageChangeDoNotCallAgain()
{
    int calls = 0;
    SplashScreen splash([&calls]() { ++calls; }, nullptr, SplashTiming{50ms, 50ms, 150ms});
    splash.resize(800, 600);
    splash.show();
    QTest::qWait(40);
    splash.resize(390, 844);
    splash.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);
    splash.resize(1440, 940);
    splash.setLocale(QLocale(QLocale::French));
    QTest::qWait(200);
    QCOMPARE(calls, 1);
}

void TestSplashScreen::compactBelow700_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::newRow("699") << 699 << true;
    QTest::newRow("700") << 700 << false;
    QTest::newRow("390") << 390 << true;
    QTest::newRow("1440") << 1440 << false;
}

void TestSplashScreen::compactBelow700()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    SplashScreen splash({});
    splash.resize(width, 800);
    QCOMPARE(splash.isCompact(), compact);
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
