#include "platform/XWindowTree.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zelicon {

namespace {

// A screen holds a few hundred windows; a bound keeps a misbehaving server from growing the tree without end.
constexpr std::size_t kMaxWindows = 100000;

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Takes a reply and drops its error: a window that is gone by the time its answer comes is simply left
// out, and its error must not reach the toolkit's event queue as a complaint.
template <typename T, typename Fetch, typename Cookie>
Reply<T> take(Fetch fetch, xcb_connection_t *connection, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    Reply<T> reply(fetch(connection, cookie, &error));
    std::free(error);
    return reply;
}

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

TScreenRect frameAt(int outerX, int outerY, const xcb_get_geometry_reply_t &geometry)
{
    const int border = geometry.border_width;
    return {outerX, outerY, outerX + geometry.width + 2 * border, outerY + geometry.height + 2 * border};
}

TScreenRect interiorOf(const TScreenRect &frame, int border)
{
    return {frame.left + border, frame.top + border, frame.right - border, frame.bottom - border};
}

} // namespace

// The tree is read one level at a time, and every request of a level is sent before the first answer is
// awaited, so the whole fetch costs a few round trips however many windows there are.
std::unique_ptr<TXWindowTree> TXWindowTree::snapshot()
{
    xcb_connection_t *connection = x11Connection();
    if (connection == nullptr)
        return nullptr;
    const xcb_window_t root = rootWindow(connection);
    const auto rootGeometry =
        take<xcb_get_geometry_reply_t>(xcb_get_geometry_reply, connection, xcb_get_geometry(connection, root));
    if (!rootGeometry)
        return nullptr;

    auto tree = std::unique_ptr<TXWindowTree>(new TXWindowTree);
    Node rootNode;
    rootNode.window = root;
    rootNode.frame = {0, 0, rootGeometry->width, rootGeometry->height};
    rootNode.interior = rootNode.frame;
    rootNode.viewable = true;
    tree->m_nodes.push_back(rootNode);

    std::vector<std::size_t> level{0};
    while (!level.empty() && tree->m_nodes.size() < kMaxWindows)
        level = tree->readLevel(connection, level);
    return tree;
}

// Reads the children of the windows of one level; returns those of them that are viewable, the next level.
std::vector<std::size_t> TXWindowTree::readLevel(xcb_connection_t *connection, const std::vector<std::size_t> &level)
{
    std::vector<xcb_query_tree_cookie_t> treeCookies;
    for (const std::size_t parent : level)
        treeCookies.push_back(xcb_query_tree(connection, m_nodes[parent].window));

    struct Pending {
        std::size_t parent;
        xcb_window_t window;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Pending> pending;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const auto reply = take<xcb_query_tree_reply_t>(xcb_query_tree_reply, connection, treeCookies[i]);
        if (!reply)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(reply.get());
        const int count = xcb_query_tree_children_length(reply.get());
        for (int c = 0; c < count && m_nodes.size() + pending.size() < kMaxWindows; ++c) {
            pending.push_back({level[i], children[c], xcb_get_geometry(connection, children[c]),
                               xcb_get_window_attributes(connection, children[c])});
        }
    }

    std::vector<std::size_t> next;
    for (const Pending &p : pending) {
        const auto geometry = take<xcb_get_geometry_reply_t>(xcb_get_geometry_reply, connection, p.geometry);
        const auto attributes =
            take<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes_reply, connection, p.attributes);
        if (!geometry || !attributes)
            continue;  // the window went away meanwhile
        const Node &parent = m_nodes[p.parent];
        Node node;
        node.window = p.window;
        node.frame = frameAt(parent.interior.left + geometry->x, parent.interior.top + geometry->y, *geometry);
        node.interior = interiorOf(node.frame, geometry->border_width);
        node.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        node.inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        m_nodes[p.parent].children.push_back(m_nodes.size());
        if (node.viewable)
            next.push_back(m_nodes.size());
        m_nodes.push_back(std::move(node));
    }
    return next;
}

std::optional<TWindowRecord> TXWindowTree::windowAt(int x, int y) const
{
    if (m_nodes.empty() || !m_nodes.front().frame.covers(x, y))
        return std::nullopt;
    std::size_t current = 0;
    for (;;) {
        const Node &node = m_nodes[current];
        if (!node.interior.covers(x, y))
            break;  // on the border: children are clipped to the interior
        std::optional<std::size_t> hit;
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            const Node &child = m_nodes[*it];
            if (child.viewable && !child.inputOnly && child.frame.covers(x, y)) {
                hit = *it;
                break;
            }
        }
        if (!hit)
            break;
        current = *hit;
    }
    return TWindowRecord{m_nodes[current].window, m_nodes[current].frame};
}

std::optional<TScreenRect> xWindowFrame(TWindowId window)
{
    xcb_connection_t *connection = x11Connection();
    if (connection == nullptr)
        return std::nullopt;
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto translateCookie = xcb_translate_coordinates(connection, window, rootWindow(connection), 0, 0);
    const auto geometry = take<xcb_get_geometry_reply_t>(xcb_get_geometry_reply, connection, geometryCookie);
    const auto origin =
        take<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates_reply, connection, translateCookie);
    if (!geometry || !origin)
        return std::nullopt;
    // The translated point is the interior's corner; the frame starts a border width before it.
    const int border = geometry->border_width;
    return frameAt(origin->dst_x - border, origin->dst_y - border, *geometry);
}

} // namespace zelicon
