/*
 * Turns a data folder into the engine's start-up paths and ties the engine's lifetime to a native
 * window. Opening builds the engine's description, creates the controller, registers plugins,
 * attaches the view and asks for a first frame; the window is shown from that frame's callback.
 * Messages go to the engine before the base class while a controller exists. Closing and
 * destruction both release the controller before the base class does its part.
 */
#include "engine_window.h"

#include "plugin_registration.h"

EngineProject EngineProject::FromDataFolder(const std::wstring &folder, std::vector<std::string> entryArguments)
{
    EngineProject project;
    project.assetsPath = folder + L"\\" + kEngineAssetFolderName;
    project.icuDataPath = folder + L"\\icudtl.dat";
    project.appLibraryPath = folder + L"\\app.so";
    project.entryArguments = std::move(entryArguments);
    return project;
}

EngineWindow::EngineWindow(EngineProject project)
    : m_project(std::move(project))
{
}

EngineWindow::~EngineWindow()
{
    // The base destructor may still deliver WM_DESTROY; by then the engine view must be gone.
    m_controller.reset();
}

bool EngineWindow::OnOpened()
{
    if (!Win32Window::OnOpened())
        return false;

    // These pointers borrow from m_project's strings, so neither may change until the create call
    // below has returned.
    std::vector<const char *> arguments;
    arguments.reserve(m_project.entryArguments.size());
    for (const std::string &argument : m_project.entryArguments)
        arguments.push_back(argument.c_str());
    EngineProjectDescription description{};
    description.structSize = sizeof(description);
    description.assetsPath = m_project.assetsPath.c_str();
    description.icuDataPath = m_project.icuDataPath.c_str();
    description.appLibraryPath = m_project.appLibraryPath.c_str();
    description.entryArgumentCount = static_cast<int>(arguments.size());
    description.entryArguments = arguments.data();

    const RECT frame = ClientRect();
    // Releases any earlier controller first; the reset below alone would create the new one before
    // destroying the old.
    m_controller.reset();
    m_controller.reset(EngineViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, &description));
    if (!m_controller)
        return false;
    EngineRef engine = EngineViewControllerGetEngine(m_controller.get());
    EngineViewRef view = EngineViewControllerGetView(m_controller.get());
    if (engine == nullptr || view == nullptr)
        return false;

    RegisterAppPlugins(engine);
    AttachContent(EngineViewGetWindow(view));
    // Set before the redraw is requested, so the frame it causes finds the callback. The
    // captureless lambda converts to a plain function pointer and gets the window through the user
    // data.
    EngineSetNextFrameCallback(
        engine, [](void *self) { static_cast<EngineWindow *>(self)->ShowNormal(); }, this);
    EngineViewControllerForceRedraw(m_controller.get());
    return true;
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (m_controller) {
        LRESULT result = 0;
        if (EngineViewControllerHandleTopLevelMessage(m_controller.get(), window, message, wparam, lparam, &result))
            return result;
        // Reached only if the engine did not claim the message; the base class still receives it
        // afterwards.
        if (message == WM_FONTCHANGE)
            EngineReloadSystemFonts(EngineViewControllerGetEngine(m_controller.get()));
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineWindow::OnClosing()
{
    m_controller.reset();
    Win32Window::OnClosing();
}
