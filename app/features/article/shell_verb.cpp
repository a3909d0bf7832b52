#include "features/article/shell_verb.h"

#ifdef _WIN32

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

unsigned long InvokeShellVerb(const wchar_t *verb, const wchar_t *path)
{
    // Shell extensions expect a single-threaded apartment; a thread that already has one keeps it.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC: the call returns only once the handler has the file (the thread may end right after).
    // FLAG_NO_UI: a missing handler is ours to report, not a system dialog's.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    const BOOL done = ::ShellExecuteExW(&info);
    unsigned long error = 0;
    if (!done) {
        error = ::GetLastError();
        if (error == 0)
            error = ERROR_NO_ASSOCIATION;
    }

    if (SUCCEEDED(com))
        ::CoUninitialize();
    return error;
}

#endif
