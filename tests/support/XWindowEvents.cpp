/*
 * Turns X notifications into a growing list of records, using a connection separate from the
 * program under test. Nothing reads in the background: the connection is drained only inside
 * waitFor, so a record's time tells when a wait got round to it. A window's title changes arrive
 * only after its creation has been read, since that is when it gets its property mask. Without a
 * connection the list stays empty and waits return at once.
 */
#include "XWindowEvents.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace zelicon::test {

namespace {

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// xcb hands out replies allocated with malloc, so they go back through free, not delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

std::uint32_t internAtom(xcb_connection_t *connection, const std::string &name)
{
    // The 0 asks the server to create the atom if it does not exist yet. Waiting for the reply
    // costs a round trip.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_ATOM_NONE;
}

} // namespace

XWindowEvents::XWindowEvents() : m_startNs(steadyNs())
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through an object that still has to be disconnected.
    // m_connection stays null, which the other methods test for.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    // The display string picks the screen: ":0.1" gives screenNumber 1, so one step is taken.
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    m_connection = connection;
    m_root = screen.data->root;
    m_netWmName = internAtom(connection, "_NET_WM_NAME");
    m_utf8String = internAtom(connection, "UTF8_STRING");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Windows that exist already are not given a property mask, so their mapping is seen but not
    // their title changes. The flush matters because xcb buffers requests.
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

XWindowEvents::~XWindowEvents()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

double XWindowEvents::nowMs() const
{
    return double(steadyNs() - m_startNs) / 1e6;
}

std::optional<std::size_t> XWindowEvents::waitFor(const std::function<bool(const Event &)> &wanted, int timeoutMs,
                                                  std::size_t from)
{
    const double deadline = nowMs() + timeoutMs;
    for (;;) {
        // Reading comes before the deadline check, so even a timeout of 0 looks at what has
        // arrived.
        readPending();
        for (std::size_t i = from; i < m_events.size(); ++i) {
            if (wanted(m_events[i]))
                return i;
        }
        // Events already refused are not offered again. The max keeps a `from` beyond the end:
        // with 3 events and `from` 5, the wait still starts at index 5.
        from = std::max(from, m_events.size());
        if (!m_connection || nowMs() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void XWindowEvents::readPending()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
}

void XWindowEvents::handle(const void *raw)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(raw);
    // The top bit marks events sent by another client, so 0x13 and 0x93 both count as MapNotify.
    // Errors have type 0 and fall to the default, such as one for a window that was destroyed
    // before its mask was set.
    switch (event->response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
        const auto *created = static_cast<const xcb_create_notify_event_t *>(raw);
        if (created->parent != m_root)
            return;
        // From now on the window's title changes reach us, in order with its mapping.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, created->window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        record(Event::Kind::Created, created->window, {}, created->override_redirect != 0);
        return;
    }
    case XCB_MAP_NOTIFY: {
        const auto *mapped = static_cast<const xcb_map_notify_event_t *>(raw);
        if (mapped->event == m_root)
            record(Event::Kind::Mapped, mapped->window, titleOf(mapped->window), mapped->override_redirect != 0);
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *changed = static_cast<const xcb_property_notify_event_t *>(raw);
        if (changed->atom != m_netWmName && changed->atom != XCB_ATOM_WM_NAME)
            return;
        std::string title = titleOf(changed->window);
        const auto known = std::find_if(m_titles.begin(), m_titles.end(), [&](const auto &entry) { return entry.first == changed->window; });
        // The title is the server's current one, not the one at the time of the event. If it
        // changes twice before the first notification is read, both lookups give the second title
        // and one record is kept. This also merges the pair of notifications from a program that
        // sets both name properties.
        if (known != m_titles.end() && known->second == title)
            return;
        record(Event::Kind::Titled, changed->window, std::move(title), false);
        return;
    }
    default:
        return;
    }
}

std::string XWindowEvents::titleOf(std::uint32_t window)
{
    // The UTF-8 name wins; a missing, empty or differently typed one falls back to WM_NAME. The
    // length 1024 counts 4-byte units, so titles are cut at 4096 bytes.
    for (const auto &[property, type] : {std::pair{m_netWmName, m_utf8String}, std::pair{std::uint32_t(XCB_ATOM_WM_NAME), std::uint32_t(XCB_ATOM_ANY)}}) {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0)
            return std::string(static_cast<const char *>(xcb_get_property_value(reply.get())),
                               std::size_t(xcb_get_property_value_length(reply.get())));
    }
    return {};
}

void XWindowEvents::record(Event::Kind kind, std::uint32_t window, std::string title, bool popup)
{
    // A Created record carries no title read from the server, so it must not count as the last one
    // seen.
    if (kind != Event::Kind::Created) {
        const auto known = std::find_if(m_titles.begin(), m_titles.end(), [&](const auto &entry) { return entry.first == window; });
        if (known == m_titles.end())
            m_titles.emplace_back(window, title);
        else
            known->second = title;
    }
    m_events.push_back({kind, window, std::move(title), popup, nowMs()});
}

} // namespace zelicon::test
