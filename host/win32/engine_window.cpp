// SPDX-License-Identifier: MIT
#include "engine_window.h"

#include <utility>

EngineWindow::EngineWindow(
    engine::Engine &engine, engine::EngineProject project, std::span<const PlatformPlugin> plugins)
    : Win32Window(engine)
    , m_engine(engine)
    , m_project(std::move(project))
    , m_plugins(plugins)
{
}

EngineWindow::~EngineWindow()
{
    // The engine goes before the native window, whose destruction the base class handles.
    m_viewController.reset();
}

bool EngineWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    const RECT area = ClientArea();
    m_viewController
        = m_engine.createViewController(area.right - area.left, area.bottom - area.top, m_project);
    if (!m_viewController || !m_viewController->hasEngine() || !m_viewController->hasView())
        return false;

    RegisterPlatformPlugins(*m_viewController, m_plugins);
    AttachContent(reinterpret_cast<HWND>(m_viewController->nativeView()));
    m_viewController->setNextFrameCallback([this] { Reveal(); });
    // The application ends the program (after starting an installer) as the user would by
    // closing the window, which ends the message loop; posted, since the request comes from
    // inside the engine that the close releases.
    m_viewController->setExitCallback([this](int status) {
        m_exitCode = status;
        if (const HWND window = windowHandle())
            PostMessageW(window, WM_CLOSE, 0, 0);
    });
    // The application's badge, on the taskbar button, sized for the window's monitor.
    m_viewController->setBadgeCallback([this](std::int64_t badge) {
        if (const HWND window = windowHandle())
            Badge().Show(window, badge, GetDpiForWindow(window));
    });
    // The first frame may already be drawn; ask for another so that the callback comes.
    m_viewController->forceRedraw();
    return true;
}

BadgeOverlay &EngineWindow::Badge()
{
    if (!m_badge) {
        if (!m_taskbar) {
            m_shellTaskbar = std::make_unique<ShellTaskbarOverlay>();
            m_taskbar = m_shellTaskbar.get();
        }
        m_badge = std::make_unique<BadgeOverlay>(*m_taskbar);
    }
    return *m_badge;
}

void EngineWindow::OnWindowDestroyed()
{
    // The taskbar button goes with the window, and its badge with it.
    if (m_badge)
        m_badge->Clear();
    if (m_viewController) {
        // Clear the field first: releasing the engine may send messages back to this window.
        auto controller = std::move(m_viewController);
        m_viewController = nullptr;
        controller.reset();
    }
    Win32Window::OnWindowDestroyed();
}

LRESULT EngineWindow::HandleMessage(
    HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Explorer (re)made the window's taskbar button: a badge shown before goes back on it.
    if (message == BadgeOverlay::TaskbarButtonCreatedMessage() && m_badge)
        m_badge->ButtonCreated(window);
    if (m_viewController) {
        if (const auto handled = m_viewController->handleTopLevelMessage(
                reinterpret_cast<engine::NativeView>(window), message, wparam, lparam))
            return handled->result;
        if (message == WM_FONTCHANGE)
            m_viewController->reloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
