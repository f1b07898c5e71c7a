// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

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
// Sends WM_DELETE_WINDOW, as the close button would.
bool requestClose(std::uint32_t window);
// How many pixels of a screen area (root coordinates) show exactly this colour (0xRRGGBB).
int countColour(const QRect &area, std::uint32_t rgb);
// The first pixel of a screen area, row by row from its top, that shows exactly this colour.
std::optional<QPoint> findColour(const QRect &area, std::uint32_t rgb);

} // namespace X11Windows
