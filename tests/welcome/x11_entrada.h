// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

#include <cstdint>

// What a person sees of another program's window on the X display: its pixels.
namespace X11Entrada {

// How many pixels of the screen area are exactly this colour.
int contarColor(const QRect &area, std::uint32_t rgb);

} // namespace X11Entrada
