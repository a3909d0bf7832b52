// The home screen with the demo content, wide and narrow, light and dark, saved as PNGs beside the test
// binary for people to look at: the window as it opens, and the whole page.

#include "features/home/home_screen.h"

#include "core/widgets/fonts.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/theme_controller.h"
#include "support/app_state_harness.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

QImage settledGrab(QWidget *widget)
{
    QImage last = widget->grab().toImage();
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(60);
        const QImage next = widget->grab().toImage();
        if (next == last && i > 4)
            return next;
        last = next;
    }
    return last;
}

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
    QString m_dir;
    std::unique_ptr<ImageLoader> m_loader;
};

void TestHomeScreenshots::initTestCase()
{
    registerBundledFonts();
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    m_loader = std::make_unique<ImageLoader>(options);
    m_dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QVERIFY(QDir().mkpath(m_dir));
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

    ThemeController theme;
    theme.setTransitionDuration(0);
    theme.setMode(dark ? ThemeMode::dark : ThemeMode::light);

    QWidget frame;
    frame.setLocale(state.language().locale());
    theme.attach(&frame);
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
    auto *host = new OverlayHost(&frame);
    host->setAnimationsEnabled(false);
    new PageStack(&frame);
    frame.resize(window);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(home->refreshCount() > 0);

    const QString name = QStringLiteral("home-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const QImage shot = settledGrab(&frame);
    QVERIFY(shot.save(QDir(m_dir).filePath(name + QStringLiteral(".png"))));

    // The whole page: the window made as tall as the page.
    QScrollArea *area = home->currentLayout();
    const int full = area->widget()->heightForWidth(area->viewport()->width());
    const int height = std::max(window.height(), full > 0 ? full : area->widget()->sizeHint().height());
    frame.resize(window.width(), height);
    QImage whole = settledGrab(&frame);
    if (whole.height() > 2 * window.height()) {
        // The page's foot at full size: the channel highlights' end and the footer.
        QVERIFY(whole.copy(0, whole.height() - window.height(), window.width(), window.height())
                    .save(QDir(m_dir).filePath(name + QStringLiteral("-end.png"))));
    }
    if (window.width() < 600) {
        // Cut into columns side by side, easier to look at in one piece.
        const int slice = 1400;
        const int columns = (whole.height() + slice - 1) / slice;
        QImage tiles(columns * (window.width() + 12), slice, QImage::Format_RGB32);
        tiles.fill(Qt::gray);
        QPainter painter(&tiles);
        for (int c = 0; c < columns; ++c)
            painter.drawImage(QPoint(c * (window.width() + 12), 0), whole.copy(0, c * slice, window.width(), slice));
        painter.end();
        whole = tiles;
    }
    QVERIFY(whole.save(QDir(m_dir).filePath(name + QStringLiteral("-full.png"))));
}

QTEST_MAIN(TestHomeScreenshots)
#include "tst_home_screenshots.moc"
