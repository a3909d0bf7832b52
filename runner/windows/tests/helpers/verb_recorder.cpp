// Stands in for the application a file type's shell verbs start: writes the verb and the file it was given
// (its two arguments, exactly as they arrived) to "<its own path>.log", UTF-8, one per line.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t *text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

int wmain()
{
    int count = 0;
    wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3)
        return 2;
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring log = std::wstring(self, length) + L".log";
    FILE *out = _wfopen(log.c_str(), L"ab");
    if (out == nullptr)
        return 3;
    std::fprintf(out, "%s\n%s\n", Utf8(arguments[1]).c_str(), Utf8(arguments[2]).c_str());
    std::fclose(out);
    ::LocalFree(arguments);
    return 0;
}
