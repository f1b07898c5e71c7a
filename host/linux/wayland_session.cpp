// SPDX-License-Identifier: MIT
#include "wayland_session.h"

#include <QByteArray>
#include <QtGlobal>

#include <wayland-client.h>

#include <cstring>

namespace {

// Qt's own input method variable, and whether the program set it.
constexpr char kInputMethod[] = "QT_IM_MODULE";
bool g_inputMethodSet = false;

// Whether Qt will choose its Wayland platform: named, or the session's own.
bool qtRunsOnWayland()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("wayland");
    return qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// Whether the display server announces a seat; also true where it cannot be asked, since Qt
// will then not run on it either.
bool seatAnnounced()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return true;
    bool seat = false;
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t) {
            if (std::strcmp(interface, wl_seat_interface.name) == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return seat || !answered;
}

} // namespace

namespace WaylandSession {

void avoidTextInputWithoutSeat()
{
    // A socket handed over by the starter serves one connection only: Qt's.
    if (!qtRunsOnWayland() || qEnvironmentVariableIsSet("WAYLAND_SOCKET")
        || qEnvironmentVariableIsSet(kInputMethod))
        return;
    if (seatAnnounced())
        return;
    // No input method plug-in has this name: Qt sets up none, and there is no keyboard to
    // serve anyway.
    qputenv(kInputMethod, "none");
    g_inputMethodSet = true;
}

void restoreEnvironment()
{
    if (g_inputMethodSet)
        qunsetenv(kInputMethod);
    g_inputMethodSet = false;
}

} // namespace WaylandSession
