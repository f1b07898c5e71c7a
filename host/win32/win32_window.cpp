// SPDX-License-Identifier: MIT
#include "win32_window.h"

#include "engine.h"

#include <dwmapi.h>

namespace {

// Runs one native top-level window per Win32Window object and keeps a child window fitted to its
// client area. OpenWindow registers the shared window class on first use, scales the requested
// rectangle and creates the window; WindowProcedure ties the native handle to the object and
// passes later messages to the virtual HandleMessage. Closing by the user and DestroyNativeWindow
// both end in WM_DESTROY, which clears the handles. A count of live objects, shared by all
// windows, decides when the class may be unregistered.
constexpr DWORD kUseImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE on Windows 10 20H1+
constexpr double kBaseDpi = 96.0;

// Counts Win32Window objects, not native windows: an object that never opened one still keeps the
// class registered.
int liveWindows = 0;
Win32Window::SetWindowAttributeFunction setWindowAttribute = &DwmSetWindowAttribute;

// Registers the host's window class on first use; only the main thread touches it.
class WindowClassRegistry {
public:
    static WindowClassRegistry &instance()
    {
        static WindowClassRegistry registry;
        return registry;
    }

    // The procedure matters only in the call that registers; while the class stays registered,
    // later calls just return its name.
    const wchar_t *windowClass(WNDPROC procedure)
    {
        if (!m_registered) {
            const HINSTANCE module = GetModuleHandleW(nullptr);
            WNDCLASSEXW windowClass {};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = procedure;
            windowClass.hInstance = module;
            windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(Win32Window::kIconResource));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = Win32Window::kWindowClassName;
            RegisterClassExW(&windowClass);
            m_registered = true;
        }
        return Win32Window::kWindowClassName;
    }

    void unregister()
    {
        // The flag follows the real state: unregistering fails while a window of the class is
        // still being destroyed, and the later attempt must then still be made.
        if (m_registered
            && UnregisterClassW(Win32Window::kWindowClassName, GetModuleHandleW(nullptr)))
            m_registered = false;
    }

private:
    bool m_registered = false;
};

int scaled(int value, double factor)
{
    return static_cast<int>(value * factor); // cut toward zero
}

void enableNonClientDpiScaling(HWND window)
{
    // Looked up at run time because older Windows versions lack this function, and a direct import
    // would keep the program from starting there.
    const HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableFunction = BOOL(WINAPI *)(HWND);
    const auto enable = reinterpret_cast<EnableFunction>(
        reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::SetWindowAttributeFunction Win32Window::ReplaceSetWindowAttribute(
    SetWindowAttributeFunction fn)
{
    const auto previous = setWindowAttribute;
    // Null puts the real call back; the returned previous function lets a caller restore what was
    // set before.
    setWindowAttribute = fn ? fn : &DwmSetWindowAttribute;
    return previous;
}

Win32Window::Win32Window(engine::Engine &engine)
    : m_engine(engine)
{
    ++liveWindows;
}

Win32Window::~Win32Window()
{
    // Count down first, so that the teardown below sees zero for the last object and drops the
    // class. The derived part is already gone here, so the virtual calls made during this teardown
    // reach this class's own versions.
    --liveWindows;
    DestroyNativeWindow();
}

int Win32Window::liveWindowCount()
{
    return liveWindows;
}

bool Win32Window::OpenWindow(const std::wstring &title, Point origin, Size size)
{
    // Opening again replaces the current window; this object is still counted, so the class
    // survives.
    DestroyNativeWindow();

    const wchar_t *windowClass = WindowClassRegistry::instance().windowClass(&WindowProcedure);

    // The origin picks the monitor before it is scaled, and the nearest monitor serves when the
    // point lies on none.
    const HMONITOR monitor
        = MonitorFromPoint(POINT { origin.x, origin.y }, MONITOR_DEFAULTTONEAREST);
    unsigned dpi = m_engine.monitorDpi(reinterpret_cast<std::uintptr_t>(monitor));
    if (dpi == 0)
        dpi = static_cast<unsigned>(
            kBaseDpi); // an engine without an answer must not give a 0x0 window
    // At 144 DPI the factor is 1.5, so 1280x720 at 10,10 opens as 1920x1080 at 15,15.
    const double factor = dpi / kBaseDpi;

    // The last argument hands this object to WM_NCCREATE. The style lacks WS_VISIBLE, so the
    // window stays hidden until Reveal.
    const HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
        scaled(origin.x, factor), scaled(origin.y, factor), scaled(size.width, factor),
        scaled(size.height, factor), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    ApplySystemTheme(window);
    return OnWindowCreated();
}

void Win32Window::DestroyNativeWindow()
{
    // Runs even when no window exists, and again from WM_DESTROY when one does, so an override
    // must bear repeated calls.
    OnWindowDestroyed();
    if (m_windowHandle) {
        DestroyWindow(m_windowHandle);
        m_windowHandle = nullptr;
    }
    // WM_DESTROY tries this too, but the window still exists at that point; this attempt comes
    // after DestroyWindow has returned.
    if (liveWindows == 0)
        WindowClassRegistry::instance().unregister();
}

void Win32Window::AttachContent(HWND child)
{
    m_contentHandle = child;
    // A window made before its parent is a top-level one; it has to become a real child
    // (no caption, no popup style) before it is re-parented, or it keeps its own frame.
    LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(
        WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    style |= WS_CHILD | WS_VISIBLE;
    SetWindowLongPtrW(child, GWL_STYLE, style);
    // The window must already be open, since its handle becomes the parent and supplies the client
    // area.
    SetParent(child, m_windowHandle);
    const RECT area = ClientArea();
    MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(child);
}

bool Win32Window::Reveal()
{
    return ShowWindow(m_windowHandle, SW_SHOWNORMAL) != 0;
}

RECT Win32Window::ClientArea() const
{
    RECT area {};
    GetClientRect(m_windowHandle, &area);
    return area;
}

void Win32Window::ApplySystemTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER,
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme",
        RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    // A missing value, or one that is not a DWORD, ends here and the title bar keeps its present
    // look.
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    setWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

LRESULT CALLBACK Win32Window::WindowProcedure(
    HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // The first message that carries the object pointer. Storing it in the window's user data lets
    // later messages find their object.
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set here, before CreateWindowExW returns, because messages sent during creation already
        // reach HandleMessage and may need the handle.
        self->m_windowHandle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    // Messages that arrive before WM_NCCREATE have no object yet and get the default handling.
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared before the hook runs, so an override finds both handles null.
        m_windowHandle = nullptr;
        m_contentHandle = nullptr; // the child goes with its parent; never move a stale handle
        OnWindowDestroyed();
        if (liveWindows == 0)
            WindowClassRegistry::instance().unregister();
        // This ends the message loop; the 0 is not the program's exit status, which wWinMain takes
        // from ExitCode.
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle already sized for the new DPI. Applying it brings a WM_SIZE
        // when the size changes, which refits the content.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
            suggested->right - suggested->left, suggested->bottom - suggested->top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // WM_SIZE also comes during creation, before any content is attached.
        if (m_contentHandle) {
            const RECT area = ClientArea();
            MoveWindow(m_contentHandle, area.left, area.top, area.right - area.left,
                area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Keyboard input belongs to the content; the default handling would give the focus to this
        // outer window instead.
        if (m_contentHandle)
            SetFocus(m_contentHandle);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}
