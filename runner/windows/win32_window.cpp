/*
 * Creates the runner's top-level windows and routes their messages to the C++ objects that own
 * them. OpenWindow passes the object to CreateWindowExW; RunnerWindowProc stores it in the window
 * during WM_NCCREATE and from then on forwards messages to the virtual HandleMessage. Destruction
 * can start from the object or from the window, and both ways meet in DestroyNative, which must
 * therefore bear being entered twice. All windows share one window class, registered on first use
 * and dropped when no Win32Window object is left. This state is kept in plain globals without
 * locking.
 */
#include "win32_window.h"

#include "engine/engine_api.h"
#include "resources/resource_ids.h"

#include <dwmapi.h>

namespace {

constexpr wchar_t kWindowClassName[] = L"TIDRANEWS_RUNNER_WINDOW";
// Attribute 20 from Windows 10 20H1 on; older SDK headers lack the name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Counts Win32Window objects, not native windows: an object that has not been opened, or is
// already closed, still keeps the class registered.
int g_liveWindows = 0;
bool g_classRegistered = false;
WindowAttributeSetter g_setWindowAttribute = &::DwmSetWindowAttribute;

// Looked up at run time because older Windows versions do not export the function; there the call
// is simply skipped. It only has an effect while WM_NCCREATE is being handled.
void EnableNonClientScaling(HWND window)
{
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (user32 == nullptr)
        return;
    using EnableScaling = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableScaling>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr)
        enable(window);
    ::FreeLibrary(user32);
}

void RegisterWindowClass()
{
    if (g_classRegistered)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = RunnerWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush Windows does not erase the client area, which avoids a flash before the
    // content paints over it.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    // The flag is set only on success, so after a failure the next OpenWindow tries again.
    if (::RegisterClassExW(&windowClass) != 0)
        g_classRegistered = true;
}

int Scaled(int value, double scale)
{
    // The cast cuts off the fraction: 1440 at 1.5 gives 2160, and 15 at 1.25 gives 18, not 18.75.
    return static_cast<int>(value * scale);
}

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    // Must come before DestroyNative, which unregisters the class only when the count is zero. At
    // this point the subclass part is already gone, so the virtual OnClosing called from there is
    // the empty base version; a subclass with its own cleanup has to call DestroyNative from its
    // own destructor.
    --g_liveWindows;
    DestroyNative();
}

const wchar_t *Win32Window::ClassName()
{
    return kWindowClassName;
}

bool Win32Window::ClassRegistered()
{
    return g_classRegistered;
}

bool Win32Window::OpenWindow(const wchar_t *title, Point origin, Size size)
{
    // Opening again replaces the earlier window. This object is itself counted as live, so the
    // class is not unregistered here.
    DestroyNative();
    RegisterWindowClass();

    const POINT target{origin.x, origin.y};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = EngineGetDpiForMonitor(monitor) / 96.0;

    // this travels as the creation parameter to RunnerWindowProc, which sets m_handle before
    // CreateWindowExW returns.
    HWND window = ::CreateWindowExW(0, kWindowClassName, title, WS_OVERLAPPEDWINDOW, Scaled(origin.x, scale),
                                    Scaled(origin.y, scale), Scaled(size.width, scale), Scaled(size.height, scale),
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        // WM_NCCREATE may have stored a handle that the failed creation has already destroyed.
        m_handle = nullptr;
        return false;
    }
    ApplyWindowTheme(window);
    // If OnOpened refuses, the native window still exists until DestroyNative or the destructor
    // removes it.
    return OnOpened();
}

bool Win32Window::ShowNormal()
{
    // ShowWindow reports whether the window was visible before, so the first successful show
    // returns false.
    return ::ShowWindow(m_handle, SW_SHOWNORMAL) != 0;
}

void Win32Window::DestroyNative()
{
    // Runs on every call, even without a window, and again when DestroyWindow leads back here
    // through WM_DESTROY, so overrides must tolerate repeated calls.
    OnClosing();
    // The content goes with the window; a later OpenWindow must not move a stale handle.
    m_child = nullptr;
    if (m_handle != nullptr) {
        HWND window = m_handle;
        // Cleared before DestroyWindow, whose WM_DESTROY re-enters this method; the nested call
        // then finds no handle and does not destroy the window a second time.
        m_handle = nullptr;
        ::DestroyWindow(window);
    }
    // Nested inside DestroyWindow (WM_DESTROY) the window still exists and unregistering fails; the flag then
    // stays set and the outer call, after DestroyWindow has returned, unregisters.
    if (g_liveWindows == 0 && g_classRegistered && ::UnregisterClassW(kWindowClassName, nullptr) != 0)
        g_classRegistered = false;
}

// Needs an open window. The child is fitted to the client area at once, and later WM_SIZE messages
// keep it that way.
void Win32Window::AttachContent(HWND child)
{
    m_child = child;
    ::SetParent(child, m_handle);
    const RECT frame = ClientRect();
    ::MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(child);
}

RECT Win32Window::ClientRect() const
{
    RECT frame{};
    ::GetClientRect(m_handle, &frame);
    return frame;
}

bool Win32Window::OnOpened()
{
    return true;
}

void Win32Window::OnClosing() {}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The window is already being destroyed when this message arrives, for example after the
        // user closed it, so DestroyNative must not find a handle to destroy again.
        m_handle = nullptr;
        DestroyNative();
        if (m_quitWhenDestroyed)
            ::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const RECT *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // Sizes can arrive during creation, before any content has been attached.
        if (m_child != nullptr) {
            const RECT frame = ClientRect();
            ::MoveWindow(m_child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_child != nullptr)
            ::SetFocus(m_child);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyWindowTheme(window);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK RunnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The first point at which the owner is known. Messages sent earlier, such as
    // WM_GETMINMAXINFO, find no owner and go to the default procedure below.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *owner = static_cast<Win32Window *>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        EnableNonClientScaling(window);
        owner->m_handle = window;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    auto *owner = reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner != nullptr)
        return owner->HandleMessage(window, message, wparam, lparam);
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void ApplyWindowTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue, RRF_RT_REG_DWORD,
                                          nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return;
    // The setting says light and the attribute says dark, so it is inverted: 0 gives TRUE, 1 gives
    // FALSE.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    g_setWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

// Returns the setter in use until now, so a test can put it back. The new one must not be null, as
// ApplyWindowTheme calls it unchecked.
WindowAttributeSetter SetWindowAttributeSetter(WindowAttributeSetter setter)
{
    WindowAttributeSetter previous = g_setWindowAttribute;
    g_setWindowAttribute = setter;
    return previous;
}
