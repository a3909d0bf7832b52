/*
 * Asks the user where to save through a modal dialog that starts in the documents folder, and
 * gives back the chosen path or nothing. The dialog runs to its end inside the coroutine, which
 * never suspends, so the task is already finished when the caller receives it.
 */
#include "file_selector_plugin.h"

#ifdef _WIN32
#include "engine_registrar.h"
#endif

#include "core/platform/platform_registry.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> DesktopFileSelector::getSaveLocation(QString suggestedName,
                                                                         QStringList extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    // Spaces keep all patterns in one filter entry: "csv" and "txt" give "*.csv *.txt". Without
    // extensions the filter stays empty.
    const QString filter = patterns.isEmpty() ? QString() : patterns.join(QLatin1Char(' '));
    const QString start =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggestedName);
    QFileDialog dialog(QApplication::activeWindow(), QString(), start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without its extension still gets the first one: the file then opens with its program.
    if (!extensions.isEmpty())
        dialog.setDefaultSuffix(extensions.first());
    // Blocks here in a nested event loop, so other events of the application are still handled
    // meanwhile; cancelling yields nullopt.
    if (dialog.exec() != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

void registerFileSelectorPlugin(const PluginRegistrar &registrar)
{
    registrar.registry().setFileSelector(std::make_shared<DesktopFileSelector>());
}

#ifdef _WIN32
extern "C" void RegisterFileSelectorPlugin(EnginePluginRegistrarRef registrar)
{
    registerThroughEngine(registrar, registerFileSelectorPlugin);
}
#endif
