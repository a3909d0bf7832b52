// A stand-in for one native plugin against the real engine: it reaches the application's registrar behind
// the engine's handle and checks that it is the one named for its kind.

#include "core/platform/platform_registry.h"
#include "engine/engine_plugin_registrar.h"
#include "plugins/plugin_entry_points.h"

#include <cstdio>

extern "C" void PROBE_PLUGIN_ENTRY(EnginePluginRegistrarRef registrar)
{
    PluginRegistrar *appRegistrar = EnginePluginRegistrarGetAppRegistrar(registrar);
    if (appRegistrar == nullptr || appRegistrar->name() != QLatin1String(PROBE_PLUGIN_NAME)) {
        std::fprintf(stderr, "probe plugin %s: wrong registrar\n", PROBE_PLUGIN_NAME);
        std::fflush(stderr);
    }
}
