#pragma once

#include <string>
#include <vector>

// Opens a console for a process started under a debugger without one, and points the standard streams at it.
void AttachDebugConsole();

// The process's command-line arguments without the program path, each as UTF-8.
std::vector<std::string> ReadLaunchArguments();

// Splits one command line the way Windows does and drops the program path.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t *commandLine);

// UTF-16 to UTF-8. Null, empty and ill-formed input (an unpaired surrogate) give "". Input longer than
// 32767 characters is cut there first.
std::string WideToUtf8(const wchar_t *text);
