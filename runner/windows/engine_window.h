#pragma once

#include "engine/engine_api.h"
#include "win32_window.h"

#include <memory>
#include <string>
#include <vector>

// What the engine is told about the application: its assets, the ICU data, the application library and the
// arguments for the application's entry.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring appLibraryPath;
    std::vector<std::string> entryArguments;

    static EngineProject FromDataFolder(const std::wstring &folder, std::vector<std::string> entryArguments);
};

// The asset folder name the engine expects inside the data folder.
inline constexpr wchar_t kEngineAssetFolderName[] = L"app_assets";

// The main window: hosts the engine's view and keeps the engine alive while the window exists.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

    EngineViewControllerRef controller() const { return m_controller.get(); }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnOpened() override;
    void OnClosing() override;

private:
    struct ControllerDeleter {
        void operator()(EngineViewControllerRef controller) const { EngineViewControllerDestroy(controller); }
    };

    EngineProject m_project;
    std::unique_ptr<EngineViewControllerOpaque, ControllerDeleter> m_controller;
};
