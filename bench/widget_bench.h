#pragma once

// The process of a benchmark that makes screens: an offscreen display unless one is named, the packaged
// fonts and an image loader without a disk cache, as the program has them. Made first thing in main().

#include "core/widgets/fonts.h"
#include "core/widgets/image_loader.h"

#include <QApplication>

namespace probe {

class WidgetBenchProcess {
public:
    WidgetBenchProcess(int &argc, char **argv)
        : m_app(withDisplay(argc), argv), m_fonts((registerBundledFonts(), true)), m_loader(loaderOptions())
    {
    }

private:
    static int &withDisplay(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
        return argc;
    }
    static ImageLoader::Options loaderOptions()
    {
        ImageLoader::Options options;
        options.diskCacheDirectory = QStringLiteral("-");
        return options;
    }

    QApplication m_app;
    bool m_fonts;
    ImageLoader m_loader;
};

} // namespace probe
