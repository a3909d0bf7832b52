// The Windows runner: prepares the process, opens the main window that hosts the engine's view, and runs the
// message loop until the window is closed.

#include "engine_window.h"
#include "launch_utils.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <memory>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0 && ::IsDebuggerPresent())
        AttachDebugConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::FromDataFolder(L"data", ReadLaunchArguments());
    auto window = std::make_unique<EngineWindow>(std::move(project));
    if (!window->OpenWindow(L"TidraNews", {10, 10}, {1440, 940})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitWhenDestroyed(true);

    MSG message;
    BOOL got = FALSE;
    while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    window.reset();
    // Closing the window quits with 0; the engine quits with another code when the application cannot run.
    const int code = got == 0 ? static_cast<int>(message.wParam) : EXIT_FAILURE;
    // Everything the program keeps is written by now. A normal exit would next run the libraries' detach
    // code while threads of the system's and the toolkit's services are cut off wherever they stood; one
    // that held a lock of the C++ runtime leaves its detach waiting for ever (seen under wine as a process
    // that never ends after its window closed). Ending here skips that step.
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}
