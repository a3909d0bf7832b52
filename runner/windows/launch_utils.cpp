/*
 * Gives a process a console when it has none and converts its command line to UTF-8 strings.
 * Reading the arguments fetches the process's command line, splits it by the system's rules and
 * converts each piece on its own. A failed split gives an empty list.
 */
#include "launch_utils.h"

#include "engine/engine_api.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <wchar.h>
#include <io.h>
#include <iostream>

namespace {

constexpr size_t kMaxArgumentLength = 32767;

} // namespace

void AttachDebugConsole()
{
    if (::AllocConsole() == 0)
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // Comes after the redirection, so the C++ streams and the engine's output follow the new
    // targets.
    std::ios::sync_with_stdio();
    EngineResyncOutputStreams();
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **argv = ::CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr)
        return arguments;
    // Index 0 is the program path: app.exe --a "b c" gives "--a" and "b c". An argument that
    // cannot be converted stays in the list as "", so later ones keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::vector<std::string> ReadLaunchArguments()
{
    return ArgumentsFromCommandLine(::GetCommandLineW());
}

std::string WideToUtf8(const wchar_t *text)
{
    if (text == nullptr)
        return {};
    const int length = static_cast<int>(::wcsnlen(text, kMaxArgumentLength));
    if (length == 0)
        return {};
    // With an explicit length the size excludes a terminator: "é" is one UTF-16 unit and gives 2.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, utf8.data(), size, nullptr, nullptr) == 0)
        return {};
    return utf8;
}
