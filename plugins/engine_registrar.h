#pragma once

// Windows only: the body of every plugin library's C entry. The Win32 runner is free of Qt and C++ types and
// hands each plugin the engine's opaque registrar; the engine gives the application's registrar behind it.

#include "core/platform/platform_registry.h"
#include "engine/engine_plugin_registrar.h"
#include "plugins/plugin_entry_points.h"

template <class Register> void registerThroughEngine(EnginePluginRegistrarRef handle, Register registerPlugin)
{
    // Null for a null handle: then there is nothing to register with.
    if (PluginRegistrar *registrar = EnginePluginRegistrarGetAppRegistrar(handle))
        registerPlugin(*registrar);
}
