#pragma once

// Marks of the program's start, for the start-up benchmark that runs the real program in a fresh process.
// With TIDRANEWS_STARTUP_TRACE set in the environment each mark is one line on standard error,
// "tidranews-startup <name> <nanoseconds>", on the monotonic clock the benchmark reads before it starts the
// program; without it nothing is watched or written.
namespace startup {

bool enabled();
void mark(const char *name);

// Watches the widgets for the first frame the splash has painted ("splash-painted") and the first time
// the main shell has been laid out at a real size ("shell-laid-out"), each marked once.
void watch();

} // namespace startup
