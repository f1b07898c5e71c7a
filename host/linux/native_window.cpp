// SPDX-License-Identifier: MIT
#include "native_window.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t *x11Connection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

namespace NativeWindow {

bool setBackground(QWindow &window, QRgb colour)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
    // True colour visuals hold the colour as it is; with an alpha channel it must be opaque.
    if (!geometry || geometry->depth < 24)
        return false;
    std::uint32_t pixel = colour & 0xFFFFFFu;
    if (geometry->depth == 32)
        pixel |= 0xFF000000u;
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(c);
    return true;
}

void flush()
{
    if (xcb_connection_t *c = x11Connection())
        xcb_flush(c);
}

} // namespace NativeWindow
