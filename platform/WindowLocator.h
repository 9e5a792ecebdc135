#pragma once
// Windows on the screen as the window lookup answers them: a rectangle in screen coordinates, a window's
// id and frame, and the question "which window is on top at this point". The X11 answer is TXWindowTree
// (XWindowTree.h); tests and benchmarks answer from a made-up screen. Plain values, no window-system header.

#include <cstdint>
#include <optional>

namespace zelicon {

// A rectangle on the screen in the toolkit's form: right and bottom lie just outside it.
struct TScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    std::int64_t area() const { return std::int64_t(right - left) * std::int64_t(bottom - top); }
    // Edges included on all four sides, as the window records are searched.
    bool containsInclusive(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // The pixels the rectangle covers.
    bool covers(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const TScreenRect &, const TScreenRect &) = default;
};

using TWindowId = std::uint32_t;

struct TWindowRecord {
    TWindowId window = 0;
    TScreenRect rect;  // the window's frame on the screen
    friend bool operator==(const TWindowRecord &, const TWindowRecord &) = default;
};

// Which window is on top at a point of the screen: the topmost visible window, or the deepest child
// control of it, that covers the point.
class TWindowLocator {
public:
    virtual ~TWindowLocator() = default;
    virtual std::optional<TWindowRecord> windowAt(int x, int y) const = 0;
};

} // namespace zelicon
