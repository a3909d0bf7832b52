#pragma once

// The order in which the program starts, apart from any window: build the state, apply the start option,
// start the voice catalogue. The entry in main.cpp opens the state, shows the root view and then runs the
// rest of this behind the splash.

#include "core/state/app_state.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PlatformRegistry;

// The value of the first argument that begins with "--shot=" (the rest of that argument, possibly empty);
// nothing when no argument does.
std::optional<QString> shotOption(const QStringList &arguments);

struct StartedApplication {
    std::unique_ptr<AppState> state;
    // The "--shot=" value that was applied; nothing when there was none or it was empty.
    std::optional<QString> appliedShot;
};

// Builds the one AppState, then, when "--shot=" names a non-empty value, marks onboarding done and opens
// what it names: "channels" the channels section, "settings" the profile and settings section, "article"
// the demo article "global-governance" in a reader tab (when the repository has it), anything else home.
// Values are compared exactly. Last, starts the voice catalogue refresh without awaiting it.
QCoro::Task<StartedApplication> startApplication(QStringList arguments, PlatformRegistry &registry,
                                                 AppStateSetup setup = {});

// The same start in two halves, with the first frame between them: AppState::open, then this, which starts
// the state and goes on as above. Returns the "--shot=" value that was applied.
QCoro::Task<std::optional<QString>> completeStart(AppState &state, QStringList arguments);
