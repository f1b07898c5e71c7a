// SPDX-License-Identifier: MIT
#include "pantalla_x11.h"

#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace PantallaX11 {

namespace {

// Screen content is read over an xcb connection that lives for one capture, while pointer and
// keyboard input is handed to the external xdotool program. The calls share no state, and the
// input functions block until xdotool has ended. Failure shows as a null image or as false, so
// callers have to test the result.
struct Conexion {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, and that object has to be
    // released too, so there is no check here.
    ~Conexion() { xcb_disconnect(c); }
    [[nodiscard]] bool ok() const { return c && !xcb_connection_has_error(c); }
    [[nodiscard]] xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
};

} // namespace

QImage capturar(const QRect &area)
{
    Conexion conn;
    if (!conn.ok())
        return {};
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> r(
        xcb_get_image_reply(conn.c,
                            xcb_get_image(conn.c, XCB_IMAGE_FORMAT_Z_PIXMAP, conn.root(), qint16(area.x()),
                                          qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u),
                            nullptr),
        &std::free);
    if (!r || r->depth != 24)
        return {};
    const int length = xcb_get_image_data_length(r.get());
    // The reply must hold four bytes per pixel: a 10 by 10 area needs 400. A shorter one would
    // make QImage read past its end.
    if (length < area.width() * area.height() * 4)
        return {};
    QImage image(xcb_get_image_data(r.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    // The image above only wraps the reply's memory, which is freed on return, so the caller needs
    // a deep copy.
    return image.copy();
}

bool clic(QPoint at)
{
    // xdotool moves and clicks as a hand would (the same input path as a real mouse).
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                              QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                              QStringLiteral("1")})
        == 0;
}

bool mover(QPoint at)
{
    // execute() gives a negative value when xdotool cannot start or crashes, so that counts as
    // failure as well.
    return QProcess::execute(QStringLiteral("xdotool"),
               { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) })
        == 0;
}

bool teclear(QPoint at, const QStringList &teclas)
{
    return QProcess::execute(QStringLiteral("xdotool"),
               QStringList { QStringLiteral("mousemove"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("key"), QStringLiteral("--delay"),
                   QStringLiteral("150") }
                   + teclas)
        == 0;
}

} // namespace PantallaX11
