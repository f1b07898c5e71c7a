// SPDX-License-Identifier: MIT
// Starts a program and saves what its window shows a given time after the window is mapped
// (for the start-up pictures in docs/; not a test). The program gets this tool's environment.
//   captura_arranque <window title> <ms after mapping> <out.png> <program> [args...]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// xcb hands each reply over as malloc'ed memory that the caller must free; a null reply is never
// passed to free.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Gives an empty array when either request fails, for instance because the window is already gone.
// The 256 counts 32-bit units, so a title is read up to 1024 bytes.
QByteArray titleOf(xcb_connection_t *c, xcb_window_t w)
{
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), nullptr), &std::free);
    if (!atom)
        return {};
    Reply<xcb_get_property_reply_t> name(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
        &std::free);
    return name ? QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
               xcb_get_property_value_length(name.get()))
                : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr,
            "usage: %s <window title> <ms after mapping> <out.png> <program> [args...]\n", argv[0]);
        return 2;
    }
    const QByteArray title = args.at(1).toUtf8();
    const int delay = args.at(2).toInt();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Told of every top-level window that is mapped.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Selected and flushed before the program starts: xcb buffers requests, and a window mapped
    // before the server has this one would go unnoticed.
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(args.at(4), args.mid(5));
    if (!program.waitForStarted())
        return 2;

    xcb_window_t window = 0;
    QElapsedTimer clock;
    clock.start();
    // Polls rather than blocking for an event, so that the 60-second limit holds even when no
    // event comes.
    while (!window && clock.elapsed() < 60000) {
        Reply<xcb_generic_event_t> event(xcb_poll_for_event(c), &std::free);
        if (!event) {
            QThread::usleep(200);
            continue;
        }
        // The top bit only marks events sent by another client: 19 and 147 both count as
        // MapNotify.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
            if (titleOf(c, map->window) == title)
                window = map->window;
        }
    }
    // 1 stands for no picture saved, whatever the reason; 2 is for failures before the wait
    // begins.
    int status = 1;
    if (window) {
        QThread::msleep(delay);
        Reply<xcb_get_geometry_reply_t> geo(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
        // Read from the root, so anything covering the window is in the picture too. Without a
        // geometry there is no image either, and the check below covers both.
        Reply<xcb_get_image_reply_t> img(geo
                ? xcb_get_image_reply(c,
                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, geo->x, geo->y,
                        geo->width, geo->height, ~0u),
                    nullptr)
                : nullptr,
            &std::free);
        // QImage uses the reply's pixels without copying them, so img has to outlive picture.
        if (img && img->depth == 24) {
            const QImage picture(
                xcb_get_image_data(img.get()), geo->width, geo->height, QImage::Format_RGB32);
            status = picture.save(args.at(3)) ? 0 : 1;
        }
    }
    // Reached without a picture too, so the program is not left running; it gets five seconds to
    // end by itself.
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    xcb_disconnect(c);
    return status;
}
