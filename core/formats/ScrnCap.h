#pragma once
// Copies of the screen: a rectangle, the whole desktop, one window. Each copy is a plain copy of the
// screen's pixels (no pointer, no scaling) in a new bitmap of the screen's own format, which the caller
// owns. A rectangle that reaches past the edge of the screen keeps its size; the part outside is black.
// On a window system that lets no program read the screen (Wayland) the copies come back empty.
//
// User-interface thread only.

#include "core/bitmap/uBitmap.h"
#include "core/formats/CaptureRules.h"

#include <QImage>
#include <QRect>

#include <functional>

namespace zelicon {

// A new bitmap of (right - left) x (bottom - top) pixels holding that rectangle of the screen; an empty
// bitmap when the rectangle is empty or the screen cannot be read.
TBitmap CaptureScreenRect(const TScreenRect &rect);
// CaptureScreenRect of the whole desktop.
TBitmap CaptureDesktop();
// CaptureScreenRect of the window's frame on the screen, with whatever covers it; empty when the window
// is unknown.
TBitmap CaptureWindow(TWindowId window);

// The whole desktop in screen coordinates.
TScreenRect desktopRect();

// The picture of `asked`, made from the part of it that lies on `screen` (read with `grab`, which returns a
// null image on failure) and black for the rest. A null image when `asked` is empty or above the bitmap
// caps, or when a part that lies on the screen cannot be read.
QImage composeCapture(const TScreenRect &asked, const TScreenRect &screen,
                      const std::function<QImage(const QRect &)> &grab);

} // namespace zelicon
