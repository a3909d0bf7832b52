// The entry of the application library: builds the one application state, applies the start options and
// hands the root view to the window the runner made.

#include "app.h"
#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"
#include "core/state/app_start.h"
#include "core/state/app_state.h"
#include "core/widgets/startup_trace.h"
#include "features/article/article_share.h"

#include <QCoro/QCoroTask>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

namespace {

QCoro::Task<void> startAndShow(QPointer<QWidget> window, PlatformRegistry *registry, QStringList arguments,
                               std::function<void()> firstFrameReady) {
    AppStateSetup setup; // the production defaults
    removeLeftoverPrintFiles();
    StartedApplication started = co_await startApplication(std::move(arguments), *registry, std::move(setup));
    startup::mark("state-loaded");
    // The state lives until the process ends and nothing disposes it: operations started during the run
    // keep using it up to the last moment.
    AppState *state = started.state.release();
    if (!window)
        co_return;
    auto *layout = qobject_cast<QBoxLayout *>(window->layout());
    if (layout == nullptr) {
        delete window->layout();
        layout = new QVBoxLayout(window);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TidraNewsApp(*state, window));
    if (firstFrameReady) {
        // Laid out at the window's size now, so the frame after showing is the splash, painted at once.
        layout->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        startup::mark("root-view-ready");
        firstFrameReady();
    }
}

} // namespace

extern "C" Q_DECL_EXPORT int tidranews_app_main(AppHost *host) {
    if (host == nullptr || host->window == nullptr || host->registry == nullptr)
        return 1;
    startup::mark("entry");
    startup::watch();
    // Returns while the start-up goes on in the event loop; the root view appears when the state is built.
    startAndShow(QPointer<QWidget>(host->window), host->registry, host->arguments, host->firstFrameReady);
    return 0;
}
