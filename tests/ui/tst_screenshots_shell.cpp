// Pictures of the root view with the main shell for people to look at: wide, compact and narrow, on home
// and while reading, light and dark. Written to "screenshots/" beside the test executable as
// shell-<mode>-<view>-<theme>.png. The checks only make sure the pictures show what they should (the
// mode, the theme), not how it looks.

#include "app.h"
#include "core/state/app_state.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/story_feed_view.h"
#include "features/article/article_route.h"
#include "features/shell/main_shell.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;
using H = AppStateHarness;

namespace {

qreal meanLightness(const QImage &image)
{
    qint64 sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            sum += QColor(image.pixel(x, y)).lightness();
            ++n;
        }
    return n ? qreal(sum) / n : 0;
}

// Pictures load in the background: grab until two pictures in a row are the same.
QImage settledGrab(QWidget *widget)
{
    return uitest::settledGrab(widget, {.intervalMs = 100, .steadyAfter = -1});
}

// The settings of a reader past onboarding, in `language` and the light or dark theme.
QByteArray onboardedSettings(const QString &language, bool dark)
{
    return QStringLiteral("[General]\nsettings.language=%1\nsettings.onboarded=true\nsettings.theme=%2\n")
        .arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light"))
        .toUtf8();
}

// Three tabs open, the middle one read.
void openReading(AppState &state)
{
    for (const char *id : {"global-governance", "ai-future", "climate-summit"})
        state.openArticle(*state.repository().byId(QString::fromLatin1(id)));
    state.activateTab(QStringLiteral("ai-future"));
}

// A splash over in moments and no fades: the pictures show the shell at once.
AppTiming quickTiming()
{
    AppTiming timing;
    timing.splash = SplashTiming{10ms, 10ms, 20ms};
    timing.crossFade = 0ms;
    timing.themeChange = 0ms;
    return timing;
}

} // namespace

class TestScreenshotsShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shell_data();
    void shell();
    void pushBanner();
    void keyboardFocus();
    void acrossModes_data();
    void acrossModes();
    void fadeMiddle_data();
    void fadeMiddle();

private:
    QString m_out;
    QHash<QString, qreal> m_lightness;
};

void TestScreenshotsShell::initTestCase()
{
    m_out = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_out));
}

void TestScreenshotsShell::shell_data()
{
    QTest::addColumn<QSize>("size");
    // home, reading (three tabs, one active), saved (a section without its screen yet), six-tabs (more tabs
    // than the strip shows), page (narrow: a pushed article)
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    for (bool dark : {false, true}) {
        const QString t = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Common window sizes, English and Chinese (the English home at 1440 and 390 is among the
        // pictures below).
        const QList<std::pair<QSize, QStringList>> homes{{QSize(1280, 800), {"en", "zh-CN"}},
                                                         {QSize(800, 700), {"en", "zh-CN"}},
                                                         {QSize(1440, 940), {"zh-CN"}},
                                                         {QSize(390, 844), {"zh-CN"}}};
        for (const auto &[size, languages] : homes) {
            for (const QString &language : languages)
                QTest::addRow("home-%dx%d-%s-%s", size.width(), size.height(), qPrintable(language), qPrintable(t))
                    << size << "home" << dark << language;
        }
        QTest::addRow("wide-home-%s", qPrintable(t)) << QSize(1440, 940) << "home" << dark << QStringLiteral("en");
        QTest::addRow("wide-reading-%s", qPrintable(t)) << QSize(1440, 940) << "reading" << dark << QStringLiteral("en");
        QTest::addRow("wide-saved-%s", qPrintable(t)) << QSize(1440, 940) << "saved" << dark << QStringLiteral("en");
        QTest::addRow("wide-six-tabs-%s", qPrintable(t)) << QSize(1180, 800) << "six-tabs" << dark << QStringLiteral("en");
        QTest::addRow("compact-home-%s", qPrintable(t)) << QSize(1000, 800) << "home" << dark << QStringLiteral("en");
        QTest::addRow("compact-reading-%s", qPrintable(t)) << QSize(1000, 800) << "reading" << dark << QStringLiteral("en");
        QTest::addRow("narrow-home-%s", qPrintable(t)) << QSize(390, 844) << "home" << dark << QStringLiteral("en");
        QTest::addRow("narrow-page-%s", qPrintable(t)) << QSize(390, 844) << "page" << dark << QStringLiteral("en");
    }
}

void TestScreenshotsShell::shell()
{
    QFETCH(QSize, size);
    QFETCH(QString, view);
    QFETCH(bool, dark);
    QFETCH(QString, language);
    H h;
    h.writeIni(onboardedSettings(language, dark));
    AppState &state = h.load();
    QVERIFY(h.drain());
    if (view == QLatin1String("reading"))
        openReading(state);
    if (view == QLatin1String("saved"))
        state.setSection(3);
    if (view == QLatin1String("six-tabs")) {
        // More than the strip holds at this width: the last one opened is active and must show.
        int opened = 0;
        for (const NewsArticle &article : state.repository().articles()) {
            if (opened < 6 && article.availableIn(state.language())) {
                state.openArticle(article);
                ++opened;
            }
        }
        QCOMPARE(opened, 6);
    }
    TidraNewsApp app(state, nullptr, quickTiming());
    app.pages()->setAnimationsEnabled(false);
    app.resize(size);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Shell, 3000);
    auto *shell = qobject_cast<MainShell *>(app.screenWidget());
    QVERIFY(shell);
    QCOMPARE(shell->mode(), widthModeFor(size.width()));
    if (view == QLatin1String("page")) {
        openStory(shell, state, *state.repository().byId(QStringLiteral("ai-future")));
        QCOMPARE(app.pages()->depth(), 1);
    }

    const QImage picture = settledGrab(&app);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(picture.save(m_out + QStringLiteral("/shell-%1.png").arg(tag)));
    m_lightness.insert(tag, meanLightness(picture));
    if (dark) {
        const QString twin = QString(tag).replace(QStringLiteral("dark"), QStringLiteral("light"));
        QVERIFY(m_lightness.contains(twin));
        QVERIFY2(m_lightness[tag] + 60 < m_lightness[twin], "the dark shell is not darker");
    }
    app.close();
    QVERIFY(h.drain());
}

// The push banner across the top of the wide shell, with a title long enough to wrap.
void TestScreenshotsShell::pushBanner()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\nsettings.theme=light\n");
    AppStateSetup setup = h.setup();
    setup.pushOptions = CloudOptions{"key", "app", "project", "sender"};
    std::optional<std::unique_ptr<AppState>> loaded = H::awaitValue(AppState::load(h.platform.registry, setup));
    QVERIFY(loaded);
    h.state = std::move(*loaded);
    QVERIFY(h.drain());
    AppTiming timing;
    timing.splash = SplashTiming{10ms, 10ms, 20ms};
    timing.crossFade = 0ms;
    timing.themeChange = 0ms;
    TidraNewsApp app(*h.state, nullptr, timing);
    app.resize(1440, 940);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Shell, 3000);
    h.platform.cloudCore->emitMessage(CloudMessage{
        QStringLiteral("Breaking: markets rally as talks resume"),
        QStringLiteral("Stocks rose across Asia and Europe after negotiators agreed to meet again next week; "
                       "analysts expect the rally to continue while the talks last, and bond yields eased."),
        {}});
    QTRY_VERIFY(app.pushBanner());
    const QImage picture = settledGrab(&app);
    QVERIFY(picture.save(m_out + QStringLiteral("/shell-push-banner.png")));
    app.close();
    QVERIFY(h.drain());
}

// The start-up fade halfway from the splash to the shell, which must already show the finished home.
void TestScreenshotsShell::fadeMiddle_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    for (bool dark : {false, true}) {
        for (const char *language : {"en", "de"})
            QTest::addRow("%s-%s", language, dark ? "dark" : "light") << dark << QString::fromLatin1(language);
    }
}

void TestScreenshotsShell::fadeMiddle()
{
    QFETCH(bool, dark);
    QFETCH(QString, language);
    H h;
    h.writeIni(onboardedSettings(language, dark));
    AppState &state = h.load();
    QVERIFY(h.drain());
    AppTiming timing;
    timing.splash = SplashTiming{100ms, 150ms, 400ms};
    timing.crossFade = 4000ms;
    timing.themeChange = 0ms;
    TidraNewsApp app(state, nullptr, timing);
    app.resize(1440, 940);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_VERIFY_WITH_TIMEOUT(app.isSwitching(), 5000);
    const QImage from = app.fadeFrame(0).toImage();
    const QImage middle = app.fadeFrame(0.5).toImage();
    const QImage to = app.fadeFrame(1).toImage();
    QVERIFY(!middle.isNull());
    QVERIFY(middle != from && middle != to);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(middle.save(m_out + QStringLiteral("/shell-fade-middle-%1.png").arg(tag)));
    QVERIFY(to.save(m_out + QStringLiteral("/shell-fade-end-%1.png").arg(tag)));
    app.close();
    QVERIFY(h.drain());
}

// The keyboard's focus on a story of the home feed, with its ring, after Tab from the top of the window.
void TestScreenshotsShell::keyboardFocus()
{
    H h;
    h.writeIni("[General]\nsettings.language=en\nsettings.onboarded=true\nsettings.theme=light\n");
    AppState &state = h.load();
    QVERIFY(h.drain());
    TidraNewsApp app(state, nullptr, quickTiming());
    app.resize(1440, 940);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    app.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Shell, 3000);
    // The home fills its feed in a refresh of its own, after the shell is in place; the keys below turn
    // no event loop.
    const auto feedReady = [&app] {
        const QList<StoryFeedView *> feeds = app.findChildren<StoryFeedView *>();
        return std::any_of(feeds.begin(), feeds.end(), [](const StoryFeedView *view) {
            return view->isVisible() && view->count() > 0 && (view->focusPolicy() & Qt::TabFocus);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(feedReady(), 3000);
    StoryFeedView *feed = nullptr;
    for (int i = 0; i < 200 && !feed; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app, Qt::Key_Tab);
        feed = qobject_cast<StoryFeedView *>(QApplication::focusWidget());
    }
    QVERIFY2(feed, "Tab never reaches the home feed");
    QTest::keyClick(feed, Qt::Key_Right);
    QVERIFY(feed->showsFocus(1));
    const QImage picture = settledGrab(&app);
    QVERIFY(picture.save(m_out + QStringLiteral("/shell-wide-home-keyboard-focus.png")));
    app.close();
    QVERIFY(h.drain());
}

// One window taken through the common sizes, across every width mode and back, on home and while reading,
// in two scripts: shell-across-<view>-<language>-<theme>-<step>-<size>.png. The shell rearranges itself at
// each step; coming back to where it started it must look as it did then.
void TestScreenshotsShell::acrossModes_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("language");
    for (const char *view : {"home", "reading"})
        for (const char *language : {"en", "ja"})
            for (bool dark : {false, true})
                QTest::addRow("%s-%s-%s", view, language, dark ? "dark" : "light")
                    << QString::fromLatin1(view) << dark << QString::fromLatin1(language);
}

void TestScreenshotsShell::acrossModes()
{
    QFETCH(QString, view);
    QFETCH(bool, dark);
    QFETCH(QString, language);
    H h;
    h.writeIni(onboardedSettings(language, dark));
    AppState &state = h.load();
    QVERIFY(h.drain());
    if (view == QLatin1String("reading"))
        openReading(state);
    TidraNewsApp app(state, nullptr, quickTiming());
    app.pages()->setAnimationsEnabled(false);
    app.resize(1440, 940);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_COMPARE_WITH_TIMEOUT(app.screen(), TidraNewsApp::Screen::Shell, 3000);
    auto *shell = qobject_cast<MainShell *>(app.screenWidget());
    QVERIFY(shell);

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QImage first;
    QImage last;
    int step = 0;
    for (const QSize size : {QSize(1440, 940), QSize(1280, 800), QSize(800, 700), QSize(390, 844), QSize(1440, 940)}) {
        app.resize(size);
        QCOMPARE(shell->mode(), widthModeFor(size.width()));
        const QImage picture = settledGrab(&app);
        QVERIFY(picture.save(m_out + QStringLiteral("/shell-across-%1-%2-%3x%4.png")
                                         .arg(tag)
                                         .arg(step++)
                                         .arg(size.width())
                                         .arg(size.height())));
        if (first.isNull())
            first = picture;
        last = picture;
    }
    QVERIFY2(last == first, "back at its first size the window does not look as it did");
    app.close();
    QVERIFY(h.drain());
}

QTEST_MAIN(TestScreenshotsShell)
#include "tst_screenshots_shell.moc"
