#pragma once
// A data source for thumbnail grid tests: items with a selected flag, an animated flag and a frame, cells
// of a given size. It records what the grid asks of it (every SetSelected with the state before it, each
// cell drawn with its frame and rectangle, NextFrame per item, ClearSelection) and paints each cell in a
// colour of its own index, so a picture of the grid says which item lies where.

#include "netpick/views/ImageList.h"
#include "tests/support/SelectableItems.h"

#include <QColor>

#include <map>
#include <vector>

namespace zelicon::test {

class FakeThumbList : public netpick::TQVImageList {
public:
    struct Item {
        bool selected = false;
        bool animated = false;
        int frame = 0;
    };
    struct SetCall {
        int index;
        bool value;
        bool before;
    };
    struct DrawCall {
        int index;
        int frame;
        QRect rect;
    };

    explicit FakeThumbList(int count = 0, int cellWidth = 40, int cellHeight = 30)
        : items(std::size_t(count)), cellWidth(cellWidth), cellHeight(cellHeight)
    {
    }

    // A colour of its own for each index (none of them white, the grid's background).
    static QColor colourOf(int index) { return QColor::fromRgb(index * 7 % 200, index * 13 % 200, index * 29 % 200); }

    std::vector<Item> items;
    int cellWidth;
    int cellHeight;
    std::vector<SetCall> setCalls;
    std::vector<DrawCall> drawn;
    std::map<int, int> nextFrames;
    int clears = 0;

    std::vector<int> selectedIndices() const { return selectedIndicesOf(items); }
    void select(std::initializer_list<int> indices) { selectItems(items, indices); }

    int GetCount() override { return int(items.size()); }
    bool GetAnimated(int index) override { return items.at(std::size_t(index)).animated; }
    int GetFrame(int index) override { return items.at(std::size_t(index)).frame; }
    int GetCellWidth() override { return cellWidth; }
    int GetCellHeight() override { return cellHeight; }
    bool GetSelected(int index) override { return items.at(std::size_t(index)).selected; }
    void SetSelected(int index, bool value) override
    {
        Item &item = items.at(std::size_t(index));
        setCalls.push_back({index, value, item.selected});
        item.selected = value;
    }
    void DrawCell(QPainter &painter, int index, int frame, const QRect &rect) override
    {
        drawn.push_back({index, frame, rect});
        painter.fillRect(rect, colourOf(index));
    }
    void NextFrame(int index) override
    {
        ++nextFrames[index];
        ++items.at(std::size_t(index)).frame;
    }
    void SelectAll() override
    {
        for (Item &item : items)
            item.selected = true;
    }
    void ClearSelection() override
    {
        ++clears;
        for (Item &item : items)
            item.selected = false;
    }
};

} // namespace zelicon::test
