#pragma once

// For the plugin libraries: the application's registrar behind the engine's opaque one. The engine, the
// application library and the plugins are built with one compiler against one Qt and share its C++ runtime,
// so this C++ object may cross between them; the runner, linked on its own runtime, only passes the handle.

#include "engine/engine_api.h"

class PluginRegistrar;

#ifdef __cplusplus
extern "C" {
#endif

// The registrar the plugin puts itself into; it lives as long as the engine. Null for a null handle.
ENGINE_API PluginRegistrar *EnginePluginRegistrarGetAppRegistrar(EnginePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
