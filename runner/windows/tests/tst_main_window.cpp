// The main window inside one process: geometry and DPI, the window class, the title bar theme, closing and
// the message loop, and the engine view it hosts (the fake engine's plain child window).

#include "engine_window.h"
#include "fake_engine_control.h"
#include "test_support.h"
#include "win32_window.h"

#include <windows.h>

#include <memory>
#include <optional>

namespace {

// This is the real setting of the current user, so a test that changes it must hold a ThemeSetting
// to put it back.
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Tests the condition first, then empties the message queue and sleeps 5 ms between rounds. It
// returns false after the timeout, so a caller that needs the condition must check the result.
template <typename Predicate>
bool PumpUntil(Predicate done, DWORD timeoutMs = 5000)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (!done()) {
        if (::GetTickCount64() > end)
            return false;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // PM_REMOVE has taken the quit message out of the queue, so it is posted again.
            // Returning right away matters: going on with the loop would fetch the same quit again
            // without end.
            if (message.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(message.wParam)); // leave it for the test that waits for it
                return done();
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(5);
    }
    return true;
}

// Removes a quit message left in this thread's queue, which would otherwise end the message loop
// of a later test early.
void DrainQuit()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Index -1 is out of range, so the first call only returns the number of events; the loop then
// copies them in order.
std::vector<std::string> EngineEvents()
{
    std::vector<std::string> events;
    char buffer[512];
    const int count = FakeEngineEvent(-1, nullptr, 0);
    for (int i = 0; i < count; ++i) {
        FakeEngineEvent(i, buffer, sizeof buffer);
        events.emplace_back(buffer);
    }
    return events;
}

// Comparison and the stream operator below let CHECK_EQ compare all four numbers at once and print
// them, for example as 10,10 1440x940.
struct Geometry {
    int x, y, width, height;
    bool operator==(const Geometry &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Geometry &g)
{
    return out << g.x << ',' << g.y << ' ' << g.width << 'x' << g.height;
}

// Measures the outer window, with its frame and title bar, in screen coordinates. If the call
// fails, the zeroed rectangle gives 0,0 0x0.
Geometry WindowGeometry(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

// Asks Windows itself, so a test can compare the answer with what Win32Window::ClassRegistered()
// reports.
bool ClassExists()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), Win32Window::ClassName(), &info) != 0;
}

// Saves the theme value and puts it back when the test ends.
class ThemeSetting {
public:
    // When the value is absent m_had stays false, and the destructor then removes whatever the
    // test wrote instead of leaving a new value behind.
    ThemeSetting()
    {
        DWORD size = sizeof(m_saved);
        m_had = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                               &m_saved, &size)
                == ERROR_SUCCESS;
    }
    ~ThemeSetting()
    {
        if (m_had)
            SetDword(m_saved);
        else
            Remove();
    }
    static void SetDword(DWORD value)
    {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, REG_DWORD, &value, sizeof(value));
    }
    // The size is in bytes and includes the final null: L"0" takes (1 + 1) * 2 = 4 bytes. A DWORD
    // has that size too, so only the registry type tells the two apart.
    static void SetText(const wchar_t *text)
    {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, REG_SZ, text,
                          static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    static void Remove() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue); }

private:
    bool m_had = false;
    DWORD m_saved = 0;
};

struct AttributeCall {
    HWND window;
    DWORD attribute;
    DWORD size;
    BOOL value;
};
// Global because the recording function has no parameter through which a test could pass its own
// list.
std::vector<AttributeCall> g_attributeCalls;

// Copies the value during the call, because the pointer may not outlive it. A size other than that
// of BOOL is recorded as -1, which is neither TRUE nor FALSE, and nothing is read through the
// pointer.
HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    g_attributeCalls.push_back({window, attribute, size, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1});
    return S_OK;
}

// Swaps the setter for the recording one and restores the former one at the end of the scope. It
// must exist before a window opens, or the call made while opening is missed.
class AttributeRecorder {
public:
    AttributeRecorder() : m_previous(SetWindowAttributeSetter(&RecordAttribute)) { g_attributeCalls.clear(); }
    ~AttributeRecorder() { SetWindowAttributeSetter(m_previous); }

private:
    WindowAttributeSetter m_previous;
};

// A bare window that can refuse creation and counts its hooks.
class ProbeWindow : public Win32Window {
public:
    bool refuseCreate = false;
    int opened = 0;
    int closing = 0;
    // The number of attribute calls already recorded when OnOpened ran; it shows whether the title
    // bar was set before or after that hook.
    size_t attributeCallsWhenOpened = 0;

    using Win32Window::HandleMessage;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override
    {
        // Answering WM_CREATE with -1 makes Windows destroy the new window and CreateWindowEx
        // return null.
        if (message == WM_CREATE && refuseCreate)
            return -1;
        return Win32Window::HandleMessage(window, message, wparam, lparam);
    }
    // Counts, then passes on to the base class, so the window behaves as it would without the
    // probe.
    bool OnOpened() override
    {
        ++opened;
        attributeCallsWhenOpened = g_attributeCalls.size();
        return Win32Window::OnOpened();
    }
    void OnClosing() override
    {
        ++closing;
        Win32Window::OnClosing();
    }
};

// Position and size at 96 DPI; the windows opened with them are scaled by the monitor's DPI.
const Win32Window::Point kOrigin{10, 10};
const Win32Window::Size kSize{1440, 940};

EngineProject TestProject()
{
    return EngineProject::FromDataFolder(L"data", {"--shot=channels"});
}

// The expected numbers are value * dpi / 96 for position and size alike, without the fraction.
void GeometryScalesWithMonitorDpi()
{
    struct Row {
        const char *name;
        UINT dpi;
        Geometry expected;
    };
    // At 120 DPI the position 10 becomes 12.5 and is cut to 12, where rounding would give 13. The
    // height 940 becomes exactly 1175.
    const std::vector<Row> rows = {
        {"100 %", 96, {10, 10, 1440, 940}},
        {"125 %", 120, {12, 12, 1800, 1175}},
        {"150 %", 144, {15, 15, 2160, 1410}},
        {"175 %, products cut toward zero", 168, {17, 17, 2520, 1645}},
        {"200 %", 192, {20, 20, 2880, 1880}},
    };
    // Windows cuts a new window to the largest size the screens allow: this needs a large enough display
    // (xvfb-run -s "-screen 0 3840x2160x24").
    REQUIRE(::GetSystemMetrics(SM_CXMAXTRACK) >= 2880 && ::GetSystemMetrics(SM_CYMAXTRACK) >= 1880);
    for (const Row &row : rows) {
        FakeEngineReset();
        FakeEngineSetDpi(row.dpi);
        // Declared inside the loop, so each row's window is gone before the next DPI is set.
        ProbeWindow window;
        CHECK_EQ_AT(row.name, window.OpenWindow(L"TidraNews", kOrigin, kSize), true);
        CHECK_EQ_AT(row.name, WindowGeometry(window.handle()), row.expected);
        // Opening alone must not show the window.
        CHECK_EQ_AT(row.name, ::IsWindowVisible(window.handle()) != 0, false);
    }
    FakeEngineSetDpi(0);
}

// The window class is tied to the life of the Win32Window objects: it stays while at least one
// exists and goes with the last, whatever has happened to their native windows.
void WindowClassLifetime()
{
    FakeEngineReset();
    FakeEngineSetDpi(96);
    // Holds only if no earlier test has left a window object alive; without it the later checks on
    // unregistering would prove nothing.
    REQUIRE(!ClassExists());
    // Held by pointer so that the test can choose the moment each object is destroyed.
    auto first = std::make_unique<ProbeWindow>();
    auto second = std::make_unique<ProbeWindow>();
    REQUIRE(first->OpenWindow(L"first", kOrigin, kSize));
    REQUIRE(second->OpenWindow(L"second", kOrigin, kSize));

    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    REQUIRE(::GetClassInfoExW(::GetModuleHandleW(nullptr), Win32Window::ClassName(), &info));
    CHECK_EQ(info.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    CHECK(info.hIcon != nullptr); // icon 101 of the executable
    CHECK(info.hCursor != nullptr);
    // With no background brush, Windows does not fill the client area by itself when it is erased.
    CHECK(info.hbrBackground == nullptr);
    CHECK(info.lpfnWndProc == &RunnerWindowProc);

    first.reset();
    CHECK(ClassExists());
    CHECK(::IsWindow(second->handle()));
    // A destroyed native window does not end the class while its object lives.
    second->DestroyNative();
    CHECK(ClassExists());
    second.reset();
    CHECK(!ClassExists());
    CHECK(!Win32Window::ClassRegistered());

    // Destroying the last object while its window is still open unregisters too, and the class comes back.
    auto third = std::make_unique<ProbeWindow>();
    REQUIRE(third->OpenWindow(L"third", kOrigin, kSize));
    CHECK(ClassExists());
    // Kept aside because the object that knows the handle is about to be destroyed.
    const HWND thirdHandle = third->handle();
    third.reset();
    CHECK(!::IsWindow(thirdHandle));
    CHECK(!ClassExists());
    CHECK(!Win32Window::ClassRegistered());
    FakeEngineSetDpi(0);
}

// Each row sets the theme, opens a window, then changes the theme under the open window. Both
// steps must give either one call with the right value or no call at all.
void TitleBarFollowsAppsTheme()
{
    struct Row {
        const char *name;
        std::function<void()> set;
        std::optional<BOOL> dark; // nullopt: the title bar is not told anything
        std::function<void()> change;
        std::optional<BOOL> darkAfterChange;
    };
    // The registry value says "light" and the attribute says "dark", so they are opposite: 0 gives
    // TRUE, 1 or 2 gives FALSE. A missing value or one that is not a DWORD gives no call.
    const std::vector<Row> rows = {
        {"dark apps", [] { ThemeSetting::SetDword(0); }, TRUE, [] { ThemeSetting::SetDword(1); }, FALSE},
        {"light apps", [] { ThemeSetting::SetDword(1); }, FALSE, [] { ThemeSetting::SetDword(0); }, TRUE},
        {"any non-zero is light", [] { ThemeSetting::SetDword(2); }, FALSE, [] { ThemeSetting::Remove(); },
         std::nullopt},
        {"value absent", [] { ThemeSetting::Remove(); }, std::nullopt, [] { ThemeSetting::SetDword(0); }, TRUE},
        {"wrong type", [] { ThemeSetting::SetText(L"0"); }, std::nullopt, [] { ThemeSetting::SetDword(1); }, FALSE},
    };
    // Declared before anything is written, so the user's value comes back even when a REQUIRE
    // below throws.
    ThemeSetting saved;
    FakeEngineReset();
    FakeEngineSetDpi(96);
    for (const Row &row : rows) {
        // Declared before the window, so it is destroyed after it and also covers calls made while
        // the window closes.
        AttributeRecorder recorder;
        row.set();
        ProbeWindow window;
        REQUIRE(window.OpenWindow(L"TidraNews", kOrigin, kSize));
        CHECK_EQ_AT(row.name, g_attributeCalls.size(), static_cast<size_t>(row.dark ? 1 : 0));
        // The size check above does not stop the test, so an empty list must be ruled out before
        // front() is used.
        if (row.dark && !g_attributeCalls.empty()) {
            const AttributeCall &call = g_attributeCalls.front();
            CHECK_EQ_AT(row.name, call.window, window.handle());
            CHECK_EQ_AT(row.name, call.attribute, static_cast<DWORD>(20));
            CHECK_EQ_AT(row.name, call.size, static_cast<DWORD>(4));
            CHECK_EQ_AT(row.name, call.value, *row.dark);
            // Set before the window hosts anything.
            CHECK_EQ_AT(row.name, window.attributeCallsWhenOpened, static_cast<size_t>(1));
        }

        // Forgets the call made on opening, so the count below covers the change alone.
        g_attributeCalls.clear();
        // The registry is written first and the message sent second, since the window has to find
        // the new value when it handles the message. SendMessageW returns after the handling, so
        // no pumping is needed.
        row.change();
        ::SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        CHECK_EQ_AT(row.name, g_attributeCalls.size(), static_cast<size_t>(row.darkAfterChange ? 1 : 0));
        if (row.darkAfterChange && !g_attributeCalls.empty())
            CHECK_EQ_AT(row.name, g_attributeCalls.front().value, *row.darkAfterChange);
    }
    FakeEngineSetDpi(0);
}

// Closing destroys the native window in both rows; only the one that asked for it may also post
// WM_QUIT.
void DestroyEndsTheLoopOnlyWhenAsked()
{
    FakeEngineReset();
    FakeEngineSetDpi(96);
    for (const bool quit : {true, false}) {
        const char *row = quit ? "quit when destroyed" : "stay";
        // Starts from a queue without a quit message, so one seen below was posted by this row's
        // window.
        DrainQuit();
        ProbeWindow window;
        REQUIRE(window.OpenWindow(L"TidraNews", kOrigin, kSize));
        window.SetQuitWhenDestroyed(quit);
        const HWND handle = window.handle();
        const int closingBefore = window.closing;
        // What the close box does.
        ::PostMessageW(handle, WM_CLOSE, 0, 0);
        MSG message{};
        BOOL got = 1;
        const ULONGLONG end = ::GetTickCount64() + 2000;
        // This loop takes WM_QUIT out itself, because the exit code in its wParam is checked
        // later. The two-second limit keeps a window that does not close from hanging the test.
        while (::GetTickCount64() < end) {
            if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // Without a quit to wait for, the row is done when the window is gone and the
                // queue is empty. With one, the loop goes on until WM_QUIT arrives.
                if (!::IsWindow(handle) && !quit)
                    break;
                ::Sleep(5);
                continue;
            }
            if (message.message == WM_QUIT) {
                got = 0;
                break;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        CHECK_EQ_AT(row, !::IsWindow(handle), true);
        CHECK_EQ_AT(row, window.handle() == nullptr, true);
        // Asks for at least one more call of the hook, not for an exact number.
        CHECK_EQ_AT(row, window.closing > closingBefore, true);
        // got becomes 0 only when WM_QUIT was seen, so this catches both a missing quit and an
        // unwanted one.
        CHECK_EQ_AT(row, got == 0, quit);
        if (quit)
            CHECK_EQ_AT(row, message.wParam, static_cast<WPARAM>(0));
    }
    DrainQuit();
    FakeEngineSetDpi(0);
}

void CreationFailureIsReported()
{
    FakeEngineReset();
    FakeEngineSetDpi(96);
    ProbeWindow window;
    // Must be set before opening, because WM_CREATE is sent while the window is being created.
    window.refuseCreate = true;
    CHECK(!window.OpenWindow(L"TidraNews", kOrigin, kSize));
    CHECK(window.handle() == nullptr);
    // The hook that fills the window must not run for a window that was refused.
    CHECK_EQ(window.opened, 0);
    FakeEngineSetDpi(0);
}

// Follows one window from opening to its first frame: the size and parent of the view, when it
// becomes visible, and the order of plugin registration.
void EngineViewShownAfterFirstFrame()
{
    FakeEngineReset();
    FakeEngineSetDpi(96);
    EngineWindow window(TestProject());
    REQUIRE(window.OpenWindow(L"TidraNews", kOrigin, kSize));
    REQUIRE(window.controller() != nullptr);

    // The view gets the size of the client area, which is smaller than the outer 1440x940 by the
    // frame and title bar.
    const RECT client = window.ClientRect();
    CHECK_EQ(FakeEngineLastViewWidth(), static_cast<int>(client.right - client.left));
    CHECK_EQ(FakeEngineLastViewHeight(), static_cast<int>(client.bottom - client.top));
    const HWND view = FakeEngineLastViewWindow();
    CHECK(window.child() == view);
    CHECK(::GetParent(view) == window.handle());
    RECT viewFrame{};
    ::GetClientRect(view, &viewFrame);
    CHECK_EQ(viewFrame.right, client.right);
    CHECK_EQ(viewFrame.bottom, client.bottom);

    // Hidden until the engine has drawn its first frame.
    CHECK(!::IsWindowVisible(window.handle()));
    // Nothing has been pumped yet, so no frame may have been drawn at this point.
    CHECK_EQ(FakeEngineFramesDrawn(), 0);
    // Drawing and showing need the message loop, so the test pumps until the window is visible or
    // five seconds have passed.
    CHECK(PumpUntil([&] { return ::IsWindowVisible(window.handle()) != 0; }));
    CHECK_EQ(FakeEngineFramesDrawn(), 1);

    // Every plugin, in its order, on the registrar of its own name, before the first frame.
    const std::vector<std::string> expected = {
        "registrar tidranews.audio_player",   "plugin tidranews.audio_player audio_player",
        "registrar tidranews.file_selector",  "plugin tidranews.file_selector file_selector",
        "registrar tidranews.cloud_core",     "plugin tidranews.cloud_core cloud_core",
        "registrar tidranews.secure_storage", "plugin tidranews.secure_storage secure_storage",
        "registrar tidranews.passkeys",       "plugin tidranews.passkeys passkeys",
        "registrar tidranews.url_launcher",   "plugin tidranews.url_launcher url_launcher",
        "registrar tidranews.video_player",   "plugin tidranews.video_player video_player",
        "frame",
    };
    // Keeps only the registrar, plugin and frame events, so other events in the log do not disturb
    // the comparison. rfind with position 0 tests whether the text starts with the prefix.
    std::vector<std::string> actual;
    for (const std::string &event : EngineEvents())
        if (event.rfind("registrar ", 0) == 0 || event.rfind("plugin ", 0) == 0 || event == "frame")
            actual.push_back(event);
    CHECK_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        CHECK_EQ_AT(std::to_string(i), actual[i], expected[i]);
    FakeEngineSetDpi(0);
}

// Whichever part of the engine fails to start, opening must return false, the window must stay
// hidden, no registrar may be requested and no controller may be left over.
void EngineFailureFailsOpening()
{
    struct Row {
        const char *name;
        int failure;
    };
    const std::vector<Row> rows = {
        {"no controller", FakeEngineFailController},
        {"no engine", FakeEngineFailEngine},
        {"no view", FakeEngineFailView},
    };
    for (const Row &row : rows) {
        FakeEngineReset();
        FakeEngineSetDpi(96);
        FakeEngineSetFailure(row.failure);
        {
            // The block ends the window's life before the controllers are counted below.
            EngineWindow window(TestProject());
            CHECK_EQ_AT(row.name, window.OpenWindow(L"TidraNews", kOrigin, kSize), false);
            // The condition is never true, so this simply pumps for about 100 ms and gives a late
            // attempt to show the window time to happen.
            PumpUntil([] { return false; }, 100);
            CHECK_EQ_AT(row.name, ::IsWindowVisible(window.handle()) != 0, false);
            bool registered = false;
            for (const std::string &event : EngineEvents())
                registered = registered || event.rfind("registrar ", 0) == 0;
            CHECK_EQ_AT(row.name, registered, false);
        }
        CHECK_EQ_AT(row.name, FakeEngineLiveControllers(), 0);
    }
    FakeEngineSetFailure(FakeEngineFailNone);
    FakeEngineSetDpi(0);
}

void EngineSeesTopLevelMessagesFirst()
{
    FakeEngineReset();
    FakeEngineSetDpi(96);
    EngineWindow window(TestProject());
    REQUIRE(window.OpenWindow(L"TidraNews", kOrigin, kSize));
    const HWND handle = window.handle();

    // From the range Windows leaves to applications, so the system does not send it by itself and
    // the count of 1 below stays exact.
    const UINT claimed = WM_APP + 7;
    FakeEngineClaimMessage(claimed, 42);
    // 42 can only be the engine's answer: default handling of such a message returns 0.
    CHECK_EQ(::SendMessageW(handle, claimed, 0, 0), static_cast<LRESULT>(42));
    CHECK_EQ(FakeEngineClaimedMessagesSeen(), 1);

    ::SendMessageW(handle, WM_FONTCHANGE, 0, 0);
    CHECK_EQ(FakeEngineFontReloads(), 1);

    // The view follows the window's client area.
    ::SetWindowPos(handle, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // Read after the resize, which is handled before SetWindowPos returns, so the view can be
    // compared without pumping. The view's rectangle is then converted from screen to client
    // coordinates, where it must start at 0,0.
    const RECT client = window.ClientRect();
    RECT view{};
    ::GetWindowRect(window.child(), &view);
    ::MapWindowPoints(HWND_DESKTOP, handle, reinterpret_cast<POINT *>(&view), 2);
    CHECK_EQ(view.left, 0L);
    CHECK_EQ(view.top, 0L);
    CHECK_EQ(view.right, client.right);
    CHECK_EQ(view.bottom, client.bottom);

    // A move to a monitor of another DPI takes the rectangle Windows suggests.
    RECT suggested{100, 120, 1300, 1020};
    // 144 DPI is 150 %, but the window must not scale its own size: it takes the rectangle that
    // lParam points to.
    CHECK_EQ(::SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)),
             static_cast<LRESULT>(0));
    // Width is 1300 - 100 = 1200 and height is 1020 - 120 = 900. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    CHECK_EQ(WindowGeometry(handle), (Geometry{100, 120, 1200, 900}));
    FakeEngineClaimMessage(0, 0);
    FakeEngineSetDpi(0);
}

// Covers two ways to end: the native window closes while its object lives on, and the object is
// destroyed while its window is still open.
void ClosingReleasesTheEngineView()
{
    FakeEngineReset();
    FakeEngineSetDpi(96);
    {
        EngineWindow window(TestProject());
        REQUIRE(window.OpenWindow(L"TidraNews", kOrigin, kSize));
        CHECK_EQ(FakeEngineLiveControllers(), 1);
        // Saved before closing, so the handle can still be tested once the window has let go of
        // the view.
        const HWND view = window.child();
        ::SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        // Released with the window, while the window object still exists.
        CHECK_EQ(FakeEngineLiveControllers(), 0);
        CHECK(window.controller() == nullptr);
        CHECK(!::IsWindow(view));
        // The object still exists here, so the class must too; it goes when the block ends.
        CHECK(ClassExists());
    }
    CHECK(!ClassExists());
    {
        EngineWindow window(TestProject());
        REQUIRE(window.OpenWindow(L"TidraNews", kOrigin, kSize));
        CHECK_EQ(FakeEngineLiveControllers(), 1);
    }
    // Destroying the object with its window open releases the view as well.
    CHECK_EQ(FakeEngineLiveControllers(), 0);
    CHECK(!ClassExists());
    FakeEngineSetDpi(0);
}

} // namespace

// An optional first argument names the one test to run. Narrowing each character is enough because
// the test names are plain ASCII. `only` outlives the call to Run, which keeps the pointer from
// c_str() valid.
int wmain(int argc, wchar_t **argv)
{
    std::string only;
    if (argc > 1)
        for (const wchar_t *p = argv[1]; *p != 0; ++p)
            only += static_cast<char>(*p);
    return wintest::Run(
        {
            {"GeometryScalesWithMonitorDpi", GeometryScalesWithMonitorDpi},
            {"WindowClassLifetime", WindowClassLifetime},
            {"TitleBarFollowsAppsTheme", TitleBarFollowsAppsTheme},
            {"DestroyEndsTheLoopOnlyWhenAsked", DestroyEndsTheLoopOnlyWhenAsked},
            {"CreationFailureIsReported", CreationFailureIsReported},
            {"EngineViewShownAfterFirstFrame", EngineViewShownAfterFirstFrame},
            {"EngineFailureFailsOpening", EngineFailureFailsOpening},
            {"EngineSeesTopLevelMessagesFirst", EngineSeesTopLevelMessagesFirst},
            {"ClosingReleasesTheEngineView", ClosingReleasesTheEngineView},
        },
        only.empty() ? nullptr : only.c_str());
}
