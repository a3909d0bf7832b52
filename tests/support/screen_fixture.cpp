/*
 * Builds windows for screen tests, drives them with synthetic input and turns them into images.
 * Animations and theme transitions are switched off during setup, so that a grab does not catch a
 * half-finished state. Mouse and wheel events go straight to the given widget and are handled
 * before the call returns, whereas pictures arriving in the background need settledGrab(), which
 * runs the event loop between grabs.
 */
#include "screen_fixture.h"

#include "core/state/app_state.h"
#include "core/widgets/fonts.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_stack.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

namespace uitest {

std::unique_ptr<ImageLoader> prepareScreenTests() {
    registerBundledFonts();
    ImageLoader::Options options;
    options.diskCacheDirectory = QStringLiteral("-");
    return std::make_unique<ImageLoader>(options);
}

// Several rounds, because handling one event may post another. It does not wait for timers or
// loads still to come.
void settle(int rounds) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

QImage settledGrab(QWidget *widget, const Settling &settling) {
    QImage last = widget->grab().toImage();
    for (int i = 0; i < settling.tries; ++i) {
        QTest::qWait(settling.intervalMs);
        const QImage next = widget->grab().toImage();
        // Two equal grabs early on may only show a page whose pictures have not arrived. With
        // steadyAfter 3 the first possible return is at i = 4, after five waits or 250 ms; after
        // 30 tries the last grab is returned, steady or not.
        if (next == last && i > settling.steadyAfter)
            return next;
        last = next;
    }
    return last;
}

QString screenshotDir() {
    const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    return QDir().mkpath(dir) ? dir : QString();
}

bool saveScreenshot(const QImage &image, const QString &fileName) {
    const QString dir = screenshotDir();
    // An empty folder name would make QDir mean the current directory, hence the check first.
    return !dir.isEmpty() && image.save(QDir(dir).filePath(fileName));
}

QImage sideBySide(const QImage &whole, int width, int slice) {
    // Rounds up so the remainder gets a column: height 2500 and slice 1000 give 3499 / 1000 = 3.
    // `slice` must be above 0.
    const int columns = (whole.height() + slice - 1) / slice;
    QImage tiles(columns * (width + 12), slice, QImage::Format_RGB32);
    tiles.fill(Qt::gray);
    QPainter painter(&tiles);
    for (int c = 0; c < columns; ++c)
        painter.drawImage(QPoint(c * (width + 12), 0), whole.copy(0, c * slice, width, slice));
    painter.end();
    return tiles;
}

void useTheme(ThemeController &theme, bool dark) {
    // Set before the mode, so that the switch below already happens without a transition.
    theme.setTransitionDuration(0);
    theme.setMode(dark ? ThemeMode::dark : ThemeMode::light);
}

ThemedWindow::ThemedWindow(const AppState &state, bool dark) {
    useTheme(theme, dark);
    frame.setLocale(state.language().locale());
    theme.attach(&frame);
}

PageStack *addPageStack(QWidget *window) {
    auto *stack = new PageStack(window);
    stack->setAnimationsEnabled(false);
    return stack;
}

OverlayHost *addOverlayHost(QWidget *window) {
    auto *host = new OverlayHost(window);
    host->setAnimationsEnabled(false);
    return host;
}

ShellWindow::ShellWindow(const AppState &state) {
    frame.setLocale(state.language().locale());
    row = new QHBoxLayout(&frame);
    row->setContentsMargins(0, 0, 0, 0);
}

void ShellWindow::addOverlays() {
    stack = addPageStack(&frame);
    // Created after the page stack, so as the later sibling it lies above it.
    host = addOverlayHost(&frame);
}

void click(QWidget *widget, const QPointF &at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.toPoint());
}

void click(QWidget *widget) {
    click(widget, QRectF(widget->rect()).center());
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &at) {
    // Qt's buttons() tells what is held after the event: nothing on release, the left button on
    // press and move. A move names no button of its own, since none changed.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void drag(QWidget *widget, const QPointF &from, const QPointF &to, int steps, int pauseMs) {
    sendMouse(widget, QEvent::MouseButtonPress, from);
    // Steps end exactly on `to`: from 0 to 100 in 4 steps visits 25, 50, 75 and 100. With 0 steps
    // there are no moves, only press and release.
    for (int step = 1; step <= steps; ++step)
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / qreal(steps));
    if (pauseMs > 0)
        QTest::qWait(pauseMs);
    sendMouse(widget, QEvent::MouseButtonRelease, to);
}

bool sendWheel(QWidget *widget, const QPointF &at, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // Qt events start out accepted, so without this a widget that never touches the flag would
    // count as having taken the wheel.
    event.setAccepted(false);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace uitest
