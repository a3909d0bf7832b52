#pragma once

// The plain C functions of the UI engine's Windows library, as the runner and the native plugins use them.
// C types only: the engine, the runner and every plugin are separate modules with their own C++ runtimes.

#include <windows.h>

#include <stddef.h>

#if defined(ENGINE_LIBRARY_BUILD)
#define ENGINE_API __declspec(dllexport)
#else
#define ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EngineViewControllerOpaque *EngineViewControllerRef;
typedef struct EngineOpaque *EngineRef;
typedef struct EngineViewOpaque *EngineViewRef;
typedef struct EnginePluginRegistrarOpaque *EnginePluginRegistrarRef;

// Where the application lives; the engine copies everything it needs before the create call returns.
// Paths may be relative: the engine resolves them against the executable's folder.
typedef struct EngineProjectDescription {
    size_t structSize;
    const wchar_t *assetsPath;
    const wchar_t *icuDataPath;
    const wchar_t *appLibraryPath;
    int entryArgumentCount;
    const char *const *entryArguments; // UTF-8
} EngineProjectDescription;

typedef void (*EngineFrameCallback)(void *userData);

// Starts an engine for the project (which loads the application library and runs its entry) and a view of
// the given size. Null when the engine could not start.
ENGINE_API EngineViewControllerRef EngineViewControllerCreate(int width, int height,
                                                             const EngineProjectDescription *project);
// Shuts the view and its engine down. Accepts null.
ENGINE_API void EngineViewControllerDestroy(EngineViewControllerRef controller);
ENGINE_API EngineRef EngineViewControllerGetEngine(EngineViewControllerRef controller);
ENGINE_API EngineViewRef EngineViewControllerGetView(EngineViewControllerRef controller);
ENGINE_API void EngineViewControllerForceRedraw(EngineViewControllerRef controller);
// Lets the engine see a message of the top-level window first. Returns nonzero when the engine handled it,
// with the answer in *result.
ENGINE_API BOOL EngineViewControllerHandleTopLevelMessage(EngineViewControllerRef controller, HWND window,
                                                          UINT message, WPARAM wparam, LPARAM lparam,
                                                          LRESULT *result);

ENGINE_API HWND EngineViewGetWindow(EngineViewRef view);

// Called once, on the platform thread, after the next frame has been drawn.
ENGINE_API void EngineSetNextFrameCallback(EngineRef engine, EngineFrameCallback callback, void *userData);
ENGINE_API void EngineReloadSystemFonts(EngineRef engine);
// The registrar under which one plugin is registered; lives as long as the engine.
ENGINE_API EnginePluginRegistrarRef EngineGetPluginRegistrar(EngineRef engine, const char *pluginName);

ENGINE_API UINT EngineGetDpiForMonitor(HMONITOR monitor);
// Re-binds the engine's own output streams to the process's current standard handles.
ENGINE_API void EngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
