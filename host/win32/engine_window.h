// SPDX-License-Identifier: MIT
// The main window: starts the UI engine with the project, makes its view the content and shows
// itself only once the engine has drawn.
#pragma once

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

protected:
    LRESULT HandleMessage(
        HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::Engine &m_engine;
    engine::EngineProject m_project;
    std::span<const PlatformPlugin> m_plugins;
    std::unique_ptr<engine::ViewController> m_viewController;
    int m_exitCode = 0;
};
