// The splash: when it reports completion (once, never after it went), its entrance animation and
// progress bar, and the width at which the brand mark turns compact.

#include "features/splash/splash_screen.h"

#include "core/widgets/image_loader.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QLinearGradient>
#include <QTest>

#include <algorithm>
#include <cmath>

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
    void backdropLayersPictureFadeAndCircle();
    void firstFrameIsTheBackdropAlone_data();
    void firstFrameIsTheBackdropAlone();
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

namespace {

// The backdrop gradient's colour at row y of a window h high.
QColor gradientAt(int y, int h)
{
    const QLinearGradient g = SplashScreen::backdrop(QRectF(0, 0, 1, h));
    const QColor top = g.stops().first().second;
    const QColor bottom = g.stops().last().second;
    const qreal t = qreal(y) / (h - 1);
    return QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                            top.greenF() + (bottom.greenF() - top.greenF()) * t,
                            top.blueF() + (bottom.blueF() - top.blueF()) * t);
}

int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// How far a row of the frame strays from the plain gradient, on average over its first fifth (clear of the
// centred block, the foot line and the circle).
double rowDeparture(const QImage &frame, int y)
{
    const QColor plain = gradientAt(y, frame.height());
    const int n = frame.width() / 5;
    double sum = 0;
    for (int x = 0; x < n; ++x)
        sum += distance(frame.pixelColor(x, y), plain);
    return sum / n;
}

} // namespace

// Back to front: the gradient, the mountains in the bottom 55 % fading in from the band's top edge, the
// pale circle in the upper end corner. The picture is composed off the UI thread and arrives shortly after
// the first frame; a resize composes it again for the new size.
void TestSplashScreen::backdropLayersPictureFadeAndCircle()
{
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    ImageLoader loader(options);
    SplashScreen splash([]() {}, nullptr, SplashTiming{50ms, 50ms, 10s});
    for (const QSize size : {QSize(800, 600), QSize(640, 900)}) {
        splash.resize(size);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTRY_VERIFY_WITH_TIMEOUT(splash.backdropHasPicture(), 5000);
        const QImage frame = splash.grab().toImage();
        QCOMPARE(frame.size(), size);
        const int h = size.height();
        const int bandTop = int(std::lround(h * 0.45));

        // Above the band and in its first rows the gradient alone (away from the circle and the block).
        QVERIFY2(distance(frame.pixelColor(10, 10), gradientAt(10, h)) <= 2, "top-left is not the gradient");
        QVERIFY2(rowDeparture(frame, bandTop - 4) <= 1.0, "the picture shows above its band");
        QVERIFY2(rowDeparture(frame, bandTop + 1) <= 1.5, "the band does not fade in from its top edge");
        // Near the foot the picture shows through at full strength of its fade.
        const double foot = rowDeparture(frame, h - 40);
        QVERIFY2(foot > 4.0, qPrintable(QStringLiteral("no picture at the foot (%1)").arg(foot)));
        QVERIFY(rowDeparture(frame, h - 40) > rowDeparture(frame, bandTop + 20));

        // The circle: 330 across, its box 100 above and 80 beyond the end edge; centre (w + 80 - 165, 65).
        const int w = size.width();
        const QPoint inside(w + 80 - 165, 30);
        const QPoint outside(w + 80 - 330 - 20, 30);
        const QColor plain = gradientAt(30, h);
        QVERIFY2(frame.pixelColor(inside).red() < plain.red() - 10, "no tinted circle in the upper end corner");
        QVERIFY2(distance(frame.pixelColor(outside), plain) <= 2, "the circle reaches past its edge");
    }
}

void TestSplashScreen::firstFrameIsTheBackdropAlone_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1440x940") << QSize(1440, 940);
    QTest::newRow("390x844") << QSize(390, 844);
    QTest::newRow("odd height") << QSize(801, 601);
}

// The frame painted before the picture is decoded: the gradient in full rows, no text (the block starts
// fully transparent), and above the picture's band exactly the rows of the backdrop that replaces it, so
// nothing jumps when the picture arrives.
void TestSplashScreen::firstFrameIsTheBackdropAlone()
{
    QFETCH(QSize, size);
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    ImageLoader loader(options);
    SplashScreen splash([]() {}, nullptr, SplashTiming{50ms, 50ms, 10s});
    splash.resize(size);
    const QImage first = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!splash.backdropHasPicture());
    const int w = size.width();
    const int h = size.height();
    const int clearOfCircle = std::min(w, w + 80 - 330) - 1; // columns left of the circle's box
    QVERIFY(clearOfCircle > 0);
    for (int y = 0; y < h; ++y) {
        const QRgb edge = first.pixel(0, y);
        for (int x = 1; x < (y < 230 ? clearOfCircle : w); ++x) {
            if (first.pixel(x, y) != edge)
                QFAIL(qPrintable(QStringLiteral("row %1 is not one colour (column %2)").arg(y).arg(x)));
        }
    }
    QCOMPARE(first.pixel(0, 0), qRgb(0xDD, 0xE9, 0xFF));
    QCOMPARE(first.pixel(0, h - 1), qRgb(0xF8, 0xFB, 0xFF));

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QTRY_VERIFY_WITH_TIMEOUT(splash.backdropHasPicture(), 5000);
    const QImage composed = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int bandTop = int(std::lround(h * 0.45));
    for (int y = 0; y < bandTop; ++y) {
        if (composed.pixel(0, y) != first.pixel(0, y))
            QFAIL(qPrintable(QStringLiteral("row %1 changes when the picture arrives").arg(y)));
    }
}

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
