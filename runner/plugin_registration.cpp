#include "plugin_registration.h"

#include "audio_player/audio_player_plugin.h"
#include "cloud_core/cloud_core_plugin.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "file_selector/file_selector_plugin.h"
#include "passkeys/passkeys_plugin.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "video_player/video_player_plugin.h"

void RegisterAppPlugins(PlatformRegistry &registry)
{
    registerAudioPlayerPlugin(registry.registrarFor(pluginnames::kAudioPlayer));
    registerFileSelectorPlugin(registry.registrarFor(pluginnames::kFileSelector));
    registerCloudCorePlugin(registry.registrarFor(pluginnames::kCloudCore));
    registerSecureStoragePlugin(registry.registrarFor(pluginnames::kSecureStorage));
    registerPasskeysPlugin(registry.registrarFor(pluginnames::kPasskeys));
    registerUrlLauncherPlugin(registry.registrarFor(pluginnames::kUrlLauncher));
    registerVideoPlayerPlugin(registry.registrarFor(pluginnames::kVideoPlayer));
}
