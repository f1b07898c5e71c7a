// SPDX-License-Identifier: MIT
#include "x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace X11Windows {

namespace {

// Owns one connection to the display named by DISPLAY. xcb_connect returns an object even when it
// fails, so ok() must ask for the error before the connection is used.
struct Connection {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    [[nodiscard]] bool ok() const { return c && !xcb_connection_has_error(c); }
};

// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// the request itself fails.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr), &std::free);
    return r ? r->atom : XCB_ATOM_NONE;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME when that is missing or empty. A
// window with neither gives an empty string.
QString title(xcb_connection_t *c, xcb_window_t w)
{
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    for (auto [prop, type] : {std::pair{netName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        // The length counts 32-bit units: 1024 of them read at most 4096 bytes of title.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr),
            &std::free);
        if (r && xcb_get_property_value_length(r.get()) > 0) {
            const auto *data = static_cast<const char *>(xcb_get_property_value(r.get()));
            return QString::fromUtf8(data, xcb_get_property_value_length(r.get()));
        }
    }
    return {};
}

} // namespace

std::optional<Window> findByTitle(const QString &wanted)
{
    std::vector<Window> all = findAllByTitle(wanted);
    if (all.empty())
        return std::nullopt;
    // The list runs bottom to top, so among windows sharing a title this is the lowest one.
    return all.front();
}

std::vector<Window> findAllByTitle(const QString &wanted)
{
    std::vector<Window> result;
    Connection conn;
    if (!conn.ok())
        return result;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn.c)).data;
    // Only direct children of the root are listed; a titled window nested inside another window is
    // not looked at.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(conn.c, xcb_query_tree(conn.c, screen->root), nullptr), &std::free);
    if (!tree)
        return result;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        if (title(conn.c, w) != wanted)
            continue;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geo(
            xcb_get_geometry_reply(conn.c, xcb_get_geometry(conn.c, w), nullptr), &std::free);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
            xcb_get_window_attributes_reply(conn.c, xcb_get_window_attributes(conn.c, w), nullptr), &std::free);
        // A window can vanish between the listing and these queries; it is then left out instead
        // of being reported half filled.
        if (!geo || !attrs)
            continue;
        Window found;
        found.id = w;
        // X gives the position of the border's outer corner but a size without the border: 100
        // wide with a border of 2 makes a frame 104 wide.
        found.frame = QRect(geo->x, geo->y, geo->width + 2 * geo->border_width, geo->height + 2 * geo->border_width);
        // Viewable means mapped along with its ancestors; a window fully covered by others still
        // counts.
        found.viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        result.push_back(found);
    }
    return result;
}

// True means that the server accepted the event, not that the window has closed: its program may
// take its time or refuse. A window id that no longer exists gives false.
bool requestClose(std::uint32_t window)
{
    Connection conn;
    if (!conn.ok())
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // The data is sent as 32-bit values: first the protocol asked for, then the time.
    event.format = 32;
    event.window = window;
    event.type = atom(conn.c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(conn.c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the server has taken the request before this connection closes; a request
    // still in flight when its client goes can be dropped.
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        conn.c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    // Waits for the server's verdict; null means that there was no error.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(conn.c, sent),
                                                                     &std::free);
    return !error;
}

// xcb allocates replies and errors with malloc and leaves them to the caller, hence free as the
// deleter.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

bool configure(std::uint32_t window, const QRect &frame)
{
    Connection conn;
    if (!conn.ok())
        return false;
    // The values must stand in the order of the mask bits: x, y, width, height. A negative
    // position survives the cast, as the server reads the low 16 bits as signed: -10 is sent as
    // 4294967286, whose low half 65526 is -10 again.
    const std::uint32_t values[] = { std::uint32_t(frame.x()), std::uint32_t(frame.y()),
        std::uint32_t(frame.width()), std::uint32_t(frame.height()) };
    const xcb_void_cookie_t done = xcb_configure_window_checked(conn.c, window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
            | XCB_CONFIG_WINDOW_HEIGHT,
        values);
    return !Reply<xcb_generic_error_t>(xcb_request_check(conn.c, done), &std::free);
}

// Writes the property itself instead of asking a window manager, then sets the rectangle. The
// result reports only on the rectangle.
bool setMaximized(std::uint32_t window, bool maximized, const QRect &frame)
{
    Connection conn;
    if (!conn.ok())
        return false;
    const xcb_atom_t state = atom(conn.c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    if (maximized) {
        atoms = { atom(conn.c, "_NET_WM_STATE_MAXIMIZED_VERT"),
            atom(conn.c, "_NET_WM_STATE_MAXIMIZED_HORZ") };
    }
    // Replaces the whole list, so any other state the window had goes too. Undoing leaves the
    // property in place with no atoms.
    xcb_change_property(conn.c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
        std::uint32_t(atoms.size()), atoms.data());
    // configure uses a connection of its own, so the change must leave this one's buffer first.
    xcb_flush(conn.c);
    return configure(window, frame);
}

// An empty list can mean no state, no such window or no connection.
QStringList netWmState(std::uint32_t window)
{
    QStringList names;
    Connection conn;
    if (!conn.ok())
        return names;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn.c,
                                          xcb_get_property(conn.c, 0, window,
                                              atom(conn.c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                                          nullptr),
        &std::free);
    // A missing property comes back as a reply with format 0, not as a null reply.
    if (!r || r->format != 32)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    // The length is in bytes and an atom takes 4: a length of 8 gives two names.
    for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i) {
        Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(conn.c, xcb_get_atom_name(conn.c, atoms[i]), nullptr),
            &std::free);
        if (name) {
            names << QString::fromLatin1(
                xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        }
    }
    return names;
}

// The connection stays open as long as the object, because the server destroys a client's windows
// when it disconnects. Callers check ok() first, since a failed connection leaves the ids at 0.
CoveringWindow::CoveringWindow(const QRect &area)
    : m_c(xcb_connect(nullptr, nullptr))
{
    if (!ok())
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_root = screen->root;
    m_id = xcb_generate_id(m_c);
    // The server paints the background itself, so the window is visibly white without any drawing
    // code.
    const std::uint32_t values[] = { screen->white_pixel };
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_id, m_root, std::int16_t(area.x()),
        std::int16_t(area.y()), std::uint16_t(area.width()), std::uint16_t(area.height()), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(m_c, m_id);
    // Mapped before it is given the keyboard.
    Reply<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_id), nullptr),
        &std::free);
    // The server refuses focus to a window that is not viewable, so mapping has to come first. If
    // the window goes away, focus reverts to the pointer root.
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_id, XCB_CURRENT_TIME);
    // The reply is thrown away; waiting for it means the server has handled the focus request
    // before the constructor returns.
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr), &std::free);
}

CoveringWindow::~CoveringWindow()
{
    if (m_c)
        xcb_disconnect(m_c);
}

bool CoveringWindow::ok() const
{
    return m_c && !xcb_connection_has_error(m_c);
}

// Climbs from the focused window through its parents until it meets topLevel or the root, since
// the focus may sit in a nested window.
bool CoveringWindow::hasFocusIn(std::uint32_t topLevel)
{
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr), &std::free);
    if (!focus)
        return false;
    for (xcb_window_t w = focus->focus; w != XCB_NONE && w != m_root;) {
        if (w == topLevel)
            return true;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr), &std::free);
        // Also ends the walk when the focus is the pointer root, which is not a window that can be
        // queried.
        if (!tree)
            return false;
        w = tree->parent;
    }
    return false;
}

bool CoveringWindow::isAbove(std::uint32_t upper, std::uint32_t lower)
{
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // -1 marks a window not among the root's children; then the answer is false. With upper at 5
    // and lower at 3 it is true; mapping is not considered.
    int up = -1, low = -1; // bottom to top
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        up = children[i] == upper ? i : up;
        low = children[i] == lower ? i : low;
    }
    return up >= 0 && low >= 0 && up > low;
}

// Reads the root window, so whatever covers the area is what gets counted. The area must lie
// wholly on the screen, or the server refuses the read; 0 therefore also stands for a failed read.
int countColour(const QRect &area, std::uint32_t rgb)
{
    Connection conn;
    if (!conn.ok() || area.isEmpty())
        return 0;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn.c)).data;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(conn.c,
            xcb_get_image(conn.c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(area.x()),
                std::int16_t(area.y()), std::uint16_t(area.width()), std::uint16_t(area.height()),
                ~0u),
            nullptr),
        &std::free);
    // 24-bit screens hand out 32-bit little-endian pixels: blue, green, red, padding.
    if (!image || image->depth != 24)
        return 0;
    const std::uint8_t *data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    int n = 0;
    for (int i = 0; i + 3 < length; i += 4) {
        // Bytes 33 22 11 00 (hex) make 0x112233; the padding byte is ignored.
        const std::uint32_t p
            = (std::uint32_t(data[i + 2]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i];
        n += p == rgb;
    }
    return n;
}

// No value means either that the colour is absent or that the screen could not be read.
std::optional<QPoint> findColour(const QRect &area, std::uint32_t rgb)
{
    Connection conn;
    if (!conn.ok() || area.isEmpty())
        return std::nullopt;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn.c)).data;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(conn.c,
            xcb_get_image(conn.c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(area.x()),
                std::int16_t(area.y()), std::uint16_t(area.width()), std::uint16_t(area.height()),
                ~0u),
            nullptr),
        &std::free);
    if (!image || image->depth != 24)
        return std::nullopt;
    const std::uint8_t *data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    for (int i = 0; i + 3 < length; i += 4) {
        const std::uint32_t p
            = (std::uint32_t(data[i + 2]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i];
        // Pixels are 4 bytes, so rows follow each other without gaps. In an area at (10, 20) and
        // 100 wide, i = 1000 is pixel 250: column 50 of row 2, giving (60, 22).
        if (p == rgb)
            return QPoint(area.x() + (i / 4) % area.width(), area.y() + (i / 4) / area.width());
    }
    return std::nullopt;
}

 } // namespace X11Windows
