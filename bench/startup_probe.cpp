// SPDX-License-Identifier: MIT
// Starts a program, waits until its window titled <title> shows <colour> at its centre (or at the
// point given with --at x,y) on the X display: the first frame, or the awaited page, is on
// screen. Then samples the resident memory of the whole process tree for a settling period.
// Prints "first_frame_ms=<n> peak_rss_kb=<n>".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "process_tree.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t netWmName(xcb_connection_t *c)
{
    static xcb_atom_t atom = [c] {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), nullptr),
                                         &std::free);
        return r ? r->atom : xcb_atom_t(XCB_ATOM_WM_NAME);
    }();
    return atom;
}

// The window with this UTF-8 title among the root's children.
xcb_window_t findWindow(xcb_connection_t *c, xcb_window_t root, const QByteArray &title)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], netWmName(c), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr),
            &std::free);
        if (name && QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get())) == title)
            return children[i];
    }
    return 0;
}

// The colour at a point of a viewable window (its centre when the point is negative), or -1.
long colourAt(xcb_connection_t *c, xcb_window_t w, int x, int y)
{
    Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
        return -1;
    Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    if (!geo)
        return -1;
    Reply<xcb_get_image_reply_t> img(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, x < 0 ? geo->width / 2 : x, y < 0 ? geo->height / 2 : y, 1, 1, ~0u),
                            nullptr),
        &std::free);
    if (!img || xcb_get_image_data_length(img.get()) < 3)
        return -1;
    const uint8_t *p = xcb_get_image_data(img.get());
    return (long(p[2]) << 16) | (long(p[1]) << 8) | long(p[0]);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int x = -1;
    int y = -1;
    if (args.size() > 2 && args.at(1) == QLatin1String("--at")) {
        x = args.at(2).section(QLatin1Char(','), 0, 0).toInt();
        y = args.at(2).section(QLatin1Char(','), 1, 1).toInt();
        args.remove(1, 2);
    }
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s [--at x,y] <title> <rrggbb> <settle-ms> <program> [args...]\n",
                     argv[0]);
        return 2;
    }
    const QByteArray title = args.at(1).toUtf8();
    const long colour = args.at(2).toLong(nullptr, 16);
    const int settleMs = args.at(3).toInt();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(args.at(4), args.mid(5));
    if (!program.waitForStarted())
        return 2;

    qint64 firstFrame = -1;
    long peak = 0;
    while (clock.elapsed() < 120000 && program.state() == QProcess::Running) {
        if (firstFrame < 0) {
            const xcb_window_t w = findWindow(c, root, title);
            if (w && colourAt(c, w, x, y) == colour)
                firstFrame = clock.elapsed();
            else
                QThread::msleep(2);
            continue;
        }
        peak = std::max(peak, treeRssKb(program.processId()));
        if (clock.elapsed() - firstFrame > settleMs)
            break;
        QThread::msleep(20);
    }
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    xcb_disconnect(c);
    if (firstFrame < 0)
        return 1;
    std::printf("first_frame_ms=%lld peak_rss_kb=%ld\n", static_cast<long long>(firstFrame), peak);
    return 0;
}
