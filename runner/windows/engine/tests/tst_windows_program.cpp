// The shipped Windows program (the folder scripts/build-windows makes) under wine: the window it opens at
// the monitor's scale, the splash, the start screens of "--shot=", closing, and a missing application
// library; with TIDRANEWS_WIN_LOOPBACK_PROGRAM (a copy of the folder whose application library was built
// with the loopback backend's address) and TIDRANEWS_WIN_BACKEND_LOG (the request log of that backend,
// tests/loopback/fake_backend_server, run natively), the program against that backend. Screenshots of what
// it showed go to the folder TIDRANEWS_WIN_SCREENSHOTS.
//
//   tst_windows_program <program folder> <expected DPI: 96 or 144> [test name]

#include "test_support.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <windows.h>

#include <shellscalingapi.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The runner's window class (the runner names it; this program links none of the runner's code).
constexpr wchar_t kRunnerWindowClass[] = L"TIDRANEWS_RUNNER_WINDOW";

std::wstring g_program; // the program's folder
UINT g_dpi = 96;

std::wstring TempPath(const std::wstring &name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(::GetCurrentProcessId());
}

class Run {
public:
    Run() : m_errors(TempPath(L"tidranews-program-errors-")) {}
    ~Run()
    {
        if (m_started) {
            if (::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                ::TerminateProcess(m_process.hProcess, 99);
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
        ::DeleteFileW(m_errors.c_str());
    }

    bool Start(const std::wstring &folder, const std::wstring &arguments)
    {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE errors = ::CreateFileW(m_errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = errors;
        startup.hStdError = errors;
        const std::wstring executable = folder + L"\\tidranews.exe";
        std::wstring commandLine = L"\"" + executable + L"\" " + arguments;
        m_started = ::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     folder.c_str(), &startup, &m_process)
                    != 0;
        ::CloseHandle(errors);
        m_startedAt = ::GetTickCount64();
        return m_started;
    }

    std::optional<DWORD> Wait(DWORD timeoutMs)
    {
        if (::WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    bool Running() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ProcessId() const { return m_process.dwProcessId; }
    ULONGLONG StartedAt() const { return m_startedAt; }
    std::string Output() const
    {
        std::ifstream in(m_errors.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::wstring m_errors;
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    ULONGLONG m_startedAt = 0;
};

HWND VisibleWindow(DWORD processId)
{
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t className[128];
            ::GetClassNameW(window, className, 128);
            if (owner == s->processId && ::IsWindowVisible(window)
                && wcscmp(className, kRunnerWindowClass) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(const Run &run, DWORD timeoutMs = 60000)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (::GetTickCount64() < end && run.Running()) {
        if (HWND window = VisibleWindow(run.ProcessId()))
            return window;
        ::Sleep(10);
    }
    return nullptr;
}

// The client area as the screen shows it.
QImage Grab(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    QImage image(client.right, client.bottom, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width();
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, image.width(), image.height(), screen, origin.x, origin.y, SRCCOPY);
    ::GdiFlush();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), static_cast<const uchar *>(bits) + y * image.width() * 4, image.width() * 4);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return image;
}

struct Colours {
    double brandBlue = 0; // share of pixels close to the brand blue
    double commonest = 0; // share of the most frequent colour
    double sampled = 0;   // pixels looked at (every other one in each direction)
};

constexpr double kBrandPixels = 150;

Colours Measure(const QImage &image)
{
    Colours result;
    if (image.isNull())
        return result;
    const QColor brand(0x1A, 0x5C, 0xFF);
    QHash<QRgb, int> counts;
    qsizetype blue = 0;
    int commonest = 0;
    for (int y = 0; y < image.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = line[x] | 0xFF000000u;
            if (std::abs(qRed(pixel) - brand.red()) <= 24 && std::abs(qGreen(pixel) - brand.green()) <= 24
                && std::abs(qBlue(pixel) - brand.blue()) <= 24)
                ++blue;
            commonest = std::max(commonest, ++counts[pixel]);
        }
    }
    const double sampled = double((image.height() + 1) / 2) * ((image.width() + 1) / 2);
    result.brandBlue = blue / sampled;
    result.sampled = sampled;
    result.commonest = commonest / sampled;
    return result;
}

// Mean difference of two pictures' thumbnails, 0..255.
double Difference(const QImage &a, const QImage &b)
{
    const QImage x = a.scaled(96, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.scaled(96, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 96; ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (96.0 * 64 * 3);
}

// Pixels (of every other one in each direction) close to the loopback backend's flat magenta covers.
qsizetype MagentaPixels(const QImage &image)
{
    qsizetype count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2)
            count += qRed(line[x]) >= 230 && qGreen(line[x]) <= 25 && qBlue(line[x]) >= 230;
    }
    return count;
}

// The demo home as ShotsShowTheirScreens grabbed it, for the backend test to hold against.
QImage g_demoHome;

void Save(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("TIDRANEWS_WIN_SCREENSHOTS");
    if (folder.isEmpty() || image.isNull())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void CloseAndExpectZero(Run &run, HWND window)
{
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const ULONGLONG asked = ::GetTickCount64();
    const std::optional<DWORD> code = run.Wait(20000);
    std::printf("  closed: exit after %llu ms\n", ::GetTickCount64() - asked);
    CHECK_EQ(code.has_value(), true);
    if (code)
        CHECK_EQ(*code, static_cast<DWORD>(0));
}

QString Suffix()
{
    return g_dpi == 96 ? QStringLiteral("-100") : QStringLiteral("-150");
}

void StartsWithTheSplashAtItsPlace()
{
    UINT dpiX = 0, dpiY = 0;
    ::GetDpiForMonitor(::MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    REQUIRE(dpiX == g_dpi);

    Run run;
    REQUIRE(run.Start(g_program, L""));
    const HWND window = WaitForWindow(run);
    REQUIRE(window != nullptr);
    std::printf("  window shown %llu ms after the start\n", ::GetTickCount64() - run.StartedAt());

    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    CHECK(wcscmp(title, L"TidraNews") == 0);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    const long scale100 = static_cast<long>(g_dpi);
    CHECK_EQ(frame.left, 10L * scale100 / 96);
    CHECK_EQ(frame.top, 10L * scale100 / 96);
    CHECK_EQ(frame.right - frame.left, 1440L * scale100 / 96);
    CHECK_EQ(frame.bottom - frame.top, 940L * scale100 / 96);

    // The splash fades its brand in over a second: grab until the brand blue is there (or the splash ends).
    QImage splash;
    Colours colours;
    const ULONGLONG shown = ::GetTickCount64();
    while (::GetTickCount64() - shown < 1500) {
        splash = Grab(window);
        colours = Measure(splash);
        if (colours.brandBlue * colours.sampled >= kBrandPixels)
            break;
        ::Sleep(50);
    }
    Save(splash, QStringLiteral("splash") + Suffix());
    std::printf("  splash: %.0f pixels of the brand blue, commonest colour %.3f\n",
                colours.brandBlue * colours.sampled, colours.commonest);
    CHECK(colours.commonest < 0.9); // not one flat colour
    // The brand's name and the progress bar, a few thousand pixels of a large window.
    CHECK(colours.brandBlue * colours.sampled >= kBrandPixels);

    CloseAndExpectZero(run, window);
    CHECK_EQ(run.Output().find("cannot load"), std::string::npos);
}

void ShotsShowTheirScreens()
{
    struct Row {
        const char *shot;
        const wchar_t *arguments;
    };
    const std::vector<Row> rows = {{"home", L"--shot=home"}, {"article", L"--shot=article"}};
    QImage splash;
    for (const Row &row : rows) {
        Run run;
        REQUIRE(run.Start(g_program, row.arguments));
        const HWND window = WaitForWindow(run);
        REQUIRE(window != nullptr);
        ::Sleep(300);
        if (splash.isNull())
            splash = Grab(window);
        // The splash lasts 1.7 s and fades out in 0.55 s; the start screen then settles.
        ::Sleep(4000);
        const QImage shot = Grab(window);
        Save(shot, QString::fromLatin1(row.shot) + Suffix());
        if (std::strcmp(row.shot, "home") == 0)
            g_demoHome = shot;
        const Colours colours = Measure(shot);
        const double fromSplash = Difference(shot, splash);
        std::printf("  %s: commonest colour %.3f, difference from the splash %.1f\n", row.shot, colours.commonest,
                    fromSplash);
        CHECK_EQ_AT(row.shot, colours.commonest < 0.9, true);
        CHECK_EQ_AT(row.shot, fromSplash > 10, true);
        CloseAndExpectZero(run, window);
    }
}

void MissingApplicationLibraryExitsWithOne()
{
    // The program without its data folder: the executable and the libraries beside it.
    const std::wstring folder = TempPath(L"tidranews-program-copy-");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> copied;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((g_program + L"\\*").c_str(), &found);
    REQUIRE(search != INVALID_HANDLE_VALUE);
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        copied.push_back(folder + L"\\" + found.cFileName);
        ::CopyFileW((g_program + L"\\" + found.cFileName).c_str(), copied.back().c_str(), FALSE);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    {
        Run run;
        REQUIRE(run.Start(folder, L""));
        const std::optional<DWORD> code = run.Wait(30000);
        CHECK_EQ(code.has_value(), true);
        if (code)
            CHECK_EQ(*code, static_cast<DWORD>(1));
        const std::string output = run.Output();
        std::printf("  %s", output.c_str());
        CHECK(output.find("tidranews: cannot load the application library ") != std::string::npos);
        CHECK(output.find("data\\app.so") != std::string::npos);
    }
    for (const std::wstring &file : copied)
        ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(folder.c_str());
}

void CopyTree(const std::wstring &from, const std::wstring &to, std::vector<std::wstring> &made)
{
    ::CreateDirectoryW(to.c_str(), nullptr);
    made.push_back(to);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            CopyTree(from + L"\\" + name, to + L"\\" + name, made);
        } else {
            ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
            made.push_back(to + L"\\" + name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::wstring TestFolder()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::vector<std::string> ReadLines(const std::wstring &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string StartingWith(const std::vector<std::string> &lines, const std::string &prefix)
{
    for (const std::string &line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return {};
}

// The program's own plugins, reached by a probe application in place of its own, in a copy of the folder.
void PluginsWorkAsFarAsWineAllows()
{
    const std::wstring folder = TempPath(L"tidranews-plugins-");
    std::vector<std::wstring> made;
    CopyTree(g_program, folder, made);
    REQUIRE(::CopyFileW((TestFolder() + L"plugin-probe\\app.so").c_str(), (folder + L"\\data\\app.so").c_str(),
                        FALSE));
    const std::wstring wav = TestFolder() + L"plugin-probe\\probe.wav";
    const std::wstring report = TempPath(L"tidranews-plugins-report-");
    ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_REPORT", report.c_str());

    const auto runOnce = [&](const std::wstring &arguments) {
        ::DeleteFileW(report.c_str());
        Run run;
        if (!run.Start(folder, arguments))
            return std::vector<std::string>{};
        const HWND window = WaitForWindow(run);
        const ULONGLONG end = ::GetTickCount64() + 30000;
        while (!Has(ReadLines(report), "probe done") && ::GetTickCount64() < end && run.Running())
            ::Sleep(50);
        if (window != nullptr)
            CloseAndExpectZero(run, window);
        const std::vector<std::string> lines = ReadLines(report);
        for (const std::string &line : lines)
            std::printf("  | %s\n", line.c_str());
        return lines;
    };

    // A token kept in the credential store by one run is there for the next one.
    const std::vector<std::string> first = runOnce(L"--store=probe-token-1 \"--wav=" + wav + L"\"");
    CHECK(Has(first, "probe done"));
    CHECK(Has(first, "secure storage write ok"));
    // Wine's Media Foundation cannot play the WAV; the player must say so rather than stay silent.
    const std::string audio = StartingWith(first, "audio ");
    CHECK(audio == "audio started" || (audio.rfind("audio failed: ", 0) == 0 && audio.size() > 14));
    // Wine has no webauthn.dll: passkeys are not offered, and a registration is refused as not supported.
    CHECK(Has(first, "passkeys supported 0"));
    CHECK(StartingWith(first, "passkeys error 1: ") != "");

    const std::vector<std::string> second = runOnce(L"--expect=probe-token-1");
    CHECK(Has(second, "secure storage read ok probe-token-1"));
    CHECK(Has(second, "secure storage remove ok"));
    CHECK(Has(second, "secure storage read after remove not found"));

    ::SetEnvironmentVariableW(L"TIDRANEWS_PROBE_REPORT", nullptr);
    ::DeleteFileW(report.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (::DeleteFileW(it->c_str()) == 0)
            ::RemoveDirectoryW(it->c_str());
}

std::wstring Environment(const wchar_t *name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

std::wstring g_loopbackProgram; // the copy of the program that asks the loopback backend
std::wstring g_backendLog;      // that backend's request log

// Waits until the backend's log holds the line, or the time is up.
bool BackendSaw(const std::string &line, DWORD timeoutMs)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    do {
        if (Has(ReadLines(g_backendLog), line))
            return true;
        ::Sleep(50);
    } while (::GetTickCount64() < end);
    return false;
}

void BackendArticlesReplaceTheDemo()
{
    Run run;
    REQUIRE(run.Start(g_loopbackProgram, L"--shot=home"));
    const HWND window = WaitForWindow(run);
    REQUIRE(window != nullptr);
    const ULONGLONG shown = ::GetTickCount64();
    CHECK(BackendSaw("GET /api/v1/feed", 20000));
    // The covers are asked for once the backend's articles are on the home screen.
    CHECK(BackendSaw("GET /images/loopback-cover.png", 20000));
    std::printf("  feed and covers asked for %llu ms after the window showed\n", ::GetTickCount64() - shown);

    // The splash is over after 2.3 s; the covers then paint once they have loaded.
    QImage home;
    qsizetype magenta = 0;
    while (::GetTickCount64() - shown < 20000) {
        ::Sleep(200);
        if (::GetTickCount64() - shown < 2500)
            continue;
        home = Grab(window);
        magenta = MagentaPixels(home);
        if (magenta >= 4000)
            break;
    }
    Save(home, QStringLiteral("home-backend") + Suffix());
    std::printf("  home from the backend: %lld magenta pixels\n", static_cast<long long>(magenta));
    // A card's cover at this scale is tens of thousands of pixels; a stray magenta spot is not a cover.
    CHECK(magenta >= 4000);
    if (!g_demoHome.isNull()) {
        const qsizetype demoMagenta = MagentaPixels(g_demoHome);
        std::printf("  demo home: %lld magenta pixels, difference %.1f\n", static_cast<long long>(demoMagenta),
                    Difference(home, g_demoHome));
        CHECK(demoMagenta < 400);
    }
    CloseAndExpectZero(run, window);
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tst_windows_program <program folder> <DPI>\n");
        return 2;
    }
    g_program = argv[1];
    g_dpi = static_cast<UINT>(_wtoi(argv[2]));
    std::vector<wintest::Test> tests = {{"StartsWithTheSplashAtItsPlace", StartsWithTheSplashAtItsPlace}};
    // The rest does not depend on the scale: once, at 150 %.
    if (g_dpi != 96) {
        tests.push_back({"ShotsShowTheirScreens", ShotsShowTheirScreens});
        tests.push_back({"MissingApplicationLibraryExitsWithOne", MissingApplicationLibraryExitsWithOne});
        tests.push_back({"PluginsWorkAsFarAsWineAllows", PluginsWorkAsFarAsWineAllows});
        g_loopbackProgram = Environment(L"TIDRANEWS_WIN_LOOPBACK_PROGRAM");
        g_backendLog = Environment(L"TIDRANEWS_WIN_BACKEND_LOG");
        if (!g_loopbackProgram.empty() && !g_backendLog.empty())
            tests.push_back({"BackendArticlesReplaceTheDemo", BackendArticlesReplaceTheDemo});
        else
            std::printf("no TIDRANEWS_WIN_LOOPBACK_PROGRAM and TIDRANEWS_WIN_BACKEND_LOG: the backend tests "
                        "are left out\n");
    }
    std::string only;
    if (argc > 3)
        only = std::string(argv[3], argv[3] + wcslen(argv[3]));
    return wintest::Run(tests, only.empty() ? nullptr : only.c_str());
}
