/*
 * Does the arithmetic behind grid scrolling and block selection; only WheelRows keeps state, the
 * part of a wheel turn not yet used.
 */
#include "GridRules.h"

#include <Qt>

#include <algorithm>

namespace zelicon {

ScrollCode scrollCodeOfKey(int key, bool ctrl)
{
    switch (key) {
    case Qt::Key_PageUp: return ScrollCode::PageUp;
    case Qt::Key_PageDown: return ScrollCode::PageDown;
    case Qt::Key_Up: return ScrollCode::LineUp;
    case Qt::Key_Down: return ScrollCode::LineDown;
    case Qt::Key_Home: return ctrl ? ScrollCode::Top : ScrollCode::Other;
    case Qt::Key_End: return ctrl ? ScrollCode::Bottom : ScrollCode::Other;
    default: return ScrollCode::Other;
    }
}

int WheelRows::add(int angleDelta)
{
    if ((angleDelta > 0 && m_remainder < 0) || (angleDelta < 0 && m_remainder > 0))
        m_remainder = 0;
    m_remainder += angleDelta;
    // Division rounds toward zero, so the remainder keeps the turn's sign: 100 then 50 gives one
    // row and leaves 30, and a following -40 drops the 30 and leaves -40.
    const int rows = m_remainder / kUnitsPerRow;
    m_remainder -= rows * kUnitsPerRow;
    return rows;
}

int scrolledRow(ScrollCode code, int row, int maxRow, int pageRows, int position)
{
    switch (code) {
    case ScrollCode::LineUp: return row > 0 ? row - 1 : row;
    case ScrollCode::LineDown: return row < maxRow ? row + 1 : row;
    case ScrollCode::PageUp: return row > pageRows ? row - pageRows : 0;
    case ScrollCode::PageDown: return std::min(row + pageRows, maxRow);
    case ScrollCode::ThumbPosition:
    // std::clamp needs an upper bound not below the lower one, so a negative `maxRow` counts as 0.
    case ScrollCode::ThumbTrack: return std::clamp(position, 0, std::max(0, maxRow));
    case ScrollCode::Top: return 0;
    case ScrollCode::Bottom: return maxRow;
    case ScrollCode::Other: break;
    }
    return row;
}

ClickModifiers clickModifiers(Qt::KeyboardModifiers modifiers)
{
    return {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier)};
}

// With 5 columns, corners 3 and 11 span rows 0 to 2 and columns 1 to 3: item 7 is inside, item 5
// in column 0 is not.
bool isInBlock(int item, int a, int b, int cols)
{
    // Without columns the divisions below would divide by zero.
    if (cols <= 0)
        return false;
    const int row = item / cols;
    const int col = item % cols;
    return std::min(a / cols, b / cols) <= row && row <= std::max(a / cols, b / cols)
        && std::min(a % cols, b % cols) <= col && col <= std::max(a % cols, b % cols);
}

} // namespace zelicon
