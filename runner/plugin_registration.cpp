#include "plugin_registration.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "file_selector/file_selector_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

void RegisterAppPlugins(PlatformRegistry &registry)
{
    registerFileSelectorPlugin(registry.registrarFor(pluginnames::kFileSelector));
    registerUrlLauncherPlugin(registry.registrarFor(pluginnames::kUrlLauncher));
}
