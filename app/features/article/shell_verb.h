#pragma once

// The Windows shell's verbs on a file, without Qt, so the runner's tests can drive them under wine too.

#ifdef _WIN32

// Hands the file to the verb ("print", "open") of the application registered for its type, as Explorer
// does: no command interpreter sees the path, so any name the file system allows reaches the handler whole.
// Returns 0 when a handler took the file, otherwise the Windows error code. Blocks while the shell talks
// to the handler (which can take long), so it belongs on a thread of its own; it sets up COM there.
unsigned long InvokeShellVerb(const wchar_t *verb, const wchar_t *path);

#endif
