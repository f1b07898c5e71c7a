// SPDX-License-Identifier: MIT
// The main window: starts the UI engine with the project, makes its view the content and shows
// itself only once the engine has drawn.
#pragma once

#include "badge_overlay.h"
#include "engine.h"
#include "platform_plugins.h"
#include "win32_window.h"

#include <memory>
#include <span>

class EngineWindow : public Win32Window {
public:
    EngineWindow(engine::Engine &engine, engine::EngineProject project,
        std::span<const PlatformPlugin> plugins = PlatformPlugins());
    ~EngineWindow() override;

    // The exit status the application asked for when it ended the program; 0 otherwise.
    [[nodiscard]] int ExitCode() const { return m_exitCode; }
    // Where the application's badge goes: the shell's taskbar unless a test gives its own,
    // before the window opens.
    void SetTaskbar(TaskbarOverlay &taskbar) { m_taskbar = &taskbar; }

protected:
    LRESULT HandleMessage(
        HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::Engine &m_engine;
    engine::EngineProject m_project;
    std::span<const PlatformPlugin> m_plugins;
    BadgeOverlay &Badge();

    std::unique_ptr<engine::ViewController> m_viewController;
    int m_exitCode = 0;
    TaskbarOverlay *m_taskbar = nullptr;
    std::unique_ptr<ShellTaskbarOverlay> m_shellTaskbar;
    std::unique_ptr<BadgeOverlay> m_badge;
};
