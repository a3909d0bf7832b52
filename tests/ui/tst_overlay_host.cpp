// The window's overlay host: notices and their timing, dialogs and sheets over a scrim, Escape and
// scrim taps, height limits, and that Escape under a sheet never reaches the window's own shortcuts.

#include "core/widgets/overlay_host.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

class TestOverlayHost : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noticeGoesAfterItsTime();
    void newNoticeReplacesTheOldAndRestartsTheClock();
    void noticeSitsAtTheFootAndKeepsClicksOffTheScreenBelowOnlyWhereItIs();
    void escapeClosesTheTopSheetBeforeWindowShortcuts();
    void dismissibleOrNot_data();
    void dismissibleOrNot();
    void tallContentIsHeldToTheMaximumHeight();
    void dialogIsCentredAndNarrowerThanItsMaximum();
    void scrollBarGoesWhenTheContentFitsAgain();
    void lookupFromAnyWidgetInTheWindow();
    void contentTakesTheWindowsLook();
    void focusGoesBackWhereItWasWhenThePanelCloses();
    void panelClosedWhileItsOpenerIsTornDownLeavesNoFocusOnIt();

private:
    std::unique_ptr<QWidget> m_window;
    OverlayHost *m_host = nullptr;
};

static QWidget *tallContent(int height)
{
    auto *content = new QWidget;
    content->setMinimumHeight(height);
    return content;
}

void TestOverlayHost::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(new QLineEdit(m_window.get()));
    m_host = new OverlayHost(m_window.get());
    m_host->setAnimationsEnabled(false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestOverlayHost::cleanup()
{
    m_window.reset();
    m_host = nullptr;
}

void TestOverlayHost::noticeGoesAfterItsTime()
{
    QCOMPARE(OverlayHost::shortNotice, 2000ms);
    QCOMPARE(OverlayHost::longNotice, 4000ms);
    m_host->showNotice(QStringLiteral("Cache cleared"), 150ms);
    QVERIFY(m_host->isNoticeShown());
    QCOMPARE(m_host->noticeText(), QStringLiteral("Cache cleared"));
    QTest::qWait(60);
    QVERIFY(m_host->isNoticeShown());
    QTRY_VERIFY_WITH_TIMEOUT(!m_host->isNoticeShown(), 1000);
    QCOMPARE(m_host->noticeText(), QString());
}

void TestOverlayHost::newNoticeReplacesTheOldAndRestartsTheClock()
{
    m_host->showNotice(QStringLiteral("first"), 200ms);
    QTest::qWait(120);
    m_host->showNotice(QStringLiteral("second"), 200ms);
    QCOMPARE(m_host->noticeText(), QStringLiteral("second"));
    QTest::qWait(120); // past the first one's end
    QVERIFY(m_host->isNoticeShown());
    QCOMPARE(m_window->findChildren<QWidget *>(QStringLiteral("overlayNotice")).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_host->isNoticeShown(), 1000);
}

void TestOverlayHost::noticeSitsAtTheFootAndKeepsClicksOffTheScreenBelowOnlyWhereItIs()
{
    m_host->showNotice(QStringLiteral("Verification mail sent"), 2s);
    auto *notice = m_window->findChild<QWidget *>(QStringLiteral("overlayNotice"));
    QVERIFY(notice);
    const QRect box = notice->geometry();
    QVERIFY(box.bottom() > m_window->height() - 60);
    QVERIFY(qAbs(box.center().x() - m_window->width() / 2) <= 1);
    QVERIFY(box.width() <= 560);
    // Nothing modal: the rest of the window stays reachable.
    QVERIFY(!m_host->hasModal());
    QCOMPARE(m_window->childAt(QPoint(10, 10)) == notice, false);
    // The inset keeps later notices above a floating bottom bar.
    m_host->setNoticeBottomInset(80);
    m_host->showNotice(QStringLiteral("again"), 2s);
    auto notices = m_window->findChildren<QWidget *>(QStringLiteral("overlayNotice"));
    QWidget *latest = nullptr;
    for (QWidget *w : notices)
        if (w->isVisible())
            latest = w;
    QVERIFY(latest);
    QVERIFY(latest->geometry().bottom() < m_window->height() - 80);
}

void TestOverlayHost::escapeClosesTheTopSheetBeforeWindowShortcuts()
{
    int shortcutFired = 0;
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [&shortcutFired]() { ++shortcutFired; });

    QSignalSpy modal(m_host, &OverlayHost::modalChanged);
    auto *field = new QLineEdit;
    OverlayEntry *sheet = m_host->showSheet(field);
    QSignalSpy sheetClosed(sheet, &OverlayEntry::closed);
    OverlayEntry *dialog = m_host->showDialog(new QLabel(QStringLiteral("Sure?")));
    QSignalSpy dialogClosed(dialog, &OverlayEntry::closed);
    QCOMPARE(m_host->entries().size(), 2);
    QCOMPARE(modal.size(), 1);
    QCOMPARE(modal.at(0).at(0).toBool(), true);

    // The dialog on top goes first, then the sheet; the window's Escape never fires meanwhile.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(), Qt::Key_Escape);
    QCOMPARE(dialogClosed.size(), 1);
    QCOMPARE(sheetClosed.size(), 0);
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(sheetClosed.size(), 1);
    QVERIFY(!m_host->hasModal());
    QCOMPARE(modal.size(), 2);
    QCOMPARE(modal.at(1).at(0).toBool(), false);
    QCOMPARE(shortcutFired, 0);

    // With nothing open the window's shortcut has Escape again.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(shortcutFired, 1);
}

void TestOverlayHost::dismissibleOrNot_data()
{
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("dismissible");
    QTest::newRow("sheet") << true << true;
    QTest::newRow("dialog") << false << true;
    QTest::newRow("sheet that must be answered") << true << false;
    QTest::newRow("dialog that must be answered") << false << false;
}

void TestOverlayHost::dismissibleOrNot()
{
    QFETCH(bool, sheet);
    QFETCH(bool, dismissible);
    OverlayOptions options;
    options.dismissible = dismissible;
    auto *content = tallContent(120);
    OverlayEntry *entry = sheet ? m_host->showSheet(content, options) : m_host->showDialog(content, options);
    QSignalSpy closed(entry, &OverlayEntry::closed);

    // A tap on the panel itself never closes it.
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(closed.size(), 0);
    // A tap on the scrim (top-left corner, away from any panel) and Escape close only what may be dismissed.
    QWidget *scrim = content->window()->childAt(QPoint(3, 3));
    QVERIFY(scrim);
    QTest::mouseClick(scrim, Qt::LeftButton, {}, scrim->mapFrom(m_window.get(), QPoint(3, 3)));
    QCOMPARE(closed.size(), dismissible ? 1 : 0);
    if (!dismissible) {
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(closed.size(), 0);
        QVERIFY(m_host->hasModal());
        entry->close();
        QCOMPARE(closed.size(), 1);
    }
    QVERIFY(!m_host->hasModal());
    // The content goes with its panel.
    QPointer<QWidget> gone(content);
    QTRY_VERIFY(gone.isNull());
}

void TestOverlayHost::tallContentIsHeldToTheMaximumHeight()
{
    OverlayOptions options;
    options.maxHeightFraction = 0.5;
    auto *content = tallContent(2000);
    m_host->showSheet(content, options);
    QWidget *panel = m_window->findChild<QWidget *>(QStringLiteral("overlaySheet"));
    QVERIFY(panel);
    QCOMPARE(panel->height(), 350);
    QCOMPARE(panel->geometry().bottom(), m_window->height() - 1);
    QVERIFY(panel->width() <= 640);
    // What does not fit scrolls instead of being cut off.
    QVERIFY(content->height() >= 2000);

    // A pixel limit wins when it is the lower one; it follows the window when that grows.
    m_host->closeAll();
    options.maxHeightFraction = 0.9;
    options.maxHeight = 300;
    m_host->showSheet(tallContent(2000), options);
    panel = nullptr;
    for (QWidget *w : m_window->findChildren<QWidget *>(QStringLiteral("overlaySheet")))
        if (w->isVisible())
            panel = w;
    QVERIFY(panel);
    QCOMPARE(panel->height(), 300);
    m_window->resize(900, 1000);
    QTRY_COMPARE(panel->geometry().bottom(), 999);
}

void TestOverlayHost::dialogIsCentredAndNarrowerThanItsMaximum()
{
    OverlayOptions options;
    options.maxWidth = 480;
    m_host->showDialog(tallContent(100), options);
    QWidget *panel = m_window->findChild<QWidget *>(QStringLiteral("overlayDialog"));
    QVERIFY(panel);
    QCOMPARE(panel->width(), 480);
    QVERIFY(qAbs(panel->geometry().center().x() - m_window->width() / 2) <= 1);
    QVERIFY(qAbs(panel->geometry().center().y() - m_window->height() / 2) <= 1);
    QCOMPARE(panel->height(), 100 + 48); // the content and the dialog's padding
    // In a narrow window the dialog keeps a margin to both edges.
    m_window->resize(390, 700);
    QTRY_COMPARE(panel->width(), 390 - 48);
}

// Wrapping content measured in a low window needs the bar; once the window is tall enough the bar goes and the
// content has the panel's whole width again (the bar narrowed it, which made it measure taller than it is).
void TestOverlayHost::scrollBarGoesWhenTheContentFitsAgain()
{
    m_window->resize(390, 260);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(QString(QStringLiteral("Words that wrap over many lines of a narrow dialog. ")).repeated(12));
    text->setWordWrap(true);
    column->addWidget(text);
    m_host->showDialog(content, {});
    auto *scroll = m_window->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());

    m_window->resize(390, 1400);
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    QTRY_COMPARE(content->width(), scroll->width());
    QVERIFY(content->height() <= scroll->height());
}

void TestOverlayHost::lookupFromAnyWidgetInTheWindow()
{
    auto *deep = new QLabel(m_window.get());
    auto *deeper = new QWidget(deep);
    QCOMPARE(OverlayHost::of(deeper), m_host);
    QCOMPARE(OverlayHost::of(m_window.get()), m_host);
    QWidget elsewhere;
    QCOMPARE(OverlayHost::of(&elsewhere), nullptr);
}

// Content made before it is shown (with the application's look) takes the window's palette and font.
void TestOverlayHost::contentTakesTheWindowsLook()
{
    QPalette dark = m_window->palette();
    dark.setColor(QPalette::Window, QColor(16, 27, 46));
    dark.setColor(QPalette::WindowText, QColor(234, 242, 255));
    m_window->setPalette(dark);
    QFont font = m_window->font();
    font.setPixelSize(17);
    m_window->setFont(font);
    auto *content = new QWidget;
    auto *label = new QLabel(QStringLiteral("Read-aloud settings"), content);
    m_host->showSheet(content);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(234, 242, 255));
    QCOMPARE(label->font().pixelSize(), 17);
    m_host->closeAll();
    auto *dialogLabel = new QLabel(QStringLiteral("Sure?"));
    m_host->showDialog(dialogLabel);
    QCOMPARE(dialogLabel->palette().color(QPalette::WindowText), QColor(234, 242, 255));
}

QTEST_MAIN(TestOverlayHost)
#include "tst_overlay_host.moc"

void TestOverlayHost::focusGoesBackWhereItWasWhenThePanelCloses()
{
    auto *field = m_window->findChild<QLineEdit *>();
    field->setFocus();
    QVERIFY(field->hasFocus());
    auto *content = new QWidget;
    auto *inner = new QLineEdit(content);
    OverlayEntry *sheet = m_host->showSheet(content);
    QVERIFY(inner->hasFocus());
    sheet->close();
    QTRY_VERIFY(field->hasFocus());

    // Focus placed elsewhere while the panel goes stays there.
    auto *other = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(other);
    other->show();
    m_host->showSheet(new QLineEdit)->close();
    other->setFocus();
    QTest::qWait(20);
    QVERIFY(other->hasFocus());
}

namespace {

// A screen whose part opens a sheet and takes it along when it goes, as a player bar does with its player.
class Opener : public QWidget {
public:
    Opener(OverlayHost *host, QWidget *parent) : QWidget(parent), m_sheet(host->showSheet(new QLineEdit)) {}
    ~Opener() override
    {
        if (m_sheet)
            m_sheet->close();
    }

private:
    QPointer<OverlayEntry> m_sheet;
};

} // namespace

void TestOverlayHost::panelClosedWhileItsOpenerIsTornDownLeavesNoFocusOnIt()
{
    // The screen had the focus when its part opened the sheet; deleting the screen deletes the part, which
    // closes the sheet while the screen is half gone. The window must not point its focus at the screen.
    auto *screen = new QWidget(m_window.get());
    screen->setFocusPolicy(Qt::ClickFocus);
    m_window->layout()->addWidget(screen);
    screen->show();
    screen->setFocus();
    QVERIFY(screen->hasFocus());
    new Opener(m_host, screen);
    QVERIFY(m_host->hasModal());
    delete screen;
    QVERIFY(!m_host->hasModal());
    QTest::qWait(20);
    const QWidgetList alive = QApplication::allWidgets();
    QVERIFY(!m_window->focusWidget() || alive.contains(m_window->focusWidget()));
    QVERIFY(!QApplication::focusWidget() || alive.contains(QApplication::focusWidget()));
    // And the window goes on working: a new field takes the focus.
    auto *field = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(field);
    field->show();
    field->setFocus();
    QVERIFY(field->hasFocus());
}
