#pragma once
// TQVImageList: what the thumbnail grid knows of its items. The grid asks the source for the count, the
// cell size, the selection and the animation frames, and the source paints every cell. The base versions
// do nothing and answer 0 or false. Selection lives here, not in the grid. UI thread only.

#include <QPainter>
#include <QRect>

namespace zelicon::netpick {

class TQVImageList {
public:
    virtual ~TQVImageList() = default;

    // Items with content; indexes run from 0 to GetCount() - 1.
    virtual int GetCount() { return 0; }
    // Whether item Index has animation frames.
    virtual bool GetAnimated(int) { return false; }
    // The item's current frame.
    virtual int GetFrame(int) { return 0; }
    // Every cell's size in pixels.
    virtual int GetCellWidth() { return 0; }
    virtual int GetCellHeight() { return 0; }
    virtual bool GetSelected(int) { return false; }
    virtual void SetSelected(int, bool) {}
    // Paints item Index, showing frame Frame, into Rect.
    virtual void DrawCell(QPainter &, int, int, const QRect &) {}
    // Advances the item's frame.
    virtual void NextFrame(int) {}
    virtual void SelectAll() {}
    virtual void ClearSelection() {}
};

} // namespace zelicon::netpick
