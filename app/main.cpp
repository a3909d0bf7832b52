// The entry of the application library: builds the one application state, applies the start options and
// hands the root view to the window the runner made.

#include "app.h"
#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"
#include "core/state/app_start.h"
#include "core/state/app_state.h"
#include "core/widgets/fonts.h"
#include "core/widgets/startup_trace.h"
#include "features/article/article_share.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

#include <chrono>

namespace {

// How long the rest of the start waits for the first frame at most: a window that is never exposed
// (started minimised, an output that paints nothing) must not keep the state from starting.
constexpr std::chrono::milliseconds kFirstFrameWait{500};

// The splash needs the settings and the interface texts only: the state is opened, the root view shown,
// and the slow rest of the start (the secret store, the network, the start option) runs once the first
// frame is on screen. The splash stays until that rest is done.
QCoro::Task<void> startAndShow(QPointer<QWidget> window, PlatformRegistry *registry, QStringList arguments,
                               std::function<void()> firstFrameReady) {
    // The first frame shows no text: the packaged fonts are registered meanwhile.
    startBundledFontRegistration();
    AppStateSetup setup; // the production defaults
    std::unique_ptr<AppState> opened = co_await AppState::open(*registry, std::move(setup));
    startup::mark("state-opened");
    // The state lives until the process ends and nothing disposes it: operations started during the run
    // keep using it up to the last moment.
    AppState *state = opened.release();
    QPointer<TidraNewsApp> root;
    if (window) {
        auto *layout = qobject_cast<QBoxLayout *>(window->layout());
        if (layout == nullptr) {
            delete window->layout();
            layout = new QVBoxLayout(window);
        }
        layout->setContentsMargins(0, 0, 0, 0);
        root = new TidraNewsApp(*state, window);
        root->setStarting(true);
        layout->addWidget(root);
        if (firstFrameReady) {
            // Laid out at the window's size now, so the frame after showing is the splash, painted at once.
            layout->activate();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            startup::mark("root-view-ready");
            firstFrameReady();
        }
        co_await qCoro(root.data(), &TidraNewsApp::firstFramePainted, kFirstFrameWait);
    }
    // Everything from here on may lay out text.
    waitForBundledFonts();

    removeLeftoverPrintFiles();
    co_await completeStart(*state, std::move(arguments));
    startup::mark("state-loaded");
    if (root)
        root->setStarting(false);
}

} // namespace

extern "C" Q_DECL_EXPORT int tidranews_app_main(AppHost *host) {
    if (host == nullptr || host->window == nullptr || host->registry == nullptr)
        return 1;
    startup::mark("entry");
    startup::watch();
    // Returns while the start-up goes on in the event loop; the root view appears once the state is opened.
    startAndShow(QPointer<QWidget>(host->window), host->registry, host->arguments, host->firstFrameReady);
    return 0;
}
