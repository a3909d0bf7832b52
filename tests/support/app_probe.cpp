/*
 * Drives the application window through turns of the event loop and clicks on its native window,
 * and reports widgets torn down at a bad moment. A test loads a state, builds an AppWindow over it
 * and calls start() before it looks for widgets. The finders return a widget, waitSteady() lets it
 * come to rest, and the tap functions scroll first and then click. TeardownProbe works beside that
 * path: watch() records widgets, and takeFaults() joins what their deletion revealed with a new
 * scan of focus pointers.
 */
#include "app_probe.h"

#include "core/state/app_state.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/theme_controller.h"
#include "features/account/profile_screen.h"
#include "support/screen_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QWindow>

using namespace std::chrono_literals;

namespace apptest {

AppTiming quickTiming() {
    AppTiming timing;
    timing.splash = SplashTiming{10ms, 10ms, 20ms};
    return timing;
}

AppWindow::AppWindow(AppState &state, QSize size, AppTiming timing) : loader(uitest::prepareScreenTests()) {
    app = std::make_unique<TidraNewsApp>(state, nullptr, timing);
    app->resize(size);
}

AppWindow::~AppWindow() {
    // Reset here, not left to member destruction, which would run after this body: deletions that
    // the window's destructor queues are then already posted when the flush below runs.
    app.reset();
    // Whatever the last steps left to be deleted goes while the state still lives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool AppWindow::start() {
    app->show();
    if (!QTest::qWaitForWindowExposed(app.get()))
        return false;
    app->activateWindow();
    if (!QTest::qWaitForWindowActive(app.get()))
        return false;
    // The screen can already be the next one while the change to it still runs, so both are
    // tested. The 5000 ms limit covers this last wait alone.
    return QTest::qWaitFor([this] { return app->screen() != TidraNewsApp::Screen::Splash && !app->isSwitching(); },
                           5000);
}

AppState &loadState(AppStateHarness &h, const QString &language, bool onboarded) {
    h.writeIni(QStringLiteral("[General]\nsettings.language=%1\nsettings.onboarded=%2\n")
                   .arg(language, onboarded ? QStringLiteral("true") : QStringLiteral("false"))
                   .toUtf8());
    AppState &state = h.load();
    if (!h.drain())
        qWarning("start-up work did not end");
    return state;
}

// Makes at least one pass, even for 0 ms. processEvents() may leave deferred deletions queued when
// called outside the loop that would take them, so they are sent explicitly; a widget the caller
// holds can therefore be gone afterwards.
void pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < ms);
}

namespace {

bool reachable(const QWidget *widget) {
    return widget->isVisible() && widget->isEnabled() && widget->width() > 0 && widget->height() > 0;
}

} // namespace

QWidget *shownChild(QWidget *root, const QString &name) {
    const QList<QWidget *> found = root->findChildren<QWidget *>(name);
    // Searched from the back, since among siblings the later child is stacked above the earlier
    // ones.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if (reachable(*it))
            return *it;
    }
    return nullptr;
}

QWidget *shownChildOfClass(QWidget *root, const char *className) {
    const QList<QWidget *> found = root->findChildren<QWidget *>();
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        // inherits() accepts subclasses too, so a base class name can match more widgets than
        // expected.
        if ((*it)->inherits(className) && reachable(*it))
            return *it;
    }
    return nullptr;
}

void clickThroughWindow(QWidget *widget) {
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    // Sent to the window and not to the widget, because a click given straight to a widget would
    // reach it even when something covers it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

bool waitSteady(QWidget *widget) {
    QPointer<QWidget> guard(widget);
    QElapsedTimer clock;
    clock.start();
    QPoint last(-100000, -100000);
    int still = 0;
    // A loaded machine (a sanitizer build beside a full suite) can skip animation frames for longer than one
    // sample, so "steady" takes a few still samples in a row and a place inside the window.
    while (guard && clock.elapsed() < 10000) {
        const QPoint now = guard->mapTo(guard->window(), QPoint(0, 0));
        const bool inside = guard->window()->rect().contains(QRect(now, guard->size()).center());
        // One moved, hidden or outside sample starts the count again. The impossible first
        // position means the earliest success is the fourth sample, after three pauses of 40 ms.
        still = (now == last && guard->isVisible() && inside) ? still + 1 : 0;
        if (still >= 3)
            return true;
        last = now;
        pause(40);
    }
    return false;
}

void tapShown(QWidget *widget) {
    // Goes from the innermost scroll area outwards, so each outer area scrolls to where the inner
    // one has put the widget.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 0, 0);
    }
    QCoreApplication::processEvents();
    clickThroughWindow(widget);
}

bool tapSettingsRow(QWidget *profileScreen, const QString &id) {
    auto *screen = qobject_cast<ProfileScreen *>(profileScreen);
    if (!screen)
        return false;
    QRect r = screen->rowRect(id);
    if (r.isEmpty())
        return false;
    QScrollArea *area = screen->scrollArea();
    const QPoint inPage = area->widget()->mapFrom(screen, r.center());
    // The margin is a full row height on either side of the centre: a row 48 high needs 24 each
    // way and asks for 48.
    area->ensureVisible(inPage.x(), inPage.y(), 0, r.height());
    QCoreApplication::processEvents();
    // Scrolling moved the row, so its rectangle is read again before the click.
    r = screen->rowRect(id);
    QWidget *window = screen->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, screen->mapTo(window, r.center()));
    return true;
}

void TeardownProbe::watch() {
    for (QWidget *widget : QApplication::allWidgets()) {
        if (m_watched.contains(widget))
            continue;
        // The names now: when `destroyed` comes, the widget is a plain QWidget already.
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            name += QStringLiteral(" \"%1\"").arg(widget->objectName());
        if (const QWidget *parent = widget->parentWidget())
            name += QStringLiteral(" in ") + QString::fromLatin1(parent->metaObject()->className());
        m_watched.insert(widget, name);
        connect(widget, &QObject::destroyed, this, [this](QObject *gone) {
            // Taking the entry out lets a later widget at the same address be watched afresh.
            const QString what = m_watched.take(gone);
            const ThemeController *theme = ThemeController::instance();
            if (theme && theme->isApplying())
                m_faults.append(what + QStringLiteral(" was deleted while the theme was being applied"));
        });
    }
}

QStringList TeardownProbe::takeFaults() {
    QStringList faults = std::exchange(m_faults, {});
    faults += focusFaults();
    return faults;
}

QStringList focusFaults() {
    const QWidgetList all = QApplication::allWidgets();
    const QSet<QWidget *> alive(all.cbegin(), all.cend());
    QStringList faults;
    for (QWidget *widget : all) {
        QWidget *focus = widget->focusWidget();
        // The pointer is only compared by address, never followed, as it may be dangling.
        if (focus && !alive.contains(focus)) {
            faults.append(QStringLiteral("the focus of %1 \"%2\" points at a deleted widget")
                              .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName()));
        }
    }
    return faults;
}

} // namespace apptest
