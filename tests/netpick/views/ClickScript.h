#pragma once
// One sequence of clicks and wheel turns on a thumbnail grid, run offscreen through QTest and on Xvfb
// through xdotool: both must end with the same selection and the same top row.

#include <QPoint>

#include <vector>

namespace zelicon::test {

struct ClickScript {
    // 25 items in cells of 40 x 30: four columns and three rows, a strip of 30 and a partial row of 20.
    static constexpr int kCount = 25;
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 30;
    static constexpr int kCols = 4;
    static int width(int barExtent) { return barExtent + kCols * kCellWidth + 30; }
    static constexpr int kHeight = 3 * kCellHeight + 20;

    // Inside the cell in row r, column c of the view.
    static QPoint cell(int r, int c) { return QPoint(c * kCellWidth + 17, r * kCellHeight + 11); }

    // Click item 1, Ctrl+click item 6, Shift+click item 9, then three wheel clicks down.
    static QPoint plain() { return cell(0, 1); }
    static QPoint ctrl() { return cell(1, 2); }
    static QPoint shift() { return cell(2, 1); }
    static constexpr int kWheelClicksDown = 3;

    static std::vector<int> selection() { return {5, 6, 9, 10}; }
    static constexpr int kCurrentSelected = 9;
    static constexpr int kTopRow = 3;
};

} // namespace zelicon::test
