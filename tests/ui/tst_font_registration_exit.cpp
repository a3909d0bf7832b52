// An application that ends while the packaged fonts still register in the background (a window closed before
// its first frame) must not take the font database away from under the registration: once the application
// object is gone, no registration may still be running.

#include "core/widgets/fonts.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    startBundledFontRegistration();
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    std::puts("the fonts register in the foreground here: nothing to wait for");
    return 0;
#else
    if (!bundledFontsPending()) {
        std::fputs("the registration was over before the application ended: nothing was checked\n", stderr);
        return 1;
    }
    app.reset();
    if (bundledFontsPending()) {
        std::fputs("the application ended while the fonts were still registering\n", stderr);
        return 1;
    }
    std::puts("the application waited for the registration before it ended");
    return 0;
#endif
}
