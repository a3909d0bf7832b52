// The entry of the application library: builds the one application state, applies the start options and
// hands the root view to the window the runner made.

#include "app.h"
#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"
#include "core/state/app_start.h"
#include "core/state/app_state.h"

#include <QCoro/QCoroTask>

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

namespace {

QCoro::Task<void> startAndShow(QPointer<QWidget> window, PlatformRegistry *registry, QStringList arguments) {
    AppStateSetup setup; // the production defaults
    StartedApplication started = co_await startApplication(std::move(arguments), *registry, std::move(setup));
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
}

} // namespace

extern "C" Q_DECL_EXPORT int tidranews_app_main(AppHost *host) {
    if (host == nullptr || host->window == nullptr || host->registry == nullptr)
        return 1;
    // Returns while the start-up goes on in the event loop; the root view appears when the state is built.
    startAndShow(QPointer<QWidget>(host->window), host->registry, host->arguments);
    return 0;
}
