// SPDX-License-Identifier: MIT
#include "x11_entrada.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace X11Entrada {

namespace {

// Owns one connection to the display named by DISPLAY. xcb_connect returns an object even on
// failure, which still has to be disconnected, so ok() must be asked before pantalla().
struct Conexion {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~Conexion() { xcb_disconnect(c); }
    [[nodiscard]] bool ok() const { return c && !xcb_connection_has_error(c); }
    [[nodiscard]] xcb_screen_t *pantalla() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
};

// XCB allocates replies with malloc, so they are released with free, not delete.
template<typename T>
using Respuesta = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

// Zero also means no connection, an empty area, a failed capture or another depth, so only a
// positive count proves anything about the screen.
int contarColor(const QRect &area, std::uint32_t rgb)
{
    Conexion con;
    if (!con.ok() || area.isEmpty())
        return 0;
    xcb_screen_t *pantalla = con.pantalla();
    Respuesta<xcb_get_image_reply_t> imagen(
        xcb_get_image_reply(con.c,
                            xcb_get_image(con.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pantalla->root,
                                          std::int16_t(area.x()), std::int16_t(area.y()),
                                          std::uint16_t(area.width()), std::uint16_t(area.height()),
                                          ~0u),
                            nullptr),
        &std::free);
    // 24-bit screens hand out 32-bit little-endian pixels: blue, green, red, padding.
    if (!imagen || imagen->depth != 24)
        return 0;
    const std::uint8_t *datos = xcb_get_image_data(imagen.get());
    const int largo = xcb_get_image_data_length(imagen.get());
    int n = 0;
    for (int i = 0; i + 3 < largo; i += 4) {
        // Bytes EB 63 25 become 0x2563EB; the padding byte is ignored, so rgb must have its top
        // byte zero to match.
        const std::uint32_t p = (std::uint32_t(datos[i + 2]) << 16) | (std::uint32_t(datos[i + 1]) << 8) | datos[i];
        n += p == rgb;
    }
    return n;
}

} // namespace X11Entrada
