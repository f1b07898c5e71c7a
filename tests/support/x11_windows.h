// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

// What a person sees of another program's top-level windows on the X display (where they are,
// and their pixels), and the close request a window manager would send.
namespace X11Windows {

struct Window {
    std::uint32_t id = 0;
    QRect frame;   // outer rectangle in root coordinates
    bool viewable = false;
};

// The top-level window with exactly this title, if any.
std::optional<Window> findByTitle(const QString &title);
// Every top-level window with exactly this title, bottom to top.
std::vector<Window> findAllByTitle(const QString &title);
// Sends WM_DELETE_WINDOW, as the close button would.
bool requestClose(std::uint32_t window);
// Moves and resizes a top-level window, as a person does with the window manager.
bool configure(std::uint32_t window, const QRect &frame);
// What a window manager does when the user maximises a window: the window's _NET_WM_STATE
// says so and it fills `area` (or the same undone, with `frame` as the window's rectangle).
bool setMaximized(std::uint32_t window, bool maximized, const QRect &frame);
// The atoms of the window's _NET_WM_STATE, by name.
QStringList netWmState(std::uint32_t window);

// Another program's window, as a person would have one over the program: mapped on top of it
// and holding the keyboard.
class CoveringWindow {
public:
    explicit CoveringWindow(const QRect &area);
    ~CoveringWindow();
    CoveringWindow(const CoveringWindow &) = delete;
    CoveringWindow &operator=(const CoveringWindow &) = delete;

    [[nodiscard]] bool ok() const;
    [[nodiscard]] std::uint32_t id() const { return m_id; }
    // Whether the keyboard is in this top-level window or in a window inside it.
    [[nodiscard]] bool hasFocusIn(std::uint32_t topLevel);
    // Whether top-level `upper` lies above top-level `lower` in the stacking order.
    [[nodiscard]] bool isAbove(std::uint32_t upper, std::uint32_t lower);

private:
    xcb_connection_t *m_c = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_id = 0;
};

// How many pixels of a screen area (root coordinates) show exactly this colour (0xRRGGBB).
int countColour(const QRect &area, std::uint32_t rgb);
// The first pixel of a screen area, row by row from its top, that shows exactly this colour.
std::optional<QPoint> findColour(const QRect &area, std::uint32_t rgb);

} // namespace X11Windows
