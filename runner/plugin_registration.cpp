/*
 * Gives four plugins a registrar of their own at once, and hands the other three the registry
 * itself with the executable's folder, where their libraries are looked for when first needed.
 */
#include "plugin_registration.h"

#include "cloud_core/cloud_core_plugin.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "file_selector/file_selector_plugin.h"
#include "lazy_plugins.h"
#include "secure_storage/secure_storage_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

#include <QCoreApplication>

void RegisterAppPlugins(PlatformRegistry &registry)
{
    // The QApplication must exist by now: Qt cannot answer applicationDirPath() before it.
    const QString folder = QCoreApplication::applicationDirPath();
    registerLazyAudioPlayer(registry, folder);
    registerFileSelectorPlugin(registry.registrarFor(pluginnames::kFileSelector));
    registerCloudCorePlugin(registry.registrarFor(pluginnames::kCloudCore));
    registerSecureStoragePlugin(registry.registrarFor(pluginnames::kSecureStorage));
    registerLazyPasskeys(registry, folder);
    registerUrlLauncherPlugin(registry.registrarFor(pluginnames::kUrlLauncher));
    registerLazyVideoPlayer(registry, folder);
}
