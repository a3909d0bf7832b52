// What the screen tests build around the screen under test: a window as the shell gives one, a theme for
// screenshots and the folder they go to, turns of the event loop, and pointer events delivered at once.
#pragma once

#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>

class AppState;
class ImageLoader;
class OverlayHost;
class PageStack;

namespace uitest {

// The bundled fonts registered, and an image loader that keeps nothing on disk; the test keeps the loader
// for as long as its cases run.
[[nodiscard]] std::unique_ptr<ImageLoader> prepareScreenTests();

// Events already posted handled, in `rounds` turns of the event loop.
void settle(int rounds = 3);

// How long a grab waits for pictures that load in the background: up to `tries` grabs `intervalMs` apart,
// done at two grabs in a row the same once more than `steadyAfter` have been taken.
struct Settling {
    int tries = 30;
    int intervalMs = 50;
    int steadyAfter = 3;
};
// Longer and further apart, for pages with many pictures.
inline constexpr Settling kPatientSettling{.tries = 40, .intervalMs = 60, .steadyAfter = 4};
QImage settledGrab(QWidget *widget, const Settling &settling = {});

// The folder beside the test binary where screenshots go, made when missing; empty when it cannot be.
QString screenshotDir();
// `image` saved as `fileName` in that folder.
[[nodiscard]] bool saveScreenshot(const QImage &image, const QString &fileName);

// A tall narrow shot of `width` cut into columns `slice` high, side by side with a gray gap, easier to
// look at in one piece.
QImage sideBySide(const QImage &whole, int width, int slice);

// The theme switching at once, light or dark.
void useTheme(ThemeController &theme, bool dark);

// A window for screenshots: in the state's language, under a theme of its own that switches at once.
struct ThemedWindow {
    ThemedWindow(const AppState &state, bool dark);

    ThemeController theme;
    QWidget frame;
};

// The page stack and the overlay host over `window`, without their animations.
PageStack *addPageStack(QWidget *window);
OverlayHost *addOverlayHost(QWidget *window);

// A window as the shell gives one, in the state's language: the screen fills a row; over it, added after
// the screen so that they lie on top, the page stack and the overlay host.
struct ShellWindow {
    explicit ShellWindow(const AppState &state);
    void addOverlays();

    QWidget frame;
    QHBoxLayout *row = nullptr;
    PageStack *stack = nullptr;
    OverlayHost *host = nullptr;
};

// A left-button click at `at`, and at the middle of the widget.
void click(QWidget *widget, const QPointF &at);
void click(QWidget *widget);

// A pointer event delivered at once (moves with the button held).
void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &at);
// A drag from `from` to `to` in `steps` moves; `pauseMs` of stillness before letting go.
void drag(QWidget *widget, const QPointF &from, const QPointF &to, int steps, int pauseMs);

// A wheel turn delivered at once, starting out not taken; whether the widget took it.
bool sendWheel(QWidget *widget, const QPointF &at, QPoint angleDelta,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace uitest
