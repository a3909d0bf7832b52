#pragma once

// A plugin's registration function is what its library offers C++ callers (the Linux runner, tests). A Windows
// DLL exports only what is marked; elsewhere everything is visible anyway.
#if defined(_WIN32) && defined(PLUGIN_LIBRARY_BUILD)
#define TIDRANEWS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define TIDRANEWS_PLUGIN_EXPORT
#endif
