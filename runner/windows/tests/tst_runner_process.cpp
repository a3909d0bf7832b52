// tidranews.exe as a whole, started as its own process: what reaches the engine, the window it shows, its exit
// codes, and the plugin libraries it needs before it runs at all.
//
// "tst_runner_process no-display" is the run without an X display, where no window can be created.

#include "fake_engine_control.h"
#include "test_support.h"
#include "win32_window.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The result ends with a separator, so callers append a bare file name.
std::wstring Folder()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The process id keeps simultaneous test runs apart. Within one run the same name gives the same
// path again, which is why EngineLog deletes the file before using it.
std::wstring TempPath(const wchar_t *name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId());
}

// A file that cannot be opened gives an empty list, just like an empty file; EngineLog::Exists
// tells the two apart. Binary mode leaves a carriage return, if there is one, at the end of its
// line.
std::vector<std::string> ReadLines(const std::wstring &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so "frame" does not match a longer line that merely contains it.
bool Contains(const std::vector<std::string> &lines, const std::string &line)
{
    for (const std::string &l : lines)
        if (l == line)
            return true;
    return false;
}

// Gives arguments the form they have in the engine log. The loop variable must be unsigned, or
// bytes from 0x80 up could index before the table: 0xe4 gives digits[14] and digits[4], "e4".
// Empty text becomes "-", so an empty argument still leaves something visible to compare.
std::string Hex(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? std::string("-") : out;
}

// Owns the process and thread handles of one started program. If that program is still running
// when the Child goes out of scope, it is terminated with code 99, so a test that ends early
// leaves no runner behind.
struct Child {
    PROCESS_INFORMATION process{};
    bool started = false;

    ~Child()
    {
        // The handles are only valid after a successful Start; a refused start leaves nothing to
        // close.
        if (!started)
            return;
        if (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(process.hProcess, 99);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }

    bool Start(const std::wstring &executable, const std::wstring &arguments, std::wstring workingFolder = Folder())
    {
        // The executable path is quoted so that spaces in it do not split the first argument.
        // CreateProcessW may write into the command line, hence a local string passed through
        // data() rather than a constant.
        std::wstring commandLine = L"\"" + executable + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started = ::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   workingFolder.c_str(), &startup, &process)
                  != 0;
        return started;
    }

    // The exit code, or nothing when the process is still running after timeoutMs.
    std::optional<DWORD> Wait(DWORD timeoutMs)
    {
        // The wait comes before the exit code is read, so a program that is still running can't be
        // mistaken for one that ended with the STILL_ACTIVE value.
        if (::WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
};

struct FoundWindow {
    DWORD processId;
    HWND window;
};

HWND VisibleRunnerWindow(DWORD processId)
{
    // The callback has no captures, as a Windows callback requires, so the process id goes in and
    // the window comes out through this struct, passed as LPARAM.
    FoundWindow found{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *wanted = reinterpret_cast<FoundWindow *>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t className[128];
            ::GetClassNameW(window, className, 128);
            // All three conditions are needed: a process can own other top-level windows, and the
            // runner's own window exists hidden before it is shown.
            if (owner == wanted->processId && ::IsWindowVisible(window)
                && wcscmp(className, Win32Window::ClassName()) == 0) {
                wanted->window = window;
                // Stops the enumeration at the first match. EnumWindows then returns zero, so its
                // result says nothing about failure here.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Polls about every 20 ms. Null means either that the time ran out or that the process ended
// first; the early exit check saves waiting the full timeout for a runner that has already gone.
HWND WaitForVisibleWindow(const Child &child, DWORD timeoutMs)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (::GetTickCount64() < end) {
        if (HWND window = VisibleRunnerWindow(child.process.dwProcessId))
            return window;
        if (::WaitForSingleObject(child.process.hProcess, 0) == WAIT_OBJECT_0)
            return nullptr;
        ::Sleep(20);
    }
    return nullptr;
}

// Passes the log path to the fake engine through the environment, which a child copies when it is
// created, so an EngineLog must exist before Child::Start. Declare it before the Child too:
// destruction runs in reverse, so the Child is ended before the log file is deleted.
class EngineLog {
public:
    EngineLog() : m_path(TempPath(L"tidranews-engine-log-"))
    {
        ::DeleteFileW(m_path.c_str());
        ::SetEnvironmentVariableW(L"TIDRANEWS_FAKE_ENGINE_LOG", m_path.c_str());
    }
    ~EngineLog()
    {
        ::SetEnvironmentVariableW(L"TIDRANEWS_FAKE_ENGINE_LOG", nullptr);
        ::DeleteFileW(m_path.c_str());
    }
    std::vector<std::string> Lines() const { return ReadLines(m_path); }
    bool Exists() const { return ::GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES; }

private:
    std::wstring m_path;
};

void StartsShowsAndClosesWithZero()
{
    // The prefix runs at 150 % (LogPixels 144), as scripts/test-windows sets it up.
    UINT dpiX = 0, dpiY = 0;
    ::GetDpiForMonitor(::MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    // The frame checks below only hold at this scale, 144 / 96 = 1.5.
    REQUIRE(dpiX == 144);

    EngineLog log;
    Child child;
    // Three arguments: a plain one, one with a space and characters outside ASCII, the emoji being
    // a UTF-16 surrogate pair, and an empty one that survives only because of its quotes.
    REQUIRE(child.Start(Folder() + L"tidranews.exe", L"--shot=channels \"\u4e2d\u6587 \U0001F600\" \"\""));
    const HWND window = WaitForVisibleWindow(child, 10000);
    REQUIRE(window != nullptr);

    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    CHECK(wcscmp(title, L"TidraNews") == 0);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    // Physical pixels at 1.5: 15 is logical 10, 2160 is logical 1440 and 1410 is logical 940.
    CHECK_EQ(frame.left, 15L);
    CHECK_EQ(frame.top, 15L);
    CHECK_EQ(frame.right - frame.left, 2160L);
    CHECK_EQ(frame.bottom - frame.top, 1410L);

    // Taken before WM_CLOSE is posted, so the check that the controller has not been released yet
    // describes the running program.
    const std::vector<std::string> running = log.Lines();
    CHECK(Contains(running, "project assets=data\\app_assets icu=data\\icudtl.dat app=data\\app.so"));
    // The program path is not passed on; the others arrive as UTF-8, in order, the empty one included.
    std::vector<std::string> arguments;
    // rfind with position 0 only tests the start of the line. substr(4) then drops "arg ", so "arg
    // -" leaves "-", the form Hex gives an empty argument.
    for (const std::string &line : running)
        if (line.rfind("arg ", 0) == 0)
            arguments.push_back(line.substr(4));
    const std::vector<std::string> expected = {Hex("--shot=channels"), Hex("\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80"),
                                               Hex("")};
    CHECK_EQ(arguments.size(), expected.size());
    // Bounded by both sizes, so a wrong number of arguments is reported by the check above without
    // reading past the shorter list.
    for (size_t i = 0; i < arguments.size() && i < expected.size(); ++i)
        CHECK_EQ_AT(std::to_string(i), arguments[i], expected[i]);
    CHECK(Contains(running, "apartment sta"));
    CHECK(Contains(running, "plugin tidranews.video_player video_player"));
    CHECK(Contains(running, "frame"));
    CHECK(!Contains(running, "controller released"));

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    // PostMessageW returns without waiting for the window to close, so the result is collected
    // here with a limit of ten seconds.
    const std::optional<DWORD> code = child.Wait(10000);
    REQUIRE(code.has_value());
    CHECK_EQ(*code, static_cast<DWORD>(0));
    const std::vector<std::string> ended = log.Lines();
    // The release has to be the last thing logged, not just present somewhere. The empty test
    // guards back().
    CHECK(!ended.empty() && ended.back() == "controller released");
}

// Both failures must look alike from outside: exit code 1, no visible window and no frame,
// although the argument had already reached the engine.
void EngineFailureExitsWithOne()
{
    struct Row {
        const char *name;
        const wchar_t *failure;
    };
    const std::vector<Row> rows = {
        {"engine refuses to start", L"controller"},
        {"engine has no view", L"view"},
    };
    for (const Row &row : rows) {
        EngineLog log;
        ::SetEnvironmentVariableW(L"TIDRANEWS_FAKE_ENGINE_FAIL", row.failure);
        Child child;
        // The child gets its copy of the environment during Start. The variable is therefore
        // cleared straight afterwards, before REQUIRE, so that a failed start does not leave it
        // set for later runs.
        const bool started = child.Start(Folder() + L"tidranews.exe", L"--shot=channels");
        ::SetEnvironmentVariableW(L"TIDRANEWS_FAKE_ENGINE_FAIL", nullptr);
        REQUIRE(started);
        bool shown = false;
        std::optional<DWORD> code;
        const ULONGLONG end = ::GetTickCount64() + 10000;
        // Wait(20) serves as both the exit check and the pause between looks for a window. shown
        // stays true once set, so a window that appears and vanishes again still counts.
        while (!code && ::GetTickCount64() < end) {
            shown = shown || VisibleRunnerWindow(child.process.dwProcessId) != nullptr;
            code = child.Wait(20);
        }
        CHECK_EQ_AT(row.name, code.has_value(), true);
        if (code)
            CHECK_EQ_AT(row.name, *code, static_cast<DWORD>(1));
        CHECK_EQ_AT(row.name, shown, false);
        const std::vector<std::string> lines = log.Lines();
        CHECK_EQ_AT(row.name, Contains(lines, "arg " + Hex("--shot=channels")), true);
        CHECK_EQ_AT(row.name, Contains(lines, "frame"), false);
    }
}

// Builds a folder of its own with one plugin library left out, then starts the copied runner
// there. The original build folder stays untouched.
void MissingPluginLibraryStopsBeforeStart()
{
    const std::wstring folder = TempPath(L"tidranews-no-plugin-");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const wchar_t *const copied[] = {
        L"tidranews.exe",
        L"fake_engine.dll",
        L"fake_audio_player_plugin.dll",
        L"fake_file_selector_plugin.dll",
        L"fake_secure_storage_plugin.dll",
        L"fake_passkeys_plugin.dll",
        L"fake_url_launcher_plugin.dll",
        // no fake_video_player_plugin.dll
    };
    for (const wchar_t *name : copied)
        REQUIRE(::CopyFileW((Folder() + name).c_str(), (folder + L"\\" + name).c_str(), FALSE));

    {
        // The inner block ends the child and releases its handles before the cleanup below, since
        // Windows does not delete the file of a running executable.
        EngineLog log;
        Child child;
        // Started or refused by the loader: either way nothing of the runner may run. The working folder is
        // searched for libraries too, so it must not be the build folder.
        if (child.Start(folder + L"\\tidranews.exe", L"--shot=channels", folder)) {
            const std::optional<DWORD> code = child.Wait(10000);
            CHECK(code.has_value());
            if (code) {
                CHECK(*code != 0);
                // 1 is the runner's own failure code, as the tests above and below expect it. Any
                // other non-zero code shows that the process ended before the runner could report
                // anything itself.
                CHECK(*code != 1);
            }
        }
        // EngineLog removed any earlier file, so one found here would have been created during
        // this run.
        CHECK(!log.Exists());
    }
    for (const wchar_t *name : copied)
        ::DeleteFileW((folder + L"\\" + name).c_str());
    ::RemoveDirectoryW(folder.c_str());
}

// Expects the same exit code as a failing engine, but with no "project" line in the log, whereas a
// run that reaches the engine does log one.
void WithoutDisplayExitsWithOne()
{
    EngineLog log;
    Child child;
    REQUIRE(child.Start(Folder() + L"tidranews.exe", L""));
    const std::optional<DWORD> code = child.Wait(20000);
    REQUIRE(code.has_value());
    CHECK_EQ(*code, static_cast<DWORD>(1));
    // No window, so the engine was never started.
    CHECK(!Contains(log.Lines(), "frame"));
    bool project = false;
    // Only the prefix is tested, because any project line, whatever its paths, would show that the
    // engine had been reached.
    for (const std::string &line : log.Lines())
        project = project || line.rfind("project ", 0) == 0;
    CHECK(!project);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // The run without a display is separate because the other tests need a monitor or a window
    // that can be shown.
    if (argc > 1 && wcscmp(argv[1], L"no-display") == 0)
        return wintest::Run({{"WithoutDisplayExitsWithOne", WithoutDisplayExitsWithOne}});
    return wintest::Run({
        {"StartsShowsAndClosesWithZero", StartsShowsAndClosesWithZero},
        {"EngineFailureExitsWithOne", EngineFailureExitsWithOne},
        {"MissingPluginLibraryStopsBeforeStart", MissingPluginLibraryStopsBeforeStart},
    });
}
