#pragma once

// Test-only controls and records of the fake engine library. The fake hosts a plain Win32 child window as
// its view and "draws" a frame when asked to redraw.
//
// The same switches work across processes through the environment:
//   TIDRANEWS_FAKE_ENGINE_LOG=<file>   appends one line per event (UTF-8; arguments hex-encoded)
//   TIDRANEWS_FAKE_ENGINE_FAIL=controller|engine|view
//   TIDRANEWS_FAKE_ENGINE_DPI=<number>

#include "engine/engine_api.h"

#ifdef __cplusplus
extern "C" {
#endif

enum FakeEngineFailure { FakeEngineFailNone = 0, FakeEngineFailController, FakeEngineFailEngine, FakeEngineFailView };

ENGINE_API void FakeEngineReset(void);
ENGINE_API void FakeEngineSetFailure(int failure);
// 0 asks the system (effective DPI of the monitor).
ENGINE_API void FakeEngineSetDpi(UINT dpi);
// The engine answers this message itself with the given result.
ENGINE_API void FakeEngineClaimMessage(UINT message, LRESULT result);

ENGINE_API int FakeEngineLiveControllers(void);
ENGINE_API int FakeEngineFontReloads(void);
ENGINE_API int FakeEngineFramesDrawn(void);
ENGINE_API int FakeEngineClaimedMessagesSeen(void);
ENGINE_API int FakeEngineLastViewWidth(void);
ENGINE_API int FakeEngineLastViewHeight(void);
ENGINE_API HWND FakeEngineLastViewWindow(void);

// Events in order: "registrar <name>", "plugin <registrar name> <plugin kind>", "frame", ... Returns the
// number of events; copies event `index` into buffer when it is in range.
ENGINE_API int FakeEngineEvent(int index, char *buffer, int bufferSize);

// Called by the fake plugins when they are registered.
ENGINE_API void FakeEngineNoteRegistration(EnginePluginRegistrarRef registrar, const char *pluginKind);

#ifdef __cplusplus
}
#endif
