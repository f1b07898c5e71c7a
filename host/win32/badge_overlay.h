// SPDX-License-Identifier: MIT
// The badge the application shows on the program's icon, as the overlay icon of the program's
// taskbar button (ITaskbarList3::SetOverlayIcon).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The taskbar's overlay icon of a window; one real implementation over ITaskbarList3.
class TaskbarOverlay {
public:
    virtual ~TaskbarOverlay() = default;
    // Shows `icon` over the window's taskbar button (none takes it away), with `description`
    // for screen readers. Answers whether the taskbar took it.
    virtual bool SetOverlayIcon(HWND window, HICON icon, const wchar_t *description) = 0;
};

// ITaskbarList3 from the shell, made on first use on the calling (COM) thread.
class ShellTaskbarOverlay final : public TaskbarOverlay {
public:
    ShellTaskbarOverlay();
    ~ShellTaskbarOverlay() override;
    ShellTaskbarOverlay(const ShellTaskbarOverlay &) = delete;
    ShellTaskbarOverlay &operator=(const ShellTaskbarOverlay &) = delete;

    bool SetOverlayIcon(HWND window, HICON icon, const wchar_t *description) override;

private:
    struct Shell;
    std::unique_ptr<Shell> m_shell;
};

namespace Badge {

// The badge's colours: the taskbar's usual red, and its text.
inline constexpr COLORREF kFill = RGB(0xD9, 0x2D, 0x20);
inline constexpr COLORREF kText = RGB(0xFF, 0xFF, 0xFF);

// What the overlay writes: "1" to "99", "99+" beyond; nothing for a mark without a number
// (engine::kBadgeMark) or for no badge.
[[nodiscard]] std::wstring Label(std::int64_t badge);
// The description a screen reader reads: the count, or "•" for a mark; empty for none.
[[nodiscard]] std::wstring Description(std::int64_t badge);
// The overlay icon, `size` pixels square (16 at 96 DPI): a red disc with the label in white,
// a smaller disc for a mark, transparent around it. None for no badge or when it cannot be
// drawn. The caller destroys it.
[[nodiscard]] HICON DrawIcon(std::int64_t badge, int size);

} // namespace Badge

// Keeps the taskbar's overlay in step with the application's badge: shown at every change, put
// back when the taskbar makes the button again (Explorer restarted), taken away with the window.
class BadgeOverlay final {
public:
    explicit BadgeOverlay(TaskbarOverlay &taskbar);
    ~BadgeOverlay();
    BadgeOverlay(const BadgeOverlay &) = delete;
    BadgeOverlay &operator=(const BadgeOverlay &) = delete;

    // The message the taskbar sends a window once its button exists ("TaskbarButtonCreated").
    [[nodiscard]] static UINT TaskbarButtonCreatedMessage();

    void Show(HWND window, std::int64_t badge, unsigned dpi = 96);
    // The taskbar made the window's button (again): the badge goes back on it.
    void ButtonCreated(HWND window);
    // The window goes: its badge with it.
    void Clear();

private:
    void Apply();

    TaskbarOverlay &m_taskbar;
    HWND m_window = nullptr;
    std::int64_t m_badge = 0;
    unsigned m_dpi = 96;
    HICON m_icon = nullptr;
};
