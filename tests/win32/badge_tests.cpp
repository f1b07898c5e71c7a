// SPDX-License-Identifier: MIT
// The application's badge on the program's taskbar button: what the overlay says, how it is
// drawn, and when the taskbar is told, against a taskbar of the test's own.
#include "badge_overlay.h"
#include "engine_window.h"
#include "harness.h"
#include "test_engine.h"

#include <string>
#include <vector>

namespace {

// The taskbar as the tests see it: every call, with what the icon showed.
struct RecordingTaskbar final : TaskbarOverlay {
    struct Call {
        HWND window;
        bool icon;
        std::wstring description;
        int iconSize;
    };
    std::vector<Call> calls;

    bool SetOverlayIcon(HWND window, HICON icon, const wchar_t *description) override
    {
        int size = 0;
        ICONINFO info {};
        if (icon && GetIconInfo(icon, &info)) {
            BITMAP bitmap {};
            GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
            size = bitmap.bmWidth;
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        calls.push_back({ window, icon != nullptr, description ? description : L"", size });
        return true;
    }
};

// The icon's pixels, top row first, as BGRA with straight alpha.
std::vector<std::uint32_t> Pixels(HICON icon, int size)
{
    std::vector<std::uint32_t> pixels(std::size_t(size) * std::size_t(size), 0);
    ICONINFO info {};
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    const int rows
        = GetDIBits(dc, info.hbmColor, 0, UINT(size), pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return rows == size ? pixels : std::vector<std::uint32_t> {};
}

unsigned Alpha(std::uint32_t p)
{
    return p >> 24;
}
bool IsFill(std::uint32_t p)
{
    return Alpha(p) == 255 && ((p >> 16) & 0xFF) == GetRValue(Badge::kFill)
        && ((p >> 8) & 0xFF) == GetGValue(Badge::kFill) && (p & 0xFF) == GetBValue(Badge::kFill);
}
bool IsWhite(std::uint32_t p)
{
    return Alpha(p) == 255 && (p & 0xFFFFFF) == 0xFFFFFF;
}

} // namespace

TEST(badge_label_and_description)
{
    struct Row {
        std::int64_t badge;
        std::wstring label;
        std::wstring description;
    };
    const Row rows[] = {
        { 0, L"", L"" },
        { 1, L"1", L"1" },
        { 42, L"42", L"42" },
        { 99, L"99", L"99" },
        { 100, L"99+", L"100" },
        { 9007199254740991, L"99+", L"9007199254740991" },
        { engine::kBadgeMark, L"", L"\u2022" },
        { -7, L"", L"" },
    };
    for (const Row &row : rows) {
        CHECK(Badge::Label(row.badge) == row.label);
        CHECK(Badge::Description(row.badge) == row.description);
    }
}

// A count: a red disc filling the square with its digits in white, the corners left clear; a
// mark: a smaller red disc alone; no badge: no icon.
TEST(badge_icon_is_a_red_disc_with_white_digits)
{
    for (const int size : { 16, 24, 32 }) {
        HICON icon = Badge::DrawIcon(3, size);
        CHECK(icon != nullptr);
        const std::vector<std::uint32_t> p = Pixels(icon, size);
        DestroyIcon(icon);
        CHECK_EQ(p.size(), std::size_t(size) * std::size_t(size));
        if (p.empty())
            continue;
        const auto at = [&](int x, int y) { return p[std::size_t(y) * size + x]; };
        CHECK_EQ(Alpha(at(0, 0)), 0u);
        CHECK_EQ(Alpha(at(size - 1, size - 1)), 0u);
        int fill = 0, white = 0;
        for (std::uint32_t pixel : p) {
            fill += IsFill(pixel);
            white += IsWhite(pixel);
        }
        // The disc is most of the square (pi/4 of it), and the digit shows on it.
        CHECK(fill > size * size / 3);
        CHECK(white >= size / 4);
        CHECK(IsFill(at(1, size / 2)));
    }

    HICON mark = Badge::DrawIcon(engine::kBadgeMark, 16);
    CHECK(mark != nullptr);
    const std::vector<std::uint32_t> m = Pixels(mark, 16);
    DestroyIcon(mark);
    if (!m.empty()) {
        CHECK(IsFill(m[8 * 16 + 8]));
        CHECK_EQ(Alpha(m[8 * 16 + 1]), 0u);
        int white = 0;
        for (std::uint32_t pixel : m)
            white += IsWhite(pixel);
        CHECK_EQ(white, 0);
    }
    CHECK(Badge::DrawIcon(0, 16) == nullptr);
    CHECK(Badge::DrawIcon(-5, 16) == nullptr);
}

// The taskbar hears of each change once, gets the icon back after Explorer made the button
// again, and loses it with the window.
TEST(badge_overlay_follows_the_application)
{
    RecordingTaskbar taskbar;
    const HWND window = reinterpret_cast<HWND>(0x1234);
    {
        BadgeOverlay overlay(taskbar);
        overlay.ButtonCreated(window);
        CHECK_EQ(taskbar.calls.size(), std::size_t(0));
        overlay.Show(window, 3);
        overlay.Show(window, 3);
        overlay.Show(window, 3, 144);
        overlay.ButtonCreated(window);
        overlay.Show(window, engine::kBadgeMark, 144);
        overlay.Show(window, 0, 144);
        overlay.Show(window, 0, 144);
        overlay.Show(window, 120, 144);
        overlay.Clear();
        overlay.Clear();
    }
    CHECK_EQ(taskbar.calls.size(), std::size_t(7));
    if (taskbar.calls.size() == 7) {
        const auto &c = taskbar.calls;
        CHECK(c[0].icon && c[0].description == L"3" && c[0].iconSize == 16);
        CHECK(c[1].icon && c[1].iconSize == 24); // the same count on a monitor at 144 DPI
        CHECK(c[2].icon && c[2].description == L"3");
        CHECK(c[3].icon && c[3].description == L"\u2022");
        CHECK(!c[4].icon && c[4].description.empty());
        CHECK(c[5].icon && c[5].description == L"120");
        CHECK(!c[6].icon);
        for (const auto &call : c)
            CHECK(call.window == window);
    }
}

// The real main window: the application's badge reaches the taskbar with the window's handle,
// and goes when the window is closed.
TEST(badge_of_the_application_reaches_the_taskbar_button)
{
    RecordingTaskbar taskbar;
    TestEngine engine;
    EngineWindow window(engine, engine::makeProject(L"data"), {});
    window.SetTaskbar(taskbar);
    CHECK(window.OpenWindow(L"Vecinara", { 10, 10 }, { 800, 600 }));
    CHECK(bool(engine.badge));
    if (!engine.badge)
        return;
    const HWND top = window.windowHandle();
    engine.badge(5);
    CHECK_EQ(taskbar.calls.size(), std::size_t(1));
    SendMessageW(top, BadgeOverlay::TaskbarButtonCreatedMessage(), 0, 0);
    CHECK_EQ(taskbar.calls.size(), std::size_t(2));
    DestroyWindow(top);
    CHECK_EQ(taskbar.calls.size(), std::size_t(3));
    if (taskbar.calls.size() == 3) {
        CHECK(taskbar.calls[0].window == top && taskbar.calls[0].description == L"5");
        CHECK(taskbar.calls[1].icon);
        CHECK(!taskbar.calls[2].icon);
    }
}
