// SPDX-License-Identifier: MIT
// A plain top-level window that scales to its monitor's DPI, follows the user's light or dark
// app theme and holds one child window as its content.
#pragma once

#include <windows.h>

#include <string>

namespace engine {
class Engine;
}

class Win32Window {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };

    // The desktop window manager's attribute call; replaceable so that tests can watch the
    // theme step (Wine's own implementation does nothing observable).
    using SetWindowAttributeFunction = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
    static SetWindowAttributeFunction ReplaceSetWindowAttribute(SetWindowAttributeFunction fn);

    static constexpr const wchar_t *kWindowClassName = L"ENGINE_RUNNER_WIN32_WINDOW";
    static constexpr int kIconResource = 101;

    // Asks the engine for the DPI of the monitor the window opens on.
    explicit Win32Window(engine::Engine &engine);
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Number of window objects in existence; the window class goes when it drops to zero.
    [[nodiscard]] static int liveWindowCount();

    // Creates the native window, hidden, at origin and outer size given in 96-DPI units.
    bool OpenWindow(const std::wstring &title, Point origin, Size size);
    void DestroyNativeWindow();
    void AttachContent(HWND child);
    void SetQuitWhenClosed(bool value) { m_quitWhenClosed = value; }
    // Shows the window in its normal state; true when it was visible before.
    bool Reveal();
    [[nodiscard]] RECT ClientArea() const;

    [[nodiscard]] HWND windowHandle() const { return m_windowHandle; }
    [[nodiscard]] HWND contentHandle() const { return m_contentHandle; }

    // Sets the dark title bar from the user's "AppsUseLightTheme"; leaves it when unreadable.
    static void ApplySystemTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() { }

private:
    static LRESULT CALLBACK WindowProcedure(
        HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    engine::Engine &m_engine;
    bool m_quitWhenClosed = false;
    HWND m_windowHandle = nullptr;
    HWND m_contentHandle = nullptr;
};
