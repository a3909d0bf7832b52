// The real engine inside the real runner, as its own process, with the probe application and plugins: where
// the window opens and when it shows, what the application receives, what Qt does under the runner's loop,
// the messages of the top-level window that must reach Qt, and how the program ends.
//
// The prefix runs at 150 % (LogPixels 144), as scripts/test-windows sets it up.

#include "test_support.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The runner's window class (the runner names it; this program links none of the runner's code).
constexpr wchar_t kRunnerWindowClass[] = L"TIDRANEWS_RUNNER_WINDOW";

std::wstring Folder()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// GetTempPathW's result ends in a backslash, so the name follows at once. The process id keeps
// test programs running side by side apart, but within one process the same name always gives the
// same path.
std::wstring TempPath(const std::wstring &name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId());
}

// A file that does not exist yet gives an empty list, so callers can poll before the probe has
// written anything. Binary mode keeps a carriage return as part of the line.
std::vector<std::string> ReadLines(const std::wstring &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string ReadAll(const std::wstring &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares whole lines, so an expected line must match to its last character, blanks included.
bool Contains(const std::vector<std::string> &lines, const std::string &line)
{
    for (const std::string &l : lines)
        if (l == line)
            return true;
    return false;
}

// Two lower-case digits per byte, the form QByteArray::toHex gives the probe's arguments line:
// "-r" becomes 2d72. An empty text gives an empty string.
std::string Hex(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a UTF-8 byte such as 0xe4 would be negative as a signed char and index
    // outside the digits.
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// One run of the program: its report, its standard error in a file, its exit code.
class Run {
public:
    // The paths repeat for each Run of this process and the probe appends to its report, so lines
    // left by an earlier run would count as this run's.
    Run() : m_report(TempPath(L"tidranews-probe-report-")), m_errors(TempPath(L"tidranews-probe-errors-"))
    {
        ::DeleteFileW(m_report.c_str());
        ::DeleteFileW(m_errors.c_str());
    }
    ~Run()
    {
        // The handles are valid only after a successful start. A program still running here,
        // because a test ended early, is killed so that it does not outlive its test.
        if (m_started) {
            if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                ::TerminateProcess(m_process.hProcess, 99);
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
        ::DeleteFileW(m_report.c_str());
        ::DeleteFileW(m_errors.c_str());
    }

    // The probe's settings travel in the environment: they are set in this process, copied into
    // the child at its creation and removed again. A null font or font file removes its variable,
    // and without a font name the probe skips its font part.
    bool Start(const std::wstring &folder, const std::wstring &arguments, const wchar_t *font = nullptr,
               const wchar_t *fontFile = nullptr)
    {
        // The handle must be inheritable, and CreateProcessW is told to inherit handles. Without
        // both, the child's standard error would not reach the file.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        // Shared for reading and writing, so that Errors() can open the file while the child still
        // holds it.
        HANDLE errors = ::CreateFileW(m_errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = errors;
        ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_REPORT", m_report.c_str());
        ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_FONT", font);
        ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_FONT_FILE", fontFile);
        const std::wstring executable = folder + L"\\tidranews.exe";
        // The quoted path is the program's own first argument. The string is not const because
        // CreateProcessW may write into the command line it is given.
        std::wstring commandLine = L"\"" + executable + L"\" " + arguments;
        m_started = ::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     folder.c_str(), &startup, &m_process)
                    != 0;
        ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_REPORT", nullptr);
        ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_FONT", nullptr);
        ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_FONT_FILE", nullptr);
        ::CloseHandle(errors);
        return m_started;
    }

    // No value means that the program did not end in time. It is left running, so the call can be
    // repeated, as the loop in ApplicationThatCannotRunExitsWithOne does.
    std::optional<DWORD> Wait(DWORD timeoutMs)
    {
        if (::WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // A wait of zero only asks for the state. Before a successful start the handle is null, the
    // wait fails and the answer is false.
    bool Running() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ProcessId() const { return m_process.dwProcessId; }
    std::vector<std::string> Report() const { return ReadLines(m_report); }
    std::string Errors() const { return ReadAll(m_errors); }

    // Waits until the report holds the line (or one starting with it, when `prefix`).
    bool WaitForLine(const std::string &line, DWORD timeoutMs = 10000, bool prefix = false) const
    {
        // The report is read afresh on each pass. The test comes before the clock, so a timeout of
        // 0 still looks once, which InstalledFontReachesQt uses to check that a line is absent.
        const ULONGLONG end = ::GetTickCount64() + timeoutMs;
        do {
            for (const std::string &l : Report())
                if (prefix ? l.rfind(line, 0) == 0 : l == line)
                    return true;
            ::Sleep(20);
        } while (::GetTickCount64() < end);
        return false;
    }

private:
    std::wstring m_report;
    std::wstring m_errors;
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

// Whether the probe's last size line is the client area in logical pixels at 150 % (Qt rounds either way).
bool FillsClientArea(const std::vector<std::string> &lines, HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    const double width = client.right / 1.5;
    const double height = client.bottom / 1.5;
    // Read from the end, since each resize adds a line and only the newest describes the present
    // size. Lines of another form fail the sscanf and are passed over.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        int w = 0, h = 0;
        double ratio = 0;
        if (std::sscanf(it->c_str(), "size %dx%d ratio %lf", &w, &h, &ratio) != 3)
            continue;
        // A difference below one pixel allows for rounding: a client width of 1001 is 667.33
        // logical pixels, so both 667 and 668 pass. The ratio can be compared exactly because 1.5
        // has an exact binary form.
        return std::abs(w - width) < 1 && std::abs(h - height) < 1 && ratio == 1.5;
    }
    return false;
}

// The probe reports its size some time after the window changes. The client area is measured again
// on every pass, so a size line from before the change does not satisfy the wait unless it still
// fits.
bool WaitUntilFilled(const Run &run, HWND window, DWORD timeoutMs = 5000)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    do {
        if (FillsClientArea(run.Report(), window))
            return true;
        ::Sleep(20);
    } while (::GetTickCount64() < end);
    return false;
}

HWND RunnerWindow(DWORD processId, bool visibleOnly)
{
    // The callback is a lambda without captures, as EnumWindows needs a plain function pointer.
    // What to look for and what was found therefore go through its LPARAM.
    struct Search {
        DWORD processId;
        bool visibleOnly;
        HWND found;
    } search{processId, visibleOnly, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t className[128];
            ::GetClassNameW(window, className, 128);
            // The process id is compared as well as the class, so a runner window of another
            // process is not taken for this one.
            if (owner == s->processId && (!s->visibleOnly || ::IsWindowVisible(window))
                && wcscmp(className, kRunnerWindowClass) == 0) {
                s->found = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Gives up as soon as the program ends, so a crash at the start does not cost the whole timeout.
// The short pause matters to callers that read the report just after the window shows.
HWND WaitForVisibleWindow(const Run &run, DWORD timeoutMs = 20000)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (::GetTickCount64() < end && run.Running()) {
        if (HWND window = RunnerWindow(run.ProcessId(), true))
            return window;
        ::Sleep(10);
    }
    return nullptr;
}

// The share of the client area's pixels that have the colour, from a grab of the screen.
double ShareOfColour(HWND window, COLORREF colour)
{
    RECT client{};
    ::GetClientRect(window, &client);
    // The grab is taken from the screen, so the client area's corner is needed in screen
    // coordinates. Whatever covers the window is grabbed too.
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        return 0;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down. At 32 bits a pixel the rows have no
    // padding, so the loop below can walk the pixels as one array.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Kept so that it can be selected back, because a bitmap must not be deleted while a device
    // context holds it.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    ::GdiFlush();
    size_t matching = 0;
    const auto *pixels = static_cast<const unsigned char *>(bits);
    // GdiFlush has completed the copy by now. Without it the bits might be read before GDI has
    // drawn into them.
    for (int i = 0; i < width * height; ++i) {
        const unsigned char *p = pixels + 4 * i; // B, G, R, unused
        // Each channel may be off by 8: for the brand's red of 26, values from 18 to 34 match.
        if (std::abs(p[2] - GetRValue(colour)) <= 8 && std::abs(p[1] - GetGValue(colour)) <= 8
            && std::abs(p[0] - GetBValue(colour)) <= 8)
            ++matching;
    }
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return double(matching) / (double(width) * height);
}

// Without a trailing separator, unlike Folder(), so callers add their own.
std::wstring ProbeFolder()
{
    return Folder() + L"engine-probe";
}

void OpensShowsAfterTheFirstFrameAndCloses()
{
    UINT dpiX = 0, dpiY = 0;
    ::GetDpiForMonitor(::MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    // The frame sizes and the ratio in FillsClientArea hold only at 144 DPI, so another scale
    // stops the test here.
    REQUIRE(dpiX == 144);

    Run run;
    const ULONGLONG started = ::GetTickCount64();
    // The arguments cover a blank and characters beyond the basic plane inside quotes, an empty
    // argument, and -reverse, an option QApplication would otherwise take for itself.
    REQUIRE(run.Start(ProbeFolder(), L"--shot=home \"\u4e2d\u6587 \U0001F600\" \"\" -reverse"));
    const HWND window = WaitForVisibleWindow(run);
    REQUIRE(window != nullptr);
    std::printf("  window shown %llu ms after the start\n", ::GetTickCount64() - started);

    // The window is made hidden and shown only once the application's view has painted.
    const std::vector<std::string> atShow = run.Report();
    CHECK(Contains(atShow, "first paint, window visible 0"));

    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    CHECK(wcscmp(title, L"TidraNews") == 0);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    // The runner's 96 DPI values times 1.5: the corner 10, 10 becomes 15, 15 and the size 1440 by
    // 940 becomes 2160 by 1410.
    CHECK_EQ(frame.left, 15L);
    CHECK_EQ(frame.top, 15L);
    CHECK_EQ(frame.right - frame.left, 2160L);
    CHECK_EQ(frame.bottom - frame.top, 1410L);

    // Arguments reach the application as given (UTF-8), Qt's own options among them untouched.
    CHECK(Contains(atShow, "arguments " + Hex("--shot=home") + " " + Hex("\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80")
                               + "  " + Hex("-reverse")));
    // One whole line is compared, so the order of registration counts as well as the names.
    CHECK(Contains(atShow, "plugins tidranews.audio_player tidranews.file_selector tidranews.cloud_core "
                           "tidranews.secure_storage tidranews.passkeys tidranews.url_launcher "
                           "tidranews.video_player"));
    // The probe writes 1 only if the entry runs on the QApplication's thread and that thread also
    // owns the top-level window.
    CHECK(Contains(atShow, "on the runner's thread 1"));

    // What a Qt program relies on, with the runner's loop as the only one.
    for (const char *line : {"timer fired", "posted call ran", "coroutine resumed from a timer",
                             "coroutine resumed from a reply: hello", "deleted from the entry",
                             "deleted from a timer"})
        CHECK_EQ_AT(line, run.WaitForLine(line), true);

    // The view fills the client area, in Qt's logical pixels at the monitor's ratio.
    CHECK(WaitUntilFilled(run, window));
    // And Qt painted it on screen.
    ::Sleep(200);
    const double blue = ShareOfColour(window, RGB(0x1A, 0x5C, 0xFF));
    // The probe's darker band takes the top tenth, so the blue can reach only about 0.9 of the
    // area.
    CHECK(blue > 0.8);

    // A size from outside (the user's frame, a DPI change) reaches the view.
    ::SetWindowPos(window, nullptr, 0, 0, 1200, 900, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    CHECK_EQ_AT("resized", WaitUntilFilled(run, window), true);
    // WM_DPICHANGED carries a pointer into the receiving process, where its rectangle must be.
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, run.ProcessId());
    REQUIRE(process != nullptr);
    // The new frame must be taken over as given: left 40, width 1500. The message names 144 DPI
    // again, so the ratio stays 1.5 and FillsClientArea still applies.
    const RECT suggested{40, 30, 40 + 1500, 30 + 1050};
    void *remote = ::VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    REQUIRE(remote != nullptr);
    REQUIRE(::WriteProcessMemory(process, remote, &suggested, sizeof(suggested), nullptr));
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(remote));
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    ::CloseHandle(process);
    ::GetWindowRect(window, &frame);
    CHECK_EQ(frame.left, 40L);
    CHECK_EQ(frame.right - frame.left, 1500L);
    CHECK_EQ_AT("dpi change", WaitUntilFilled(run, window), true);

    // Messages Windows sends to top-level windows only, which Qt's child window must see too.
    for (const UINT message : {WM_SETTINGCHANGE, WM_THEMECHANGED, WM_SYSCOLORCHANGE, WM_DISPLAYCHANGE}) {
        ::SendMessageW(window, message, 0, 0);
        char line[64];
        // Lower-case hexadecimal without padding, as the probe writes it: WM_SETTINGCHANGE is
        // 0x1a.
        std::snprintf(line, sizeof line, "qt got message 0x%x", message);
        CHECK_EQ_AT(line, run.WaitForLine(line), true);
    }

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> code = run.Wait(10000);
    REQUIRE(code.has_value());
    CHECK_EQ(*code, static_cast<DWORD>(0));
    const std::vector<std::string> ended = run.Report();
    // The view must be destroyed in an orderly end, and nothing may be reported after it. A
    // process that was merely cut off would lack this line.
    CHECK(!ended.empty() && ended.back() == "view destroyed");
    // The probe plugins print these words when the registrar behind their handle is null or has
    // another name. The program has ended, so its output is complete.
    CHECK_EQ(run.Errors().find("wrong registrar"), std::string::npos);
}

void InstalledFontReachesQt()
{
    const std::wstring font = Folder() + L"engine-probe\\NanumSquareR.ttf";
    Run run;
    REQUIRE(run.Start(ProbeFolder(), L"", L"NanumSquare", font.c_str()));
    const HWND window = WaitForVisibleWindow(run);
    REQUIRE(window != nullptr);
    // The family must be unknown at first, or finding it later would prove nothing about the
    // reload.
    REQUIRE(run.WaitForLine("font NanumSquare known at start 0"));
    REQUIRE(run.WaitForLine("font installed 1"));
    // Qt has read the font list already: without a reload it never learns of the new family.
    ::Sleep(300);
    // Looks once, after the pause, and by prefix, so a reload report counts whether it ends in 0
    // or 1.
    CHECK(!run.WaitForLine("font NanumSquare known after a reload", 0, true));

    // Windows tells the top-level windows that the fonts changed.
    ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
    CHECK(run.WaitForLine("font NanumSquare known after a reload 1"));
    // The view reports this only after its first paint, which has happened by the time the window
    // is visible.
    CHECK(run.WaitForLine("font change"));

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const std::optional<DWORD> code = run.Wait(10000);
    CHECK(code.has_value() && *code == 0);
}

void ApplicationThatCannotRunExitsWithOne()
{
    struct Row {
        const char *name;
        bool withLibrary;
        const wchar_t *arguments;
        const char *message;
    };
    // The probe answers --probe-refuse with 3, yet the program must exit with 1 in both rows.
    const std::vector<Row> rows = {
        {"no application library", false, L"", "tidranews: cannot load the application library "},
        {"the application refuses to start", true, L"--probe-refuse", "tidranews: the application failed to start"},
    };
    for (const Row &row : rows) {
        // A copy of the program whose data folder may lack the library.
        const std::wstring folder = TempPath(L"tidranews-engine-copy-");
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::CreateDirectoryW((folder + L"\\data").c_str(), nullptr);
        // Every file is noted for the clean-up, since RemoveDirectoryW removes only an empty
        // folder.
        std::vector<std::wstring> copied;
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((ProbeFolder() + L"\\*").c_str(), &found);
        REQUIRE(search != INVALID_HANDLE_VALUE);
        do {
            // In a do-while, continue goes on to the condition, so the search still advances. This
            // skips the dot entries and the data folder, which gets its library only by the row's
            // choice.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            copied.push_back(folder + L"\\" + found.cFileName);
            ::CopyFileW((ProbeFolder() + L"\\" + found.cFileName).c_str(), copied.back().c_str(), FALSE);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        if (row.withLibrary) {
            copied.push_back(folder + L"\\data\\app.so");
            ::CopyFileW((ProbeFolder() + L"\\data\\app.so").c_str(), copied.back().c_str(), FALSE);
        }

        {
            // Run lives in its own block so that the program is ended and its handles are closed
            // before the copied files are deleted.
            Run run;
            REQUIRE(run.Start(folder, row.arguments));
            bool shown = false;
            std::optional<DWORD> code;
            const ULONGLONG end = ::GetTickCount64() + 20000;
            // The wait of 20 ms is also the pause between looks for a window. Once seen, a window
            // stays noted, even if it has gone by the time the program exits.
            while (!code && ::GetTickCount64() < end) {
                shown = shown || RunnerWindow(run.ProcessId(), true) != nullptr;
                code = run.Wait(20);
            }
            CHECK_EQ_AT(row.name, code.has_value(), true);
            if (code)
                CHECK_EQ_AT(row.name, *code, static_cast<DWORD>(1));
            CHECK_EQ_AT(row.name, shown, false);
            const std::string errors = run.Errors();
            CHECK_EQ_AT(row.name, errors.find(row.message) != std::string::npos, true);
            // Only a missing library has a path to name in the message.
            if (!row.withLibrary)
                CHECK_EQ_AT(row.name, errors.find("data\\app.so") != std::string::npos, true);
            std::printf("  %s: %s", row.name, errors.c_str());
        }
        for (const std::wstring &file : copied)
            ::DeleteFileW(file.c_str());
        ::RemoveDirectoryW((folder + L"\\data").c_str());
        ::RemoveDirectoryW(folder.c_str());
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    std::string only;
    if (argc > 1)
        only = std::string(argv[1], argv[1] + wcslen(argv[1]));
    return wintest::Run(
        {
            {"OpensShowsAfterTheFirstFrameAndCloses", OpensShowsAfterTheFirstFrameAndCloses},
            {"InstalledFontReachesQt", InstalledFontReachesQt},
            {"ApplicationThatCannotRunExitsWithOne", ApplicationThatCannotRunExitsWithOne},
        },
        only.empty() ? nullptr : only.c_str());
}
