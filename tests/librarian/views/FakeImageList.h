#pragma once
// A data source for grid tests and benchmarks: items of given cell and picture sizes, captions, selected
// flags and a view mode. Drawing fills the cell and its picture area (darker when selected) and
// writes the caption, or places the rename box over the caption line while an item is edited; it notes
// which items it drew and how often a caption was set.

#include "librarian/views/ImageList2.h"
#include "tests/support/SelectableItems.h"

#include <QPainter>

#include <vector>

namespace zelicon::test {

class FakeImageList : public librarian::TQVImageList2 {
public:
    struct Item {
        int cellWidth = 72;
        int cellHeight = 64;
        int imageWidth = 32;
        int imageHeight = 32;
        QString caption;
        bool selected = false;
    };

    // `count` items of one size, captioned "Item <index>".
    static std::vector<Item> uniform(int count, int cellWidth = 72, int cellHeight = 64)
    {
        std::vector<Item> items(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            items[std::size_t(i)] = {cellWidth, cellHeight, 32, 32, QString("Item %1").arg(i), false};
        return items;
    }

    std::vector<Item> items;
    std::uint8_t mode = 0;
    std::vector<int> drawn;
    std::vector<std::pair<int, QString>> captionsSet;

    std::vector<int> selectedIndices() const { return selectedIndicesOf(items); }
    void select(std::initializer_list<int> indices) { selectItems(items, indices); }

    int Count() const override { return int(items.size()); }
    int SelectedCount() const override { return int(selectedIndices().size()); }
    bool GetSelected(int Index) const override { return valid(Index) && items[std::size_t(Index)].selected; }
    void SetSelected(int Index, bool Value) override
    {
        if (valid(Index))
            items[std::size_t(Index)].selected = Value;
    }
    void GetCaption(int Index, QString &S) const override
    {
        if (valid(Index))
            S = items[std::size_t(Index)].caption;
    }
    void SetCaption(int Index, const QString &S) override
    {
        captionsSet.emplace_back(Index, S);
        if (valid(Index))
            items[std::size_t(Index)].caption = S;
    }
    std::uint8_t ViewMode() const override { return mode; }
    void GetItemSize(int Index, int &CellWidth, int &CellHeight, int &ImageWidth, int &ImageHeight) const override
    {
        if (!valid(Index))
            return;
        const Item &item = items[std::size_t(Index)];
        CellWidth = item.cellWidth;
        CellHeight = item.cellHeight;
        ImageWidth = item.imageWidth;
        ImageHeight = item.imageHeight;
    }
    void DrawItem(QPainter &Canvas, librarian::TEditPlacement &EditControl, int Index, int Left, int Top, bool IsEditing) override
    {
        drawn.push_back(Index);
        const Item &item = items[std::size_t(Index)];
        Canvas.fillRect(QRect(Left, Top, item.cellWidth, item.cellHeight), item.selected ? QColor(200, 210, 240) : BackColor);
        const QRect picture(Left + (item.cellWidth - item.imageWidth) / 2, Top + 3, item.imageWidth, item.imageHeight);
        Canvas.fillRect(picture, item.selected ? QColor(0, 0, 128) : QColor(128, 160, 224));
        const QRect caption(Left + 5, Top + item.cellHeight - 20, item.cellWidth - 10, 18);
        if (IsEditing) {
            EditControl.Place(caption);
            return;
        }
        Canvas.setPen(TextColor);
        Canvas.drawText(caption, Qt::AlignCenter, item.caption);
    }
    void ClearSelection() override
    {
        for (Item &item : items)
            item.selected = false;
    }

private:
    bool valid(int index) const { return index >= 0 && index < int(items.size()); }
};

} // namespace zelicon::test
