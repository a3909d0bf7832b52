/*
 * Declares the save dialog behind the FileSelector interface and the function that registers it;
 * an empty result means no path was chosen.
 */
#pragma once

#include "plugin_export.h"

#include "core/platform/file_selector.h"

class PluginRegistrar;

// The native save dialog of the desktop.
class DesktopFileSelector : public FileSelector {
public:
    QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName, QStringList extensions) override;
};

TIDRANEWS_PLUGIN_EXPORT void registerFileSelectorPlugin(const PluginRegistrar &registrar);
