#pragma once

// The one registration function of each native plugin. Six come from plugin libraries bound at load time;
// the cloud-services core is linked into the executable.

#include "engine/engine_api.h"

#if defined(PLUGIN_LIBRARY_BUILD)
#define PLUGIN_API __declspec(dllexport)
#else
#define PLUGIN_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_API void RegisterAudioPlayerPlugin(EnginePluginRegistrarRef registrar);
PLUGIN_API void RegisterFileSelectorPlugin(EnginePluginRegistrarRef registrar);
PLUGIN_API void RegisterSecureStoragePlugin(EnginePluginRegistrarRef registrar);
PLUGIN_API void RegisterPasskeysPlugin(EnginePluginRegistrarRef registrar);
PLUGIN_API void RegisterUrlLauncherPlugin(EnginePluginRegistrarRef registrar);
PLUGIN_API void RegisterVideoPlayerPlugin(EnginePluginRegistrarRef registrar);

// Linked in, not imported.
void RegisterCloudCorePlugin(EnginePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
