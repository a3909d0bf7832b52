// The shipped Windows program (the folder scripts/build-windows makes) under wine: the window it opens at
// the monitor's scale, the splash, the start screens of "--shot=", closing, and a missing application
// library; with TIDRANEWS_WIN_LOOPBACK_PROGRAM (a copy of the folder whose application library was built
// with the loopback backend's address) and TIDRANEWS_WIN_BACKEND_LOG (the request log of that backend,
// tests/loopback/fake_backend_server, run natively), the program against that backend: its articles, a
// password sign-in kept in the credential store for the next start, and an article saved as PDF through the
// native save dialog and read back with pdftotext. Those tests drive the program as a reader does, with
// keys and clicks sent to its window, finding where to click in grabs of the screen. Screenshots of what it
// showed go to the folder TIDRANEWS_WIN_SCREENSHOTS.
//
//   tst_windows_program <program folder> <expected DPI: 96 or 144> [test name]

#include "test_support.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QString>

#include <windows.h>

#include <dlgs.h>
#include <shellscalingapi.h>
#include <wincred.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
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

// The process's visible top-level window of a class: the runner's own, or a common dialog's ("#32770").
HWND VisibleWindow(DWORD processId, const wchar_t *windowClass = kRunnerWindowClass)
{
    struct Search {
        DWORD processId;
        const wchar_t *windowClass;
        HWND found;
    } search{processId, windowClass, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t className[128];
            ::GetClassNameW(window, className, 128);
            if (owner == s->processId && ::IsWindowVisible(window) && wcscmp(className, s->windowClass) == 0) {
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

QImage GrabRect(POINT origin, LONG width, LONG height);

// The client area as the screen shows it.
QImage Grab(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    return GrabRect(origin, client.right, client.bottom);
}

// A whole window, frame and all, as the screen shows it.
QImage GrabScreen(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return GrabRect(POINT{frame.left, frame.top}, frame.right - frame.left, frame.bottom - frame.top);
}

// A dialog of the common controls as the screen shows it, once it has painted: mostly the face colour.
QImage GrabDialog(HWND dialog, DWORD timeoutMs = 5000)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const QRgb faceRgb = qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    QImage image;
    do {
        image = GrabScreen(dialog);
        qsizetype faced = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                faced += (image.pixel(x, y) | 0xFF000000u) == faceRgb;
        if (faced * 4 * 2 >= qsizetype(image.width()) * image.height())
            break;
        ::Sleep(100);
    } while (::GetTickCount64() < end);
    return image;
}

QImage GrabRect(POINT origin, LONG width, LONG height)
{
    QImage image(width, height, QImage::Format_RGB32);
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

// ---- Input as a reader's hand gives it ------------------------------------------------------------------

void Press(WORD key)
{
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    add(key, false);
    add(key, true);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    ::Sleep(60);
}

// Text as characters, whatever the keyboard layout.
void Type(const std::wstring &text)
{
    for (wchar_t c : text) {
        INPUT inputs[2]{};
        for (int i = 0; i < 2; ++i) {
            inputs[i].type = INPUT_KEYBOARD;
            inputs[i].ki.wScan = c;
            inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        ::SendInput(2, inputs, sizeof(INPUT));
        ::Sleep(20);
    }
}

// Moves the pointer onto a point of the window's client area, lets the hover settle, and clicks there.
void Click(HWND window, const QPoint &at)
{
    POINT screen{at.x(), at.y()};
    ::ClientToScreen(window, &screen);
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((screen.x * 65535LL + width / 2) / std::max(1, width - 1));
    move.mi.dy = static_cast<LONG>((screen.y * 65535LL + height / 2) / std::max(1, height - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &move, sizeof(INPUT));
    ::Sleep(150);
    INPUT button{};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ::SendInput(1, &button, sizeof(INPUT));
    ::Sleep(80);
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &button, sizeof(INPUT));
}

// Grabs until two grabs a moment apart agree (the animations are over), or the time is up.
QImage Steady(HWND window, DWORD timeoutMs = 10000)
{
    QImage last = Grab(window);
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (::GetTickCount64() < end) {
        ::Sleep(250);
        QImage next = Grab(window);
        if (Difference(last, next) < 0.3)
            return next;
        last = std::move(next);
    }
    return last;
}

// Grabs until `ready` holds for a grab, or the time is up (then a null picture).
template <typename Ready>
QImage GrabWhen(HWND window, DWORD timeoutMs, Ready ready)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    do {
        QImage image = Grab(window);
        if (ready(image))
            return image;
        ::Sleep(200);
    } while (::GetTickCount64() < end);
    return QImage();
}

// Share of the pixels inside `area` that differ clearly between two grabs of the same size.
double ShareDiffering(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size() || area.isEmpty())
        return 1;
    qsizetype differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                             + std::abs(qBlue(p) - qBlue(q))
                         > 96;
        }
    return double(differing) / (double(area.width()) * area.height());
}

// ---- The profile screen's account card ------------------------------------------------------------------

// The card's blue gradient runs from 1A5CFF to 3F8CFF.
bool CardBlue(QRgb p)
{
    return qRed(p) >= 0x10 && qRed(p) <= 0x50 && qGreen(p) >= 0x50 && qGreen(p) <= 0x98 && qBlue(p) >= 0xF0;
}

bool White(QRgb p)
{
    return qRed(p) >= 248 && qGreen(p) >= 248 && qBlue(p) >= 248;
}

struct AccountCard {
    QRect card;   // the blue card
    QRect button; // the white sign-in (or sign-out) button on it
};

// The card is the tallest band of rows that are largely card blue.
std::optional<AccountCard> FindAccountCard(const QImage &image)
{
    const int minimumRun = static_cast<int>(30 * g_dpi / 96);
    struct Band {
        int top = -1, bottom = -1;
    };
    const auto tallest = [](const std::vector<bool> &rows, int from) {
        Band best, current;
        for (int y = 0; y <= static_cast<int>(rows.size()); ++y) {
            if (y < static_cast<int>(rows.size()) && rows[size_t(y)]) {
                if (current.top < 0)
                    current.top = y;
                current.bottom = y;
            } else if (current.top >= 0) {
                if (best.top < 0 || current.bottom - current.top > best.bottom - best.top)
                    best = current;
                current = Band{};
            }
        }
        if (best.top >= 0) {
            best.top += from;
            best.bottom += from;
        }
        return best;
    };
    std::vector<bool> blueRows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        int blue = 0;
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            blue += CardBlue(line[x]);
        blueRows[size_t(y)] = blue >= 10 * minimumRun;
    }
    const Band cardRows = tallest(blueRows, 0);
    if (cardRows.top < 0 || cardRows.bottom - cardRows.top < 3 * minimumRun)
        return std::nullopt;
    int left = image.width(), right = -1;
    {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine((cardRows.top + cardRows.bottom) / 2));
        for (int x = 0; x < image.width(); ++x)
            if (CardBlue(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    if (right < left)
        return std::nullopt;
    AccountCard found;
    found.card = QRect(QPoint(left, cardRows.top), QPoint(right, cardRows.bottom));

    // The button's ends, beside its label, are white from its top to its bottom; no letter of the white name
    // is that tall.
    QRect button;
    int columns = 0;
    for (int x = left; x <= right; ++x) {
        int start = -1, bestTop = -1, bestBottom = -2;
        for (int y = found.card.top(); y <= found.card.bottom() + 1; ++y) {
            if (y <= found.card.bottom() && White(image.pixel(x, y))) {
                if (start < 0)
                    start = y;
            } else if (start >= 0) {
                if (y - 1 - start > bestBottom - bestTop) {
                    bestTop = start;
                    bestBottom = y - 1;
                }
                start = -1;
            }
        }
        if (bestBottom - bestTop + 1 >= minimumRun) {
            button |= QRect(QPoint(x, bestTop), QPoint(x, bestBottom));
            ++columns;
        }
    }
    if (columns < minimumRun / 3)
        return std::nullopt;
    found.button = button;
    return found;
}
// ---- The credential store -------------------------------------------------------------------------------

// The name the program's secure storage keeps the session token under.
constexpr wchar_t kTokenCredential[] = L"tidranews.auth.token";

std::optional<QByteArray> StoredToken()
{
    PCREDENTIALW credential = nullptr;
    if (!::CredReadW(kTokenCredential, CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    QByteArray blob(reinterpret_cast<const char *>(credential->CredentialBlob),
                    static_cast<qsizetype>(credential->CredentialBlobSize));
    ::CredFree(credential);
    return blob;
}

void ForgetStoredToken()
{
    ::CredDeleteW(kTokenCredential, CRED_TYPE_GENERIC, 0);
}

// What the loopback backend writes in place of a token: the first 16 hex digits of its SHA-256.
std::string Fingerprint(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

constexpr wchar_t kLoopbackEmail[] = L"reader@loopback.test";
constexpr wchar_t kLoopbackPassword[] = L"harbour-lights-8";

std::optional<AccountCard> WaitForAccountCard(HWND window, DWORD timeoutMs, QImage &grab,
                                              const std::function<bool(const QImage &, const AccountCard &)> &also)
{
    std::optional<AccountCard> card;
    grab = GrabWhen(window, timeoutMs, [&](const QImage &image) {
        card = FindAccountCard(image);
        return card && also(image, *card);
    });
    if (grab.isNull()) {
        grab = Grab(window); // to show what was there instead
        return std::nullopt;
    }
    // The found card may still be moving in: take the settled screen and find it there again.
    grab = Steady(window);
    card = FindAccountCard(grab);
    return card;
}

void PasswordSignInIsKeptForTheNextStart()
{
    ForgetStoredToken();
    const std::string session = StartingWith(ReadLines(g_backendLog), "session ");
    REQUIRE(session.size() == 8 + 16);
    const std::string fingerprint = session.substr(8);
    const auto any = [](const QImage &, const AccountCard &) { return true; };

    QImage signedOut, signedIn;
    std::optional<AccountCard> outCard;
    std::string output; // what the program printed in both runs
    {
        Run run;
        REQUIRE(run.Start(g_loopbackProgram, L"--shot=settings"));
        const HWND window = WaitForWindow(run);
        REQUIRE(window != nullptr);
        // The splash is over after 2.3 s; the card is there from the first frame of the profile screen.
        ::Sleep(2500);
        outCard = WaitForAccountCard(window, 20000, signedOut, any);
        Save(signedOut, QStringLiteral("profile-signed-out") + Suffix());
        REQUIRE(outCard.has_value());
        std::printf("  account card %dx%d, its button %dx%d at (%d, %d)\n", outCard->card.width(),
                    outCard->card.height(), outCard->button.width(), outCard->button.height(),
                    outCard->button.center().x(), outCard->button.center().y());

        ::SetForegroundWindow(window);
        Click(window, outCard->button.center());
        // The sheet slides up over a dark scrim.
        const QImage opening = GrabWhen(window, 10000, [&](const QImage &image) {
            return Difference(image, signedOut) > 8;
        });
        REQUIRE(!opening.isNull());
        const QImage sheet = Steady(window);
        Save(sheet, QStringLiteral("sign-in-sheet") + Suffix());
        // The sheet opens with the focus in its e-mail input: the reader types at once.
        Type(kLoopbackEmail);
        Press(VK_RETURN); // on to the password
        Type(kLoopbackPassword);
        const QImage typed = Steady(window);
        Save(typed, QStringLiteral("sign-in-sheet-filled") + Suffix());
        CHECK(Difference(typed, sheet) > 0.05);
        Press(VK_RETURN); // submits
        const ULONGLONG submitted = ::GetTickCount64();
        CHECK(BackendSaw("POST /api/v1/auth/login", 20000));

        // The sheet closes and the card shows the account.
        std::optional<AccountCard> inCard =
            WaitForAccountCard(window, 20000, signedIn, [&](const QImage &image, const AccountCard &card) {
                return card.card == outCard->card && ShareDiffering(image, signedOut, card.card) > 0.004;
            });
        Save(signedIn, QStringLiteral("profile-signed-in") + Suffix());
        REQUIRE(inCard.has_value());
        std::printf("  signed in %llu ms after the submit; the card differs in %.4f of its pixels\n",
                    ::GetTickCount64() - submitted, ShareDiffering(signedIn, signedOut, inCard->card));
        CloseAndExpectZero(run, window);
        output += run.Output();
    }

    // In the credential store under the program's name: the token the backend issued in this run.
    const std::optional<QByteArray> stored = StoredToken();
    REQUIRE(stored.has_value());
    std::printf("  the credential store holds %lld bytes\n", static_cast<long long>(stored->size()));
    CHECK_EQ(Fingerprint(*stored), fingerprint);

    {
        Run run;
        REQUIRE(run.Start(g_loopbackProgram, L"--shot=settings"));
        const HWND window = WaitForWindow(run);
        REQUIRE(window != nullptr);
        CHECK(BackendSaw("GET /api/v1/auth/me bearer " + fingerprint, 20000));
        ::Sleep(2500);
        QImage again;
        const std::optional<AccountCard> card =
            WaitForAccountCard(window, 20000, again, [&](const QImage &image, const AccountCard &found) {
                return found.card == outCard->card && ShareDiffering(image, signedOut, found.card) > 0.004;
            });
        Save(again, QStringLiteral("profile-second-start") + Suffix());
        REQUIRE(card.has_value());
        const double toSignedIn = ShareDiffering(again, signedIn, card->card);
        const double toSignedOut = ShareDiffering(again, signedOut, card->card);
        std::printf("  second start: the card differs in %.4f of its pixels from the signed-in one, in %.4f "
                    "from the signed-out one\n",
                    toSignedIn, toSignedOut);
        CHECK(toSignedIn < 0.001);
        CloseAndExpectZero(run, window);
        output += run.Output();
    }
    // Neither the password nor the token went into the program's output or the requests' log.
    const std::string password = QString::fromWCharArray(kLoopbackPassword).toStdString();
    CHECK_EQ(output.find(password), std::string::npos);
    CHECK_EQ(output.find(stored->toStdString()), std::string::npos);
    std::string log;
    for (const std::string &line : ReadLines(g_backendLog))
        log += line + '\n';
    CHECK_EQ(log.find(stored->toStdString()), std::string::npos);
    ForgetStoredToken();
}

// ---- The article's PDF export ---------------------------------------------------------------------------

bool BrandBlue(QRgb p)
{
    return std::abs(qRed(p) - 0x1A) <= 40 && std::abs(qGreen(p) - 0x5C) <= 40 && std::abs(qBlue(p) - 0xFF) <= 40;
}

// Where brand blue appeared from one grab to the next: the focus ring's new place.
std::optional<QRect> NewBrandBlue(const QImage &before, const QImage &now)
{
    if (before.size() != now.size())
        return std::nullopt;
    QRect box;
    qsizetype count = 0;
    for (int y = 0; y < now.height(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(now.constScanLine(y));
        for (int x = 0; x < now.width(); ++x)
            if (BrandBlue(is[x]) && !BrandBlue(was[x])) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    }
    if (count < 20)
        return std::nullopt;
    return box;
}

// Presses Tab (or Shift+Tab) and waits for the focus ring's new place, or nothing for a stop without a ring.
// `before` is the picture the ring is looked for against; it becomes the settled picture after the stop.
std::optional<QRect> NextRing(HWND window, QImage &before, bool back = false)
{
    if (back) {
        std::vector<INPUT> inputs;
        for (const auto &[vk, up] : {std::pair<WORD, bool>{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true},
                                     {VK_SHIFT, true}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = vk;
            input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(input);
        }
        ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        ::Sleep(60);
    } else {
        Press(VK_TAB);
    }
    std::optional<QRect> ring;
    // Some stops show no ring (a text input shows its caret); a ring that comes late under load would be
    // taken for the next stop's, so each is given long.
    const ULONGLONG end = ::GetTickCount64() + 3000;
    QImage now;
    do {
        ::Sleep(40);
        now = Grab(window);
        ring = NewBrandBlue(before, now);
    } while (!ring && ::GetTickCount64() < end);
    // A stop may scroll the page or repaint more than its ring: the next stop is told from a settled picture.
    ::Sleep(100);
    before = ring ? Grab(window) : now;
    return ring;
}

// Walks the focus with Tab, as a keyboard reader finds the toolbar, until the last five stops are a row of
// five round buttons of the toolbar's size and pitch: print, PDF, translate, save, share. The PDF button's
// ring, or nothing; `row` gets the five rings.
std::optional<QRect> FindPdfButtonByFocus(HWND window, int &stops, int &withoutRing, std::vector<QRect> &row)
{
    const int side = static_cast<int>(40 * g_dpi / 96), pitch = static_cast<int>(48 * g_dpi / 96);
    std::vector<std::optional<QRect>> rings;
    QImage before = Grab(window);
    for (stops = 1; stops <= 150; ++stops) {
        const std::optional<QRect> ring = NextRing(window, before);
        withoutRing += ring ? 0 : 1;
        rings.push_back(ring);
        if (rings.size() < 5)
            continue;
        bool isRow = true;
        for (size_t i = rings.size() - 5; i < rings.size() && isRow; ++i) {
            const std::optional<QRect> &r = rings[i];
            isRow = r && std::abs(r->width() - side) <= 6 && std::abs(r->height() - side) <= 6;
            if (isRow && i > rings.size() - 5) {
                const QRect &previous = *rings[i - 1];
                isRow = std::abs(r->center().y() - previous.center().y()) <= 3
                        && std::abs(r->center().x() - previous.center().x() - pitch) <= 4;
            }
        }
        if (isRow) {
            row.clear();
            for (size_t i = rings.size() - 5; i < rings.size(); ++i)
                row.push_back(*rings[i]);
            return rings[rings.size() - 4];
        }
    }
    return std::nullopt;
}

HWND WaitForTopLevel(DWORD processId, const wchar_t *windowClass, DWORD timeoutMs)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    do {
        if (HWND found = VisibleWindow(processId, windowClass))
            return found;
        ::Sleep(100);
    } while (::GetTickCount64() < end);
    return nullptr;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = {};
    ::SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// The Linux path of a file of the wine prefix, from wine's own kernel32.
std::string UnixPath(const std::wstring &path)
{
    using ToUnix = char *(CDECL *)(const wchar_t *);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr)
        return {};
    char *unix = toUnix(path.c_str());
    if (unix == nullptr)
        return {};
    std::string result(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

std::string FileContents(const std::wstring &path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The PDF's text as poppler's pdftotext reads it, run as a Linux program (wine starts an ELF file as one).
std::optional<std::string> PdfText(const std::wstring &pdf)
{
    const std::wstring text = pdf + L".txt";
    const std::string from = UnixPath(pdf), to = UnixPath(text);
    if (from.empty() || to.empty())
        return std::nullopt;
    std::wstring commandLine = L"pdftotext -enc UTF-8 \"" + QString::fromStdString(from).toStdWString() + L"\" \""
                               + QString::fromStdString(to).toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(L"Z:\\usr\\bin\\pdftotext", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        std::printf("  cannot start pdftotext: error %lu\n", ::GetLastError());
        return std::nullopt;
    }
    // wine gives no handle that can be waited on for a Linux program: wait for its output instead, until the
    // first page (the one with the title) is there, ended by a form feed.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::optional<std::string> result;
    const ULONGLONG end = ::GetTickCount64() + 30000;
    do {
        const std::string read = FileContents(text);
        if (!read.empty() && read.find('\f') != std::string::npos) {
            result = read;
            break;
        }
        ::Sleep(100);
    } while (::GetTickCount64() < end);
    ::DeleteFileW(text.c_str());
    return result;
}

// A fresh folder whose name holds a blank, with a stale file in it; both go when the test ends, however it ends.
struct ExportFolder {
    std::wstring folder, path;
    ExportFolder(const std::wstring &fileName) : folder(TempPath(L"tidranews exported "))
    {
        path = folder + L"\\" + fileName;
        Remove();
        ::CreateDirectoryW(folder.c_str(), nullptr);
        std::ofstream(path.c_str(), std::ios::binary) << "not yet a PDF";
    }
    ~ExportFolder() { Remove(); }
    void Remove() const
    {
        ::DeleteFileW(path.c_str());
        ::DeleteFileW((path + L".txt").c_str());
        ::RemoveDirectoryW(folder.c_str());
    }
};

void PdfExportHoldsTheArticleTitle()
{
    ForgetStoredToken();
    Run run;
    REQUIRE(run.Start(g_loopbackProgram, L"--shot=home"));
    const HWND window = WaitForWindow(run);
    REQUIRE(window != nullptr);
    ::Sleep(2500);
    const QImage home = GrabWhen(window, 20000, [](const QImage &image) { return MagentaPixels(image) >= 4000; });
    REQUIRE(!home.isNull());
    // The widest magenta run is the lead story's cover.
    int bestY = -1, bestLeft = 0, bestRight = -1;
    for (int y = 0; y < home.height(); y += 4) {
        const auto *line = reinterpret_cast<const QRgb *>(home.constScanLine(y));
        for (int x = 0, start = -1; x <= home.width(); ++x) {
            const bool magenta = x < home.width() && qRed(line[x]) >= 230 && qGreen(line[x]) <= 25 && qBlue(line[x]) >= 230;
            if (magenta && start < 0)
                start = x;
            if (!magenta && start >= 0) {
                if (x - 1 - start > bestRight - bestLeft) {
                    bestY = y;
                    bestLeft = start;
                    bestRight = x - 1;
                }
                start = -1;
            }
        }
    }
    REQUIRE(bestY >= 0);
    ::SetForegroundWindow(window);
    Click(window, QPoint((bestLeft + bestRight) / 2, bestY));
    CHECK(BackendSaw("GET /api/v1/articles/loopback-1/comments", 20000));
    const std::string title = StartingWith(ReadLines(g_backendLog), "article loopback-1 ").substr(19);
    REQUIRE(!title.empty());
    const ExportFolder exported(QString::fromStdString(title).toStdWString() + L".pdf");
    const QImage article = Steady(window);
    Save(article, QStringLiteral("article-backend") + Suffix());

    int stops = 0, withoutRing = 0;
    const ULONGLONG walking = ::GetTickCount64();
    std::vector<QRect> row;
    const std::optional<QRect> pdf = FindPdfButtonByFocus(window, stops, withoutRing, row);
    std::printf("  %d Tab stops to the toolbar (%d without a ring), %llu ms\n", stops, withoutRing,
                ::GetTickCount64() - walking);
    REQUIRE(pdf.has_value());
    // The toolbar is where the article's Tab order begins: Shift+Tab from its first button leaves the article
    // for the shell, not for the read-aloud bar at the article's foot.
    {
        QImage before = Grab(window);
        std::optional<QRect> ring;
        for (int i = 0; i < 5; ++i)
            ring = NextRing(window, before, true);
        if (ring)
            std::printf("  before the toolbar: a ring at (%d, %d), the toolbar's row at (%d..%d, %d)\n",
                        ring->center().x(), ring->center().y(), row.front().left(), row.back().right(),
                        row.front().center().y());
        // The bar's play button stands under the toolbar's row, at its right end; the sidebar and the right
        // rail lie beside it.
        CHECK(!(ring && ring->top() > row.front().bottom() && ring->right() >= row.front().left()
                && ring->left() <= row.back().right()));
    }
    Click(window, pdf->center());
    const HWND dialog = WaitForTopLevel(run.ProcessId(), L"#32770", 30000);
    REQUIRE(dialog != nullptr);
    Save(GrabDialog(dialog), QStringLiteral("save-dialog") + Suffix());
    // The dialog suggests the title as the file's name; the reader keeps it and picks a folder of the test's
    // own, where a stale file of that name waits to be replaced.
    const HWND name = ::GetDlgItem(dialog, edt1);
    const HWND save = ::GetDlgItem(dialog, IDOK);
    REQUIRE(name != nullptr && save != nullptr);
    const std::wstring suggested = WindowText(name);
    const std::wstring wanted = QString::fromStdString(title).toStdWString() + L".pdf";
    CHECK(suggested == wanted);
    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(exported.path.c_str()));
    // Posted: the button's answer runs the dialog's own modal prompts, which would hold a sent message.
    ::PostMessageW(save, BM_CLICK, 0, 0);

    // The dialog asks before replacing the file; the reader says yes.
    HWND prompt = nullptr;
    const ULONGLONG asking = ::GetTickCount64() + 20000;
    while (prompt == nullptr && ::GetTickCount64() < asking) {
        const HWND found = WaitForTopLevel(run.ProcessId(), L"#32770", 200);
        if (found != nullptr && found != dialog && ::GetDlgItem(found, IDYES) != nullptr)
            prompt = found;
    }
    REQUIRE(prompt != nullptr);
    Save(GrabDialog(prompt), QStringLiteral("save-dialog-replace") + Suffix());
    std::wstring question = WindowText(::GetDlgItem(prompt, 0xFFFF));
    std::replace(question.begin(), question.end(), L'\n', L' ');
    std::printf("  the dialog asks: %ls\n", question.c_str());
    ::PostMessageW(::GetDlgItem(prompt, IDYES), BM_CLICK, 0, 0);
    const ULONGLONG chosen = ::GetTickCount64();

    // Written whole: the file starts as a PDF and ends with the PDF end marker.
    std::string written;
    bool whole = false;
    const ULONGLONG end = chosen + 30000;
    do {
        written = FileContents(exported.path);
        whole = written.rfind("%PDF-", 0) == 0 && written.size() > 8
                && written.find("%%EOF", written.size() - 8) != std::string::npos;
        if (!whole)
            ::Sleep(100);
    } while (!whole && ::GetTickCount64() < end);
    std::printf("  %zu bytes written %llu ms after the reader's answer\n", written.size(), ::GetTickCount64() - chosen);
    CHECK(whole);
    // The notice of the saved file at the foot of the window.
    Save(Steady(window), QStringLiteral("article-exported") + Suffix());

    const std::optional<std::string> text = PdfText(exported.path);
    REQUIRE(text.has_value());
    std::string lines;
    for (size_t from = 0, shown = 0; from < text->size() && shown < 4;) {
        const size_t to = std::min(text->find('\n', from), text->size());
        if (to > from)
            lines += (shown++ == 0 ? "" : " | ") + text->substr(from, to - from);
        from = to + 1;
    }
    std::printf("  pdftotext: %s\n", lines.c_str());
    CHECK(text->find(title) != std::string::npos);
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
        if (!g_loopbackProgram.empty() && !g_backendLog.empty()) {
            tests.push_back({"BackendArticlesReplaceTheDemo", BackendArticlesReplaceTheDemo});
            tests.push_back({"PasswordSignInIsKeptForTheNextStart", PasswordSignInIsKeptForTheNextStart});
            tests.push_back({"PdfExportHoldsTheArticleTitle", PdfExportHoldsTheArticleTitle});
        } else {
            std::printf("no TIDRANEWS_WIN_LOOPBACK_PROGRAM and TIDRANEWS_WIN_BACKEND_LOG: the backend tests "
                        "are left out\n");
        }
    }
    std::string only;
    if (argc > 3)
        only = std::string(argv[3], argv[3] + wcslen(argv[3]));
    return wintest::Run(tests, only.empty() ? nullptr : only.c_str());
}
