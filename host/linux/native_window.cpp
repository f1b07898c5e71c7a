// SPDX-License-Identifier: MIT
#include "native_window.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_connection_t *x11Connection()
{
    const auto *x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : XCB_ATOM_NONE;
}

// Whether the window manager announces that it activates windows on request.
bool managerActivates(xcb_connection_t *c, xcb_window_t root, xcb_atom_t activeWindow)
{
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    if (!r || r->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, activeWindow) != atoms + n;
}

} // namespace

namespace NativeWindow {

bool activate(QWindow &window, QWindow *inner)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    if (managerActivates(c, root, activeWindow)) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = activeWindow;
        // Source 2: asked for by the user through another program (as a task bar does), which
        // window managers grant even though this program saw no input.
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event));
    } else {
        // The time of the request is now: a focus change of another program since this one's
        // last event would make the server ignore one stamped with that older time.
        const auto target = inner ? static_cast<xcb_window_t>(inner->winId()) : id;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return true;
}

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
