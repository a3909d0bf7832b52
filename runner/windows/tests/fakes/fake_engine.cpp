// A stand-in for the UI engine's Windows library: its view is a plain child window that is filled with one
// colour, and a "frame" is drawn when a redraw is forced. It records what the runner asks of it.

#include "fake_engine_control.h"

#include <windows.h>

#include <objbase.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Carries the name it was requested under, so a plugin's registration can be logged against it.
struct EnginePluginRegistrarOpaque {
    std::string name;
};

struct EngineOpaque {
    // Owning pointers keep each registrar at one address as the map grows; all are freed with the
    // engine.
    std::map<std::string, std::unique_ptr<EnginePluginRegistrarOpaque>> registrars;
    // Holds one callback for one frame; the frame that runs it clears it first.
    EngineFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
};

struct EngineViewOpaque {
    HWND window = nullptr;
};

// Engine and view are stored by value, so the references handed out point into the controller and
// end with it.
struct EngineViewControllerOpaque {
    EngineOpaque engine;
    EngineViewOpaque view;
};

namespace {

constexpr wchar_t kViewClassName[] = L"FAKE_ENGINE_VIEW";
// Lies in the range Windows leaves to applications, so it does not collide with system messages
// such as WM_PAINT.
constexpr UINT kDrawFrameMessage = WM_APP + 0x2A;

// Shared by the whole library: some fields steer the fake's answers, the others count or keep what
// was asked of it. A dpi of 0 means the system is asked, and a claimedMessage of 0 means no
// message is claimed.
struct State {
    int failure = FakeEngineFailNone;
    UINT dpi = 0;
    UINT claimedMessage = 0;
    LRESULT claimedResult = 0;
    int liveControllers = 0;
    int fontReloads = 0;
    int framesDrawn = 0;
    int claimedSeen = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    HWND lastView = nullptr;
    std::vector<std::string> events;
    bool environmentRead = false;
};

State &state()
{
    static State s;
    return s;
}

std::string Utf8(const wchar_t *text)
{
    if (text == nullptr)
        return "(null)";
    // Length -1 makes the size count the terminator: "data" gives 5, so the string gets 4
    // characters and the second call writes its zero over the string's own. A size of 1 is empty
    // text and needs no second call.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Hex keeps an argument with spaces or line breaks on one log line: "a b" becomes "612062". Empty
// text becomes "-", so it still shows.
std::string Hex(const char *text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Read as unsigned, because a negative char from a byte above 127 would index outside the
    // digit table.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out.empty() ? std::string("-") : out;
}

// Takes effect once per process. An unknown failure word leaves the failure setting as it was, and
// a DPI that is not a number becomes 0, which selects the system's value.
void ReadEnvironment()
{
    State &s = state();
    if (s.environmentRead)
        return;
    s.environmentRead = true;
    if (const char *fail = std::getenv("TIDRANEWS_FAKE_ENGINE_FAIL")) {
        if (std::strcmp(fail, "controller") == 0)
            s.failure = FakeEngineFailController;
        else if (std::strcmp(fail, "engine") == 0)
            s.failure = FakeEngineFailEngine;
        else if (std::strcmp(fail, "view") == 0)
            s.failure = FakeEngineFailView;
    }
    if (const char *dpi = std::getenv("TIDRANEWS_FAKE_ENGINE_DPI"))
        s.dpi = static_cast<UINT>(std::atoi(dpi));
}

void Record(const std::string &event)
{
    state().events.push_back(event);
    const char *path = std::getenv("TIDRANEWS_FAKE_ENGINE_LOG");
    if (path == nullptr || *path == 0)
        return;
    // Opened and closed for every event, so earlier events are already in the file if the process
    // is terminated abruptly. If the file cannot be opened, the event is kept in memory only.
    if (FILE *log = std::fopen(path, "ab")) {
        std::fprintf(log, "%s\n", event.c_str());
        std::fclose(log);
    }
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kDrawFrameMessage: {
        auto *engine = reinterpret_cast<EngineOpaque *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        ++state().framesDrawn;
        Record("frame");
        if (engine != nullptr && engine->nextFrame != nullptr) {
            // Copied and cleared before the call, so the callback can set another one for the
            // following frame without it being wiped on return.
            EngineFrameCallback callback = engine->nextFrame;
            engine->nextFrame = nullptr;
            callback(engine->nextFrameData);
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the dirty area; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = ::BeginPaint(window, &paint);
        HBRUSH brush = ::CreateSolidBrush(RGB(0x1A, 0x5C, 0xFF));
        ::FillRect(dc, &paint.rcPaint, brush);
        ::DeleteObject(brush);
        ::EndPaint(window, &paint);
        return 0;
    }
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

// Looks the module up by an address inside this code, which finds the library itself rather than
// the executable that loaded it. The reference count is left unchanged, so there is nothing to
// free.
HMODULE ThisModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ViewProc), &module);
    return module;
}

HWND CreateViewWindow(int width, int height, EngineOpaque *engine)
{
    WNDCLASSEXW viewClass{};
    viewClass.cbSize = sizeof(viewClass);
    viewClass.lpfnWndProc = ViewProc;
    viewClass.hInstance = ThisModule();
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kViewClassName;
    ::RegisterClassExW(&viewClass); // fails harmlessly when already registered
    // A WS_CHILD window must have a parent and none is known yet, so the message-only parent
    // serves until the view is attached to a real window.
    HWND window = ::CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                    HWND_MESSAGE, nullptr, viewClass.hInstance, nullptr);
    if (window != nullptr)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    return window;
}

const char *ApartmentName()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // The query fails on a thread where COM has not been initialised, which is reported as "none".
    if (FAILED(::CoGetApartmentType(&type, &qualifier)))
        return "none";
    switch (type) {
    case APTTYPE_STA:
    // The first single-threaded apartment of a process reports itself as the main one, so both
    // count as "sta".
    case APTTYPE_MAINSTA:
        return "sta";
    case APTTYPE_MTA:
        return "mta";
    default:
        return "other";
    }
}

} // namespace

extern "C" {

EngineViewControllerRef EngineViewControllerCreate(int width, int height, const EngineProjectDescription *project)
{
    ReadEnvironment();
    State &s = state();
    // A size mismatch means caller and library disagree on the structure's layout, so no other
    // field is read and nothing is logged.
    if (project == nullptr || project->structSize != sizeof(EngineProjectDescription))
        return nullptr;
    Record("project assets=" + Utf8(project->assetsPath) + " icu=" + Utf8(project->icuDataPath)
           + " app=" + Utf8(project->appLibraryPath));
    for (int i = 0; i < project->entryArgumentCount; ++i)
        Record(std::string("arg ") + Hex(project->entryArguments[i]));
    Record(std::string("apartment ") + ApartmentName());
    Record("view " + std::to_string(width) + "x" + std::to_string(height));
    s.lastWidth = width;
    s.lastHeight = height;
    // Checked after the request is logged, so a refused creation still shows its paths, arguments
    // and size.
    if (s.failure == FakeEngineFailController) {
        Record("refused");
        return nullptr;
    }
    auto *controller = new EngineViewControllerOpaque;
    // A view failure still yields a live controller, only without a window; the caller meets the
    // failure when it asks for the view and must still destroy the controller.
    if (s.failure != FakeEngineFailView)
        controller->view.window = CreateViewWindow(width, height, &controller->engine);
    s.lastView = controller->view.window;
    ++s.liveControllers;
    return controller;
}

void EngineViewControllerDestroy(EngineViewControllerRef controller)
{
    if (controller == nullptr)
        return;
    // The window goes first because its user data points at the engine inside the controller.
    if (controller->view.window != nullptr)
        ::DestroyWindow(controller->view.window);
    delete controller;
    --state().liveControllers;
    Record("controller released");
}

EngineRef EngineViewControllerGetEngine(EngineViewControllerRef controller)
{
    // Lets creation succeed and the engine lookup fail, which reaches the caller's separate null
    // check.
    if (controller == nullptr || state().failure == FakeEngineFailEngine)
        return nullptr;
    return &controller->engine;
}

EngineViewRef EngineViewControllerGetView(EngineViewControllerRef controller)
{
    if (controller == nullptr || controller->view.window == nullptr)
        return nullptr;
    return &controller->view;
}

void EngineViewControllerForceRedraw(EngineViewControllerRef controller)
{
    if (controller != nullptr && controller->view.window != nullptr)
        ::PostMessageW(controller->view.window, kDrawFrameMessage, 0, 0);
}

BOOL EngineViewControllerHandleTopLevelMessage(EngineViewControllerRef, HWND, UINT message, WPARAM, LPARAM,
                                               LRESULT *result)
{
    State &s = state();
    // The result is written only when the message is claimed; otherwise the caller's value stays
    // untouched.
    if (s.claimedMessage == 0 || message != s.claimedMessage)
        return FALSE;
    ++s.claimedSeen;
    *result = s.claimedResult;
    return TRUE;
}

HWND EngineViewGetWindow(EngineViewRef view)
{
    return view != nullptr ? view->window : nullptr;
}

void EngineSetNextFrameCallback(EngineRef engine, EngineFrameCallback callback, void *userData)
{
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void EngineReloadSystemFonts(EngineRef)
{
    ++state().fontReloads;
}

EnginePluginRegistrarRef EngineGetPluginRegistrar(EngineRef engine, const char *pluginName)
{
    Record(std::string("registrar ") + pluginName);
    // Indexing inserts an empty slot for a new name. Asking again returns the same registrar,
    // though each request is logged.
    auto &slot = engine->registrars[pluginName];
    if (!slot) {
        slot = std::make_unique<EnginePluginRegistrarOpaque>();
        slot->name = pluginName;
    }
    return slot.get();
}

UINT EngineGetDpiForMonitor(HMONITOR monitor)
{
    ReadEnvironment();
    if (state().dpi != 0)
        return state().dpi;
    // 96 is Windows' DPI at 100% scaling and is the answer when the query fails.
    UINT x = 96;
    UINT y = 96;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
        return 96;
    return x;
}

void EngineResyncOutputStreams(void)
{
    Record("streams resynchronised");
}

void FakeEngineReset(void)
{
    State &s = state();
    // The live count survives a reset, because controllers still open will lower it later: with
    // one open, starting from 0 would end at -1.
    const int live = s.liveControllers;
    s = State{};
    s.liveControllers = live;
    // Marks the environment as read, so it cannot override settings made by calls after the reset.
    s.environmentRead = true;
}

void FakeEngineSetFailure(int failure)
{
    state().failure = failure;
}

void FakeEngineSetDpi(UINT dpi)
{
    state().dpi = dpi;
}

void FakeEngineClaimMessage(UINT message, LRESULT result)
{
    state().claimedMessage = message;
    state().claimedResult = result;
}

int FakeEngineLiveControllers(void) { return state().liveControllers; }
int FakeEngineFontReloads(void) { return state().fontReloads; }
int FakeEngineFramesDrawn(void) { return state().framesDrawn; }
int FakeEngineClaimedMessagesSeen(void) { return state().claimedSeen; }
int FakeEngineLastViewWidth(void) { return state().lastWidth; }
int FakeEngineLastViewHeight(void) { return state().lastHeight; }
// The handle is kept after its controller is released, so it may name a window that no longer
// exists.
HWND FakeEngineLastViewWindow(void) { return state().lastView; }

// Returns the number of events whether or not one was copied, so a null buffer just asks for the
// count. Longer text is cut to fit: "frame" in a 4-byte buffer becomes "fra".
int FakeEngineEvent(int index, char *buffer, int bufferSize)
{
    const auto &events = state().events;
    if (index >= 0 && index < static_cast<int>(events.size()) && buffer != nullptr && bufferSize > 0) {
        std::strncpy(buffer, events[index].c_str(), bufferSize - 1);
        buffer[bufferSize - 1] = 0;
    }
    return static_cast<int>(events.size());
}

void FakeEngineNoteRegistration(EnginePluginRegistrarRef registrar, const char *pluginKind)
{
    Record(std::string("plugin ") + (registrar != nullptr ? registrar->name : std::string("(null)")) + " "
           + pluginKind);
}

} // extern "C"
