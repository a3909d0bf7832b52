// The whole application in a window, for tests that drive it as a reader would, and a probe for the two
// faults that kill the program only later and only sometimes: a widget deleted while the toolkit walks
// every widget to restyle it, and a focus pointer left on a widget that is gone.
#pragma once

#include "app.h"
#include "support/app_state_harness.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class ImageLoader;

namespace apptest {

// Short clocks: a splash of a few tens of milliseconds, the real cross-fades and theme fade.
AppTiming quickTiming();

// The root view over a harnessed state, shown at `size`, past the splash.
struct AppWindow {
    AppWindow(AppState &state, QSize size, AppTiming timing = quickTiming());
    ~AppWindow();

    // Shown and past the splash (onboarding or the shell, as the state says).
    bool start();

    std::unique_ptr<ImageLoader> loader;
    std::unique_ptr<TidraNewsApp> app;
};

// A state loaded over `ini`, onboarded or not, in `language`.
AppState &loadState(AppStateHarness &h, const QString &language, bool onboarded);

// Turns of the event loop for `ms` milliseconds.
void pause(int ms);

// The widget of the window that is shown, enabled and named `name` (the top one when several are).
QWidget *shownChild(QWidget *root, const QString &name);
// The same, found by class name.
QWidget *shownChildOfClass(QWidget *root, const char *className);

// A click through the window at the middle of `widget`, as a pointer would give it: what lies on top there
// gets it.
void clickThroughWindow(QWidget *widget);

// Waits (up to a few seconds) until `widget` stays where it is in its window: a sheet has opened all the
// way. False when it went or kept moving.
bool waitSteady(QWidget *widget);

// A click through the window on `widget`, scrolled into view first in every scroll area it is in.
void tapShown(QWidget *widget);

// A click through the window on the settings screen's row `id`, scrolled into view first; false when the
// screen has no such row.
bool tapSettingsRow(QWidget *profileScreen, const QString &id);

class TeardownProbe : public QObject {
public:
    // Watches every widget alive now (call again after widgets were made).
    void watch();
    // Faults seen since the last call, and those of the focus pointers of every widget now; then cleared.
    QStringList takeFaults();

private:
    QHash<QObject *, QString> m_watched;
    QStringList m_faults;
};

// What is wrong with the focus pointers of the application's widgets now; empty when nothing.
QStringList focusFaults();

} // namespace apptest
