#pragma once

// Marks of the program's start, for the start-up benchmark that runs the real program in a fresh process.
// With TIDRANEWS_STARTUP_TRACE set in the environment each mark is one line on standard error,
// "tidranews-startup <name> <nanoseconds>", on the monotonic clock the benchmark reads before it starts the
// program; without it nothing is watched or written.
namespace startup {

bool enabled();
void mark(const char *name);

// Watches the widgets for the first frame the splash has painted ("splash-painted") and the first time
// the main shell has been laid out at a real size ("shell-laid-out"), each marked once. It also marks the
// first time a window is shown ("window-shown", at once when one is already on screen) and, should the
// first frame painted in a window be anything but the splash filling it, "empty-frame".
void watch();

} // namespace startup
