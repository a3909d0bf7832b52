// The desktop runner: opens the main window, registers the native plugins, loads the application library
// from the "data" folder beside the executable and runs the event loop.

#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"
#include "lazy_plugins.h"
#include "plugin_registration.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QWidget>

#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "tidranews: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // Pictures and window buffers are large blocks: with a fixed threshold each one is its own mapping,
    // returned to the system when freed. glibc would otherwise raise the threshold after the first such
    // free and serve later pictures from the heaps of the decoding threads, which then keep the memory
    // of every picture decoded since start.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    QApplication::setApplicationName(QStringLiteral("TidraNews"));
    QApplication::setOrganizationName(QStringLiteral("TidraNews"));
    QApplication application(argc, argv);
    // Qt would turn "-reverse" into a right-to-left interface; direction follows the reader's language only.
    QApplication::setLayoutDirection(Qt::LeftToRight);

    const QString libraryPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so"));

    const QString missing = missingLazyPluginLibrary(QCoreApplication::applicationDirPath());
    if (!missing.isEmpty()) {
        printError(QStringLiteral("the plugin library %1 is missing").arg(missing));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("TidraNews"));
    window.resize(1440, 940);
    window.move(10, 10);

    PlatformRegistry registry;
    RegisterAppPlugins(registry);

    QLibrary library(libraryPath);
    if (!library.load()) {
        printError(QStringLiteral("cannot load the application library %1: %2").arg(libraryPath, library.errorString()));
        return 1;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(kAppEntrySymbol));
    if (entry == nullptr) {
        printError(QStringLiteral("the application library %1 has no entry %2").arg(libraryPath, QLatin1String(kAppEntrySymbol)));
        return 1;
    }

    AppHost host;
    host.window = &window;
    host.registry = &registry;
    host.arguments = QCoreApplication::arguments().mid(1);
    host.firstFrameReady = [&window]() { window.show(); };
    if (entry(&host) != 0) {
        printError(QStringLiteral("the application failed to start"));
        return 1;
    }

    const int code = application.exec();
    // The application's widgets live in the library's code: tear them down while it is still loaded.
    const auto children = window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    return code;
}
