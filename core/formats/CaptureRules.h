#pragma once
// The decisions of the screen capture, apart from its windows: the capture styles, the icon frame sizes of
// the capture dialog and which of its controls are enabled, whether a dragged or placed rectangle can be
// captured, and the window records of the window overlay (which window is under a point, and which record
// a point highlights). No widget header here; the forms only show what these answer.

#include "platform/WindowLocator.h"

#include <QSize>

#include <array>
#include <cstdint>
#include <vector>

namespace zelicon {

// The capture styles in the order of the dialog's radio group.
enum class TCaptureStyle { Desktop = 0, Area = 1, WindowOrControl = 2, Icon = 3 };
// Index 1 Area, 2 Window or Control, 3 Icon; any other Desktop.
TCaptureStyle captureStyleFromIndex(int index);

// The size list of the capture dialog: eight square sizes, then "Custom".
constexpr std::array<int, 8> kIconFrameSides{16, 24, 32, 48, 64, 80, 96, 128};
constexpr int kCustomSizeIndex = 8;
constexpr int kMinCustomSide = 8;
constexpr int kMaxCustomSide = 128;
// The icon frame of a size-list entry: the square side for 0 to 7, the custom width and height otherwise.
QSize iconFrameSize(int sizeIndex, int customWidth, int customHeight);

struct CaptureControlStates {
    bool iconSizeEnabled = false;    // the size group box and its list
    bool customSizeEnabled = false;  // the width and height and the "X" between them
};
CaptureControlStates captureControlStates(TCaptureStyle style, int sizeIndex);

// A dragged area or a placed frame can be captured only when it is neither empty nor reversed: a click
// without a drag, a drag up or to the left, a frame never placed.
bool isUsableSelection(const TScreenRect &rect);

// The grid spacing of the window records.
constexpr int kWindowGridStep = 5;
// Records of this area or more are never highlighted.
constexpr std::int64_t kMaxHighlightArea = 4000000;

// The window records of a screen: the points of a grid (x outer, y inner, from 0 in steps of `step`) each
// add the window there with its rectangle, unless a record of that same window already contains the point.
std::vector<TWindowRecord> collectWindowRecords(const TWindowLocator &locator, int screenWidth, int screenHeight,
                                                int step = kWindowGridStep);

// The record highlighted at a point: among those containing it (edges included), the one of the smallest
// area below kMaxHighlightArea, the earlier one on a tie; -1 when there is none.
int findWindowRecord(const std::vector<TWindowRecord> &records, int x, int y);

} // namespace zelicon
