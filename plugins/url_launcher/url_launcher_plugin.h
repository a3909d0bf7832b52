#pragma once

#include "plugin_export.h"

#include "core/platform/url_launcher.h"

class PluginRegistrar;

// Opens web addresses in the reader's browser. Anything but http and https is refused: the desktop's opener
// would happily run a local file or another program's URL scheme.
class DesktopUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl url) override;
    static bool isLaunchable(const QUrl &url);
};

TIDRANEWS_PLUGIN_EXPORT void registerUrlLauncherPlugin(const PluginRegistrar &registrar);
