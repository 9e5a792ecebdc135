#pragma once
// The windows of an X11 screen, fetched once: the whole window tree with each window's frame on the
// screen and whether it is viewable, so that asking which window is under a point is answered from memory
// instead of by a request to the X server per point. Other window systems (the offscreen platform, Wayland)
// give no tree: the program cannot see other programs' windows there.
//
// A snapshot is a plain value made and used on the user-interface thread; it does not follow later changes.

#include "platform/WindowLocator.h"

#include <memory>
#include <vector>

struct xcb_connection_t;

namespace zelicon {

class TXWindowTree final : public TWindowLocator {
public:
    // The tree of the display the application runs on; null when it does not run on X11 or the root
    // window cannot be read.
    static std::unique_ptr<TXWindowTree> snapshot();

    // The deepest viewable window whose frame covers the point, descending from the root through the
    // children that lie on top (the last in the stacking order first); input-only windows are passed over.
    // Nothing when the point is off the screen.
    std::optional<TWindowRecord> windowAt(int x, int y) const override;

    std::size_t windowCount() const { return m_nodes.size(); }

    struct Node {
        TWindowId window = 0;
        TScreenRect frame;     // border included
        TScreenRect interior;  // inside the border: where the children are shown
        bool viewable = false;
        bool inputOnly = false;
        std::vector<std::size_t> children;  // bottom of the stacking order first
    };

private:
    std::vector<std::size_t> readLevel(xcb_connection_t *connection, const std::vector<std::size_t> &level);

    std::vector<Node> m_nodes;  // the root first
};

// The frame of one window on the screen (border included), asked from the X server; nothing when the
// program does not run on X11 or the window is gone.
std::optional<TScreenRect> xWindowFrame(TWindowId window);

} // namespace zelicon
