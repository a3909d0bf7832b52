// The home screen with the demo content, wide and narrow, light and dark, saved as PNGs beside the test
// binary for people to look at: the window as it opens, and the whole page.

#include "features/home/home_screen.h"

#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Stand-ins for the shell's panels beside the wide home, so the page gets the room it has there.
class Panel : public QWidget {
public:
    explicit Panel(int width) { setFixedWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const AppTheme &theme = ThemeController::current();
        painter.fillRect(rect(), theme.colors().surface);
        painter.setPen(theme.dividerColor());
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

class TestHomeScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shots_data();
    void shots();

private:
    std::unique_ptr<ImageLoader> m_loader;
};

void TestHomeScreenshots::initTestCase()
{
    m_loader = uitest::prepareScreenTests();
    QVERIFY(!uitest::screenshotDir().isEmpty());
}

void TestHomeScreenshots::shots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("sidebar");
    QTest::addColumn<int>("rail");
    QTest::addColumn<QString>("language");
    QTest::newRow("wide-light") << false << QSize(1440, 940) << 248 << 316 << QStringLiteral("en");
    QTest::newRow("wide-dark") << true << QSize(1440, 940) << 248 << 316 << QStringLiteral("en");
    QTest::newRow("compact-light") << false << QSize(1024, 800) << 76 << 0 << QStringLiteral("en");
    // Where the hero takes its narrow arrangement beside the shell's panels.
    QTest::newRow("wide-1280-light") << false << QSize(1280, 800) << 232 << 316 << QStringLiteral("en");
    QTest::newRow("compact-800-dark") << true << QSize(800, 700) << 84 << 0 << QStringLiteral("zh-CN");
    QTest::newRow("narrow-light") << false << QSize(390, 844) << 0 << 0 << QStringLiteral("en");
    QTest::newRow("narrow-dark") << true << QSize(390, 844) << 0 << 0 << QStringLiteral("en");
    QTest::newRow("narrow-light-zh") << false << QSize(390, 844) << 0 << 0 << QStringLiteral("zh-CN");
}

void TestHomeScreenshots::shots()
{
    QFETCH(bool, dark);
    QFETCH(QSize, window);
    QFETCH(int, sidebar);
    QFETCH(int, rail);
    QFETCH(QString, language);

    AppStateHarness harness;
    harness.writeIni(QByteArray("[General]\nsettings.language=") + language.toLatin1() + "\n");
    // The cards tell ages against the real clock: the demo articles are dated by it too.
    harness.now = QDateTime::currentDateTime();
    AppState &state = harness.load();
    QVERIFY(harness.drain());

    uitest::ThemedWindow themed(state, dark);
    QWidget &frame = themed.frame;
    auto *row = new QHBoxLayout(&frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (sidebar > 0)
        row->addWidget(new Panel(sidebar));
    HomeScreenOptions options;
    options.clock = harness.clock();
    auto *home = new HomeScreen(state, &frame, options);
    row->addWidget(home, 1);
    if (rail > 0)
        row->addWidget(new Panel(rail));
    uitest::addOverlayHost(&frame);
    new PageStack(&frame);
    frame.resize(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(home->refreshCount() > 0);

    const QString name = QStringLiteral("home-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QImage shot = uitest::settledGrab(&frame, uitest::kPatientSettling);
    QVERIFY(uitest::saveScreenshot(shot, name + QStringLiteral(".png")));

    // The whole page: the window made as tall as the page.
    QScrollArea *area = home->currentLayout();
    const int full = area->widget()->heightForWidth(area->viewport()->width());
    const int height = std::max(window.height(), full > 0 ? full : area->widget()->sizeHint().height());
    frame.resize(window.width(), height);
    QImage whole = uitest::settledGrab(&frame, uitest::kPatientSettling);
    if (whole.height() > 2 * window.height()) {
        // The page's foot at full size: the channel highlights' end and the footer.
        QVERIFY(uitest::saveScreenshot(
            whole.copy(0, whole.height() - window.height(), window.width(), window.height()),
            name + QStringLiteral("-end.png")));
    }
    if (window.width() < 600) {
        // Cut into columns side by side, easier to look at in one piece.
        whole = uitest::sideBySide(whole, window.width(), 1400);
    }
    QVERIFY(uitest::saveScreenshot(whole, name + QStringLiteral("-full.png")));
}

QTEST_MAIN(TestHomeScreenshots)
#include "tst_home_screenshots.moc"
