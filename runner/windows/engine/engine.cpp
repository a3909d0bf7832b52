// The UI engine of the Windows runner, on Qt Widgets. The runner owns the process, the top-level window and
// the message loop; the engine owns the QApplication (made on the runner's thread), the application library
// and the root view, a Qt window inside a plain child window that the runner makes the content of its own.
//
// There is no QEventLoop: the runner's GetMessage/DispatchMessage loop drives Qt, whose event dispatcher
// works through its own message window (posted events, timers, socket notifiers) exactly as it does while a
// native modal dialog runs.

#include "engine/engine_api.h"
#include "engine/engine_plugin_registrar.h"

#include "core/platform/app_entry.h"
#include "core/platform/platform_registry.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformfontdatabase.h>

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>

struct EnginePluginRegistrarOpaque {
    explicit EnginePluginRegistrarOpaque(PluginRegistrar appRegistrar) : registrar(std::move(appRegistrar)) {}
    PluginRegistrar registrar;
};

struct EngineOpaque {
    PlatformRegistry registry;
    std::map<std::string, std::unique_ptr<EnginePluginRegistrarOpaque>> registrars;
    EngineFrameCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
};

struct EngineViewOpaque {
    HWND window = nullptr; // the container the runner re-parents; the Qt window fills it
};

class FrameWatcher;

struct EngineViewControllerOpaque {
    EngineOpaque engine;
    EngineViewOpaque view;
    QPointer<QWidget> root;
    QWindow *container = nullptr; // Qt's handle on the container, the root window's parent
    FrameWatcher *frames = nullptr;
    AppEntryFunction entry = nullptr;
    QStringList arguments;
};

namespace {

constexpr wchar_t kContainerClassName[] = L"TIDRANEWS_ENGINE_VIEW";

int g_liveControllers = 0;
QApplication *g_application = nullptr;
// QApplication keeps references to both for its whole life.
int g_argc = 1;
char g_programName[MAX_PATH * 3] = "tidranews";
char *g_argv[] = {g_programName, nullptr};

void PrintError(const std::string &text)
{
    std::fprintf(stderr, "tidranews: %s\n", text.c_str());
    std::fflush(stderr);
}

std::string Utf8(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdString();
}

std::wstring ExecutableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring Resolved(const wchar_t *path)
{
    if (path == nullptr)
        return {};
    const std::wstring text(path);
    const bool absolute = (text.size() > 2 && text[1] == L':') || text.rfind(L"\\\\", 0) == 0;
    return absolute ? text : ExecutableFolder() + text;
}

std::string SystemErrorText(DWORD error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return "error " + std::to_string(error) + (text.empty() ? std::string() : ": " + Utf8(text));
}

void EnsureApplication()
{
    if (g_application != nullptr)
        return;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string name = Utf8(self);
    if (name.size() < sizeof(g_programName))
        std::snprintf(g_programName, sizeof(g_programName), "%s", name.c_str());
    QApplication::setApplicationName(QStringLiteral("TidraNews"));
    QApplication::setOrganizationName(QStringLiteral("TidraNews"));
    // The application's arguments go to its entry, not to Qt: "-reverse" must not turn the interface over.
    g_application = new QApplication(g_argc, g_argv);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QApplication::setQuitOnLastWindowClosed(false);
}

HWND RootWindowHandle(const EngineViewControllerOpaque *controller)
{
    if (!controller->root || !controller->root->windowHandle())
        return nullptr;
    return reinterpret_cast<HWND>(controller->root->windowHandle()->winId());
}

void FillContainer(EngineViewControllerOpaque *controller)
{
    HWND root = RootWindowHandle(controller);
    if (root == nullptr)
        return;
    RECT frame{};
    ::GetClientRect(controller->view.window, &frame);
    // Qt follows a size set on its native window from outside (WM_SIZE), as for a frame the user drags.
    ::MoveWindow(root, 0, 0, frame.right - frame.left, frame.bottom - frame.top, TRUE);
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *controller = reinterpret_cast<EngineViewControllerOpaque *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        if (controller != nullptr)
            FillContainer(controller);
        return 0;
    case WM_SETFOCUS:
        // The runner focuses its content; the keyboard belongs to Qt's window inside it.
        if (controller != nullptr)
            if (HWND root = RootWindowHandle(controller))
                ::SetFocus(root);
        return 0;
    case WM_ERASEBKGND:
        return 1; // Qt paints every pixel
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ContainerProc), &module);
    return module;
}

HWND CreateContainer(int width, int height)
{
    WNDCLASSEXW containerClass{};
    containerClass.cbSize = sizeof(containerClass);
    containerClass.lpfnWndProc = ContainerProc;
    containerClass.hInstance = ThisModule();
    containerClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    containerClass.lpszClassName = kContainerClassName;
    ::RegisterClassExW(&containerClass); // fails harmlessly when already registered
    // A child from the start (of the message-only parent until the runner adopts it), so that re-parenting
    // needs no change of style.
    return ::CreateWindowExW(0, kContainerClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                             height, HWND_MESSAGE, nullptr, containerClass.hInstance, nullptr);
}

} // namespace

// Fires the runner's next-frame callback once the application's root view has painted a whole frame. The
// runner's window is hidden until then, so Qt paints nothing on screen yet; the frame is painted into an
// image instead, which runs every paint event of the view, and the window shown right after paints the
// same frame on screen from the first message.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(EngineViewControllerOpaque *controller) : m_controller(controller)
    {
        controller->root->installEventFilter(this);
    }

    void Request()
    {
        m_wanted = true;
        Schedule();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_controller->root && event->type() == QEvent::ChildAdded && m_wanted)
            Schedule();
        return false;
    }

private:
    enum class Content { None, Coming, Shown };

    // A view added through a layout is shown by a call queued after it was added.
    Content ContentState() const
    {
        Content state = Content::None;
        for (QObject *child : m_controller->root->children()) {
            if (!child->isWidgetType())
                continue;
            auto *widget = static_cast<QWidget *>(child);
            if (widget->isVisible())
                return Content::Shown;
            if (!widget->isHidden() || !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                state = Content::Coming;
        }
        return state;
    }

    void Schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        // After what is queued now: a view just added lays itself out from posted events.
        QMetaObject::invokeMethod(this, [this] { Draw(); }, Qt::QueuedConnection);
    }

    void Draw()
    {
        m_scheduled = false;
        QWidget *root = m_controller->root;
        if (!m_wanted || root == nullptr)
            return;
        const Content content = ContentState();
        if (content == Content::Coming && ++m_waits < kMaxWaits)
            Schedule();
        if (content != Content::Shown)
            return;
        if (root->layout() != nullptr)
            root->layout()->activate();
        const qreal ratio = root->devicePixelRatioF();
        QImage frame((root->size() * ratio), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::transparent);
        root->render(&frame);
        m_wanted = false;
        EngineOpaque &engine = m_controller->engine;
        EngineFrameCallback callback = engine.nextFrame;
        void *data = engine.nextFrameData;
        engine.nextFrame = nullptr;
        engine.nextFrameData = nullptr;
        if (callback != nullptr)
            callback(data);
    }

    static constexpr int kMaxWaits = 50;

    EngineViewControllerOpaque *m_controller;
    int m_waits = 0;
    bool m_wanted = false;
    bool m_scheduled = false;
};

namespace {

// Runs the application's entry from the event queue: after the runner has registered the plugins (which
// happens once the create call has returned) and inside Qt's event delivery, where everything the
// application starts (deleteLater included) behaves as under a QEventLoop.
void RunEntry(EngineViewControllerOpaque *controller)
{
    AppHost host;
    host.window = controller->root;
    host.registry = &controller->engine.registry;
    host.arguments = controller->arguments;
    if (controller->entry(&host) != 0) {
        PrintError("the application failed to start");
        ::PostQuitMessage(1);
    }
}

} // namespace

extern "C" {

EngineViewControllerRef EngineViewControllerCreate(int width, int height, const EngineProjectDescription *project)
{
    if (project == nullptr || project->structSize != sizeof(EngineProjectDescription))
        return nullptr;

    const std::wstring libraryPath = Resolved(project->appLibraryPath);
    if (libraryPath.empty()) {
        PrintError("no application library was named");
        return nullptr;
    }
    // Its own folder first for what it imports. Never unloaded: objects it made may live until the end.
    HMODULE library = ::LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) {
        const DWORD error = ::GetLastError();
        PrintError("cannot load the application library " + Utf8(libraryPath) + " (" + SystemErrorText(error) + ")");
        return nullptr;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(
        reinterpret_cast<void *>(::GetProcAddress(library, kAppEntrySymbol)));
    if (entry == nullptr) {
        PrintError("the application library " + Utf8(libraryPath) + " has no entry " + kAppEntrySymbol);
        return nullptr;
    }

    EnsureApplication();
    HWND container = CreateContainer(width, height);
    if (container == nullptr) {
        PrintError("cannot create the engine's view (" + SystemErrorText(::GetLastError()) + ")");
        return nullptr;
    }

    auto *controller = new EngineViewControllerOpaque;
    ++g_liveControllers;
    controller->view.window = container;
    controller->entry = entry;
    for (int i = 0; i < project->entryArgumentCount; ++i)
        controller->arguments.append(QString::fromUtf8(project->entryArguments[i]));
    ::SetWindowLongPtrW(container, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));

    controller->container = QWindow::fromWinId(reinterpret_cast<WId>(container));
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("engineRoot"));
    root->setAttribute(Qt::WA_NativeWindow);
    root->setWindowFlags(Qt::FramelessWindowHint);
    root->winId();
    root->windowHandle()->setParent(controller->container);
    controller->root = root;
    root->show();
    FillContainer(controller);
    controller->frames = new FrameWatcher(controller);

    QMetaObject::invokeMethod(root, [controller] { RunEntry(controller); }, Qt::QueuedConnection);
    return controller;
}

void EngineViewControllerDestroy(EngineViewControllerRef controller)
{
    if (controller == nullptr)
        return;
    delete controller->frames;
    // The application's widgets run the library's code: they go now, while it is loaded, and before the
    // native windows they live in.
    delete controller->root.data();
    delete controller->container;
    ::DestroyWindow(controller->view.window);
    delete controller;
    if (--g_liveControllers == 0) {
        delete g_application;
        g_application = nullptr;
    }
}

EngineRef EngineViewControllerGetEngine(EngineViewControllerRef controller)
{
    return controller != nullptr ? &controller->engine : nullptr;
}

EngineViewRef EngineViewControllerGetView(EngineViewControllerRef controller)
{
    return controller != nullptr && controller->view.window != nullptr ? &controller->view : nullptr;
}

void EngineViewControllerForceRedraw(EngineViewControllerRef controller)
{
    if (controller == nullptr || !controller->root)
        return;
    controller->root->update();
    if (controller->engine.nextFrame != nullptr)
        controller->frames->Request();
}

BOOL EngineViewControllerHandleTopLevelMessage(EngineViewControllerRef controller, HWND, UINT message,
                                               WPARAM wparam, LPARAM lparam, LRESULT *)
{
    if (controller == nullptr)
        return FALSE;
    HWND root = RootWindowHandle(controller);
    if (root == nullptr)
        return FALSE;
    switch (message) {
    // Windows sends these to top-level windows only; Qt's window is a child here and reads them itself
    // (theme, palette, screen and setting changes).
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        ::SendMessageW(root, message, wparam, lparam);
        break;
    default:
        break;
    }
    // Nothing is answered for the runner: it still moves, sizes and themes its window. A DPI change needs
    // nothing here either: the runner moves its window to the suggested rectangle, the container and Qt's
    // window follow its size, and Windows itself tells child windows their new DPI
    // (WM_DPICHANGED_AFTERPARENT), which Qt handles.
    return FALSE;
}

HWND EngineViewGetWindow(EngineViewRef view)
{
    return view != nullptr ? view->window : nullptr;
}

void EngineSetNextFrameCallback(EngineRef engine, EngineFrameCallback callback, void *userData)
{
    if (engine == nullptr)
        return;
    engine->nextFrame = callback;
    engine->nextFrameData = userData;
}

void EngineReloadSystemFonts(EngineRef)
{
    if (g_application == nullptr)
        return;
    // Qt reads the system's font list once and keeps it; a font installed or removed now is seen only
    // after a new read. Every widget then measures its text again.
    QPlatformFontDatabase::repopulateFontDatabase();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent changed(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

EnginePluginRegistrarRef EngineGetPluginRegistrar(EngineRef engine, const char *pluginName)
{
    if (engine == nullptr || pluginName == nullptr)
        return nullptr;
    std::unique_ptr<EnginePluginRegistrarOpaque> &slot = engine->registrars[pluginName];
    if (!slot)
        slot = std::make_unique<EnginePluginRegistrarOpaque>(
            engine->registry.registrarFor(QString::fromUtf8(pluginName)));
    return slot.get();
}

PluginRegistrar *EnginePluginRegistrarGetAppRegistrar(EnginePluginRegistrarRef registrar)
{
    return registrar != nullptr ? &registrar->registrar : nullptr;
}

UINT EngineGetDpiForMonitor(HMONITOR monitor)
{
    UINT x = 96;
    UINT y = 96;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
        return 96;
    return x;
}

void EngineResyncOutputStreams(void)
{
    // The runner has pointed the C runtime's standard handles at a new console; the C++ streams of this
    // runtime write through them again and forget an earlier failure.
    std::ios_base::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::fflush(stdout);
    std::fflush(stderr);
}

} // extern "C"
