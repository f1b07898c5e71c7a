// SPDX-License-Identifier: MIT
// Starts a program and times its start from outside, the same way for every program compared:
//   --window <title> --colour <rrggbb> [--at x,y]
//       the frame is on screen when the window with this title shows this colour at the point
//       (its centre by default) on the X display;
//   --request <log file> <path>
//       the page is painted when the request log gets a line for this path (the page asks for
//       it two animation frames after loading).
// Meanwhile it weighs the whole process tree (the program and every process it started):
// resident memory up to the frame, then, for --settle ms more, resident memory and with --pss
// also the proportional set size (shared pages divided among the processes that share them).
// Prints "frame_ms=<n> rss_frame_kb=<n> rss_kb=<n> pss_kb=<n>" (peaks; pss 0 without --pss);
// exits 1 when the frame never came.
//   bench_startup_probe <criteria...> [--settle <ms>] [--pss] -- <program> [args...]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "process_tree.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

int usage(const char *self)
{
    std::fprintf(stderr,
        "usage: %s (--window <title> --colour <rrggbb> [--at x,y] | --request <log> <path>)\n"
        "       [--settle <ms>] [--pss] -- <program> [args...]\n",
        self);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QByteArray title;
    long colour = -1;
    int x = -1;
    int y = -1;
    QString logPath;
    QByteArray requestPath;
    int settleMs = 0;
    bool pss = false;
    qsizetype i = 1;
    for (; i < args.size() && args.at(i) != QLatin1String("--"); ++i) {
        const QString &a = args.at(i);
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--window")) {
            title = next.toUtf8();
            ++i;
        } else if (a == QLatin1String("--colour")) {
            colour = next.toLong(nullptr, 16);
            ++i;
        } else if (a == QLatin1String("--at")) {
            x = next.section(QLatin1Char(','), 0, 0).toInt();
            y = next.section(QLatin1Char(','), 1, 1).toInt();
            ++i;
        } else if (a == QLatin1String("--request")) {
            logPath = next;
            requestPath = args.value(i + 2).toUtf8();
            i += 2;
        } else if (a == QLatin1String("--settle")) {
            settleMs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--pss")) {
            pss = true;
        } else {
            return usage(argv[0]);
        }
    }
    const bool byWindow = !title.isEmpty() && colour >= 0;
    const bool byRequest = !logPath.isEmpty() && !requestPath.isEmpty();
    if (i + 1 >= args.size() || byWindow == byRequest)
        return usage(argv[0]);

    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    if (byWindow) {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return 2;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    // Only what the log gets from now on counts.
    QFile log(logPath);
    if (byRequest) {
        if (!log.open(QIODevice::ReadOnly))
            return 2;
        log.seek(log.size());
    }
    const QByteArray requestLine = " " + requestPath;
    QByteArray logTail;
    // A compositor's screen may still show the last frame of the program before: the clock
    // starts once it no longer shows the colour (for at most 5 s).
    if (byWindow) {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 5000) {
            const xcb_window_t w = findWindow(c, root, title);
            if (!w || colourAt(c, w, x, y) != colour)
                break;
            QThread::msleep(10);
        }
    }

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(args.at(i + 1), args.mid(i + 2));
    if (!program.waitForStarted())
        return 2;

    qint64 frame = -1;
    long rssFrame = 0;
    long rssPeak = 0;
    long pssPeak = 0;
    qint64 lastWeighed = -1000;
    while (clock.elapsed() < 120000 && program.state() == QProcess::Running) {
        if (frame < 0) {
            bool seen = false;
            if (byWindow) {
                const xcb_window_t w = findWindow(c, root, title);
                seen = w && colourAt(c, w, x, y) == colour;
            } else {
                logTail += log.readAll();
                seen = logTail.contains(requestLine + '\n') || logTail.contains(requestLine + '?');
            }
            // Weighed every 10 ms on the way, and once more at the frame.
            if (seen || clock.elapsed() - lastWeighed >= 10) {
                rssFrame = std::max(rssFrame, treeRssKb(program.processId()));
                lastWeighed = clock.elapsed();
            }
            if (seen) {
                frame = clock.elapsed();
                rssPeak = rssFrame;
            } else {
                QThread::msleep(2);
            }
            continue;
        }
        if (clock.elapsed() - frame > settleMs)
            break;
        rssPeak = std::max(rssPeak, treeRssKb(program.processId()));
        if (pss)
            pssPeak = std::max(pssPeak, treePssKb(program.processId()));
        QThread::msleep(pss ? 100 : 20);
    }
    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
    if (c)
        xcb_disconnect(c);
    if (frame < 0)
        return 1;
    std::printf("frame_ms=%lld rss_frame_kb=%ld rss_kb=%ld pss_kb=%ld\n",
        static_cast<long long>(frame), rssFrame, rssPeak, pssPeak);
    return 0;
}
