#pragma once

#include <QStringList>

#include <functional>

class PlatformRegistry;
class QWidget;

// The contract between the runner and the application library. The runner resolves kAppEntrySymbol in
// "data/app.so" and calls it once, after the plugins are registered and before the window is shown.
struct AppHost {
    QWidget *window = nullptr;            // the main window; the application sets its content
    PlatformRegistry *registry = nullptr; // the registered native plugins
    QStringList arguments;                // command-line arguments without the program path
    // Called once, when the content is made and laid out so that the first frame can be painted at once:
    // a window shown before that would show empty. Without it the runner shows the window on its own.
    std::function<void()> firstFrameReady;
};

inline constexpr char kAppEntrySymbol[] = "tidranews_app_main";
// Returns 0 when the application started.
using AppEntryFunction = int (*)(AppHost *host);
