#pragma once

#include <windows.h>

// A top-level window of the runner's one window class. Subclasses host content and react to opening and closing.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the native window hidden, at origin and size in logical pixels scaled by the DPI of the monitor
    // at origin. False when no window could be created or OnOpened refused it.
    bool OpenWindow(const wchar_t *title, Point origin, Size size);
    bool ShowNormal();
    void DestroyNative();
    void AttachContent(HWND child);
    void SetQuitWhenDestroyed(bool flag) { m_quitWhenDestroyed = flag; }
    RECT ClientRect() const;

    HWND handle() const { return m_handle; }
    HWND child() const { return m_child; }

    static const wchar_t *ClassName();
    static bool ClassRegistered();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnOpened();
    virtual void OnClosing();

private:
    friend LRESULT CALLBACK RunnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    HWND m_handle = nullptr;
    HWND m_child = nullptr;
    bool m_quitWhenDestroyed = false;
};

LRESULT CALLBACK RunnerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Light or dark title bar from the Windows "apps" setting; a failed read leaves the title bar alone.
void ApplyWindowTheme(HWND window);

// The one way the runner sets a window manager attribute, so tests can watch what the title bar is told.
using WindowAttributeSetter = HRESULT(WINAPI *)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
WindowAttributeSetter SetWindowAttributeSetter(WindowAttributeSetter setter);
