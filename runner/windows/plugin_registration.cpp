/*
 * Walks a fixed table that pairs each plugin's name with its registration function, fetching a
 * registrar from the engine under that name and handing it straight to the function.
 */
#include "plugin_registration.h"

#include "core/platform/plugin_names.h"
#include "plugins/plugin_entry_points.h"

void RegisterAppPlugins(EngineRef engine)
{
    // Nothing checks that a name and a function belong together, so a new row needs both from the
    // same plugin. The caller has already ruled out a null engine.
    struct Entry {
        const char *name;
        void (*registerPlugin)(EnginePluginRegistrarRef);
    };
    // One fixed order on every start.
    const Entry entries[] = {
        {pluginnames::kAudioPlayer, RegisterAudioPlayerPlugin},
        {pluginnames::kFileSelector, RegisterFileSelectorPlugin},
        {pluginnames::kCloudCore, RegisterCloudCorePlugin},
        {pluginnames::kSecureStorage, RegisterSecureStoragePlugin},
        {pluginnames::kPasskeys, RegisterPasskeysPlugin},
        {pluginnames::kUrlLauncher, RegisterUrlLauncherPlugin},
        {pluginnames::kVideoPlayer, RegisterVideoPlayerPlugin},
    };
    for (const Entry &entry : entries)
        entry.registerPlugin(EngineGetPluginRegistrar(engine, entry.name));
}
