// SPDX-License-Identifier: MIT
#include "badge_overlay.h"

#include "engine.h"

#include <shobjidl.h>

#include <algorithm>
#include <cmath>
#include <vector>

struct ShellTaskbarOverlay::Shell {
    ITaskbarList3 *list = nullptr;
    bool tried = false;
};

ShellTaskbarOverlay::ShellTaskbarOverlay()
    : m_shell(std::make_unique<Shell>())
{
}

ShellTaskbarOverlay::~ShellTaskbarOverlay()
{
    if (m_shell->list)
        m_shell->list->Release();
}

bool ShellTaskbarOverlay::SetOverlayIcon(HWND window, HICON icon, const wchar_t *description)
{
    if (!m_shell->tried) {
        m_shell->tried = true;
        ITaskbarList3 *list = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                IID_ITaskbarList3, reinterpret_cast<void **>(&list)))) {
            if (SUCCEEDED(list->HrInit()))
                m_shell->list = list;
            else
                list->Release();
        }
    }
    return m_shell->list && SUCCEEDED(m_shell->list->SetOverlayIcon(window, icon, description));
}

namespace Badge {

std::wstring Label(std::int64_t badge)
{
    if (badge <= 0)
        return {};
    return badge > 99 ? L"99+" : std::to_wstring(badge);
}

std::wstring Description(std::int64_t badge)
{
    if (badge == engine::kBadgeMark)
        return L"\u2022";
    return badge > 0 ? std::to_wstring(badge) : std::wstring();
}

namespace {

// A top-down 32-bit bitmap of `size` pixels square and its pixels.
struct Canvas {
    HBITMAP bitmap = nullptr;
    std::uint32_t *pixels = nullptr;
    explicit Canvas(int size)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = size;
        info.bmiHeader.biHeight = -size;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void *bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<std::uint32_t *>(bits);
    }
    ~Canvas()
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
};

// How much of each pixel the label covers (0 to 255), drawn by the system's font in white on
// black, which gives its own smoothing.
std::vector<std::uint8_t> LabelCoverage(const std::wstring &label, int size)
{
    std::vector<std::uint8_t> coverage(std::size_t(size) * std::size_t(size), 0);
    Canvas canvas(size);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!canvas.bitmap || !dc) {
        if (dc)
            DeleteDC(dc);
        return coverage;
    }
    const HGDIOBJ oldBitmap = SelectObject(dc, canvas.bitmap);
    std::fill_n(canvas.pixels, std::size_t(size) * std::size_t(size), 0u);
    // Three characters need a narrower font than one or two.
    const int height = label.size() > 2 ? size * 9 / 16 : size * 3 / 4;
    HFONT font = CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
        L"Segoe UI");
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    RECT area { 0, 0, size, size };
    DrawTextW(dc, label.c_str(), int(label.size()), &area,
        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const std::uint32_t p = canvas.pixels[i];
        coverage[i] = std::uint8_t(std::max({ (p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu }));
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return coverage;
}

// A pixel as an icon holds it (BGRA, alpha not premultiplied): the label's colour over the
// fill in the share `text` of `alpha`, both 0 to 255.
std::uint32_t Pixel(unsigned alpha, unsigned text)
{
    if (alpha == 0)
        return 0;
    const auto mix = [alpha, text](unsigned fill, unsigned ink) {
        return (fill * (alpha - text) + ink * text) / alpha;
    };
    return (alpha << 24) | (mix(GetRValue(kFill), GetRValue(kText)) << 16)
        | (mix(GetGValue(kFill), GetGValue(kText)) << 8) | mix(GetBValue(kFill), GetBValue(kText));
}

} // namespace

HICON DrawIcon(std::int64_t badge, int size)
{
    if ((badge <= 0 && badge != engine::kBadgeMark) || size <= 0)
        return nullptr;
    Canvas colour(size);
    if (!colour.bitmap)
        return nullptr;
    const std::wstring label = Label(badge);
    const std::vector<std::uint8_t> text = LabelCoverage(label, size);
    // A mark is a smaller disc in the middle; a count fills the square.
    const double radius = badge == engine::kBadgeMark ? size * 0.3 : size * 0.5;
    const double centre = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The disc's edge is smoothed over one pixel.
            const double distance = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            const double inside = std::clamp(radius - distance + 0.5, 0.0, 1.0);
            const unsigned disc = unsigned(std::lround(inside * 255));
            const unsigned t = std::min<unsigned>(text[std::size_t(y) * size + x], disc);
            // The label over the disc: white where it covers, red elsewhere.
            colour.pixels[std::size_t(y) * size + x] = Pixel(disc, t);
        }
    }
    // The mask is unused for a 32-bit icon with alpha, but an icon needs one.
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info {};
    info.fIcon = TRUE;
    info.hbmColor = colour.bitmap;
    info.hbmMask = mask;
    HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
    if (mask)
        DeleteObject(mask);
    return icon;
}

} // namespace Badge

BadgeOverlay::BadgeOverlay(TaskbarOverlay &taskbar)
    : m_taskbar(taskbar)
{
}

BadgeOverlay::~BadgeOverlay()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

UINT BadgeOverlay::TaskbarButtonCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void BadgeOverlay::Show(HWND window, std::int64_t badge, unsigned dpi)
{
    if (badge < 0 && badge != engine::kBadgeMark)
        badge = 0;
    if (badge == m_badge && dpi == m_dpi && window == m_window)
        return;
    m_window = window;
    m_badge = badge;
    m_dpi = dpi;
    Apply();
}

void BadgeOverlay::ButtonCreated(HWND window)
{
    m_window = window;
    if (m_badge != 0)
        Apply();
}

void BadgeOverlay::Clear()
{
    if (m_badge == 0)
        return;
    m_badge = 0;
    Apply();
}

void BadgeOverlay::Apply()
{
    // The taskbar keeps its own copy: the one shown before may go once replaced.
    HICON next = Badge::DrawIcon(m_badge, int(MulDiv(16, int(m_dpi), 96)));
    const std::wstring description = Badge::Description(m_badge);
    if (m_window)
        m_taskbar.SetOverlayIcon(m_window, next, description.c_str());
    if (m_icon)
        DestroyIcon(m_icon);
    m_icon = next;
}
