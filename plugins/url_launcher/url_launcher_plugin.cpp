/*
 * Hands http and https addresses that name a host to the desktop's opener, and registers that
 * launcher with the platform registry.
 */
#include "url_launcher_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "core/platform/platform_registry.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::isLaunchable(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url)
{
    if (!isLaunchable(url))
        co_return false;
    co_return QDesktopServices::openUrl(url);
}

void registerUrlLauncherPlugin(const PluginRegistrar &registrar)
{
    registrar.registry().setUrlLauncher(std::make_shared<DesktopUrlLauncher>());
}

#ifdef _WIN32
extern "C" void RegisterUrlLauncherPlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerUrlLauncherPlugin);
}
#endif
