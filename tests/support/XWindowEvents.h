#pragma once
// What the X server tells about its top-level windows, in the order it happened: a connection of the
// test's own that watches the root window's children being created and mapped and their titles changing,
// each event stamped with the time the test read it. For tests that must know in which order a program's
// windows did things (shown before or after a title changed, a popup mapped after a key press), where
// polling with xdotool would only see the state at its own moments.
//
// Needs $DISPLAY and libxcb. One thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace zelicon::test {

class XWindowEvents {
public:
    struct Event {
        enum class Kind { Created, Mapped, Titled };
        Kind kind;
        std::uint32_t window = 0;
        std::string title;            // Mapped: the title then; Titled: the new title
        bool popup = false;           // Created, Mapped: an override-redirect window (a menu, a tooltip)
        double atMs = 0;              // since the watcher began
    };

    XWindowEvents();
    ~XWindowEvents();
    XWindowEvents(const XWindowEvents &) = delete;
    XWindowEvents &operator=(const XWindowEvents &) = delete;

    bool connected() const { return m_connection != nullptr; }
    // Milliseconds since the watcher began, on the clock of the events.
    double nowMs() const;
    // Reads what arrived until an event at index `from` or later answers `wanted`, or `timeoutMs` pass;
    // that event's index.
    std::optional<std::size_t> waitFor(const std::function<bool(const Event &)> &wanted, int timeoutMs,
                                       std::size_t from = 0);
    const std::vector<Event> &events() const { return m_events; }

private:
    void readPending();
    void handle(const void *event);
    std::string titleOf(std::uint32_t window);
    void record(Event::Kind kind, std::uint32_t window, std::string title, bool popup);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_netWmName = 0;
    std::uint32_t m_utf8String = 0;
    std::vector<Event> m_events;
    std::vector<std::pair<std::uint32_t, std::string>> m_titles; // the last title seen per window
    std::int64_t m_startNs = 0;
};

} // namespace zelicon::test
