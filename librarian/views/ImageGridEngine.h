#pragma once
// ImageGridEngine: everything the icon grid decides, without widgets: layout of the cells in fixed columns
// or in rows of varying width, which items are drawn, hit testing, scrolling by code, key and wheel, the
// mouse state machine (selection clicks, rubber band, arming a drag-out), in-place rename and what a drag
// over the grid may do. The control (TQVImageListView2) feeds it sizes and input and carries out what it
// asks through ImageGridHost: repaints, the scroll bar, the rename box, focus, the drag and the events.
//
// The engine borrows its source and its host; both outlive it or are unset first. UI thread only.

#include "ImageList2.h"
#include "core/ui/GridRules.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <vector>

namespace zelicon::librarian {

// What the engine asks of the control it runs in, beyond what every grid engine asks.
class ImageGridHost : public GridHost {
public:
    virtual void invalidateAll() = 0;
    // The rename box: shown with `text`, all of it selected; hidden; whether it is shown; what it holds.
    virtual void showEditBox(const QString &text) = 0;
    virtual void hideEditBox() = 0;
    virtual bool isEditBoxVisible() const = 0;
    virtual QString editBoxText() const = 0;
    // Runs the drag-out of the selected items; returns when the drag has ended.
    virtual void startDrag() = 0;
    virtual void dropFiles(const QStringList &files) = 0;
};

// Which part of a cell a point lies in.
enum class HitPart : std::uint8_t { Picture = 0, Caption = 1, Elsewhere = 2 };

class ImageGridEngine : public GridEngineInputs<TQVImageList2> {
public:
    // How far the pointer must move from the press, in either direction, before a drag-out starts.
    static constexpr int kDragThreshold = 10;

    explicit ImageGridEngine(ImageGridHost &host);

    // Inputs, beyond those of every grid engine.
    void setOptions(TQVImageListView2Options options) { m_options = options; }
    TQVImageListView2Options options() const { return m_options; }

    // State.
    int topIndex() const { return m_topIndex; }
    int topRow() const { return m_topRow; }
    int maxTopRow() const { return m_maxTopRow; }
    int rowStartCount() const { return int(m_rowStarts.size()); }
    int currentSelected() const { return m_currentSelected; }
    int editIndex() const { return m_editIndex; }
    bool prepareDrag() const { return m_prepareDrag; }
    bool dragStarted() const { return m_dragStarted; }
    bool bandActive() const { return m_bandActive; }
    // The band, normalized, in client coordinates.
    QRect bandRect() const;
    int availWidth() const { return m_area.availWidth(); }

    // Layout, painting and positions.
    void calcLayout();
    // Brings the scroll bar up to date and repaints everything.
    void invalidate();
    // Lays out (when a source is set) and invalidates.
    void refresh();
    // Draws the items from TopIndex down to the bottom edge; only cells that meet `dirty` are drawn.
    void paint(QPainter &painter, TEditPlacement &placement, const QRect &dirty);
    bool getItemPos(int index, int &x, int &y) const;
    void invalidateItem(int index);
    int hitTest(QPoint point, HitPart *part) const;
    int rowsInView(int row) const;

    // Scrolling.
    void scroll(ScrollCode code, int position = 0);
    // 0: the first row; 1: the last rows, one row above where ScrollCode::Bottom goes.
    void scrollToEdge(std::uint8_t edge);
    // Page and arrow keys, Ctrl+Home and Ctrl+End; whether the key was one of them.
    bool keyDown(int key, bool ctrl);
    // A wheel turn in eighths of a degree; every 120 units scroll one row, smaller turns add up.
    void wheel(int angleDelta);

    // Mouse.
    void mousePress(bool leftButton, QPoint point);
    void mouseMove(QPoint point, bool leftButtonDown);
    void mouseRelease(QPoint point, ClickModifiers modifiers);

    // Selection.
    void selectInRect(const QRect &rect);
    void selectRange(int a, int b);
    void selectSingle(int index);
    void toggleSelected(int index);

    // In-place rename.
    void beginEdit(int index, bool repaint);
    void commitEdit();
    void editEnter() { commitEdit(); }
    void editEscape();
    bool isEditing() const { return m_host.isEditBoxVisible(); }

    // Drags over the grid. Entry looks only at the offered formats; the grid's own drag is refused.
    bool acceptsDragEnter(bool offersFileList, bool fromThisGrid) const;
    void dragOver(QPoint point);
    // Hands the local files among `urls`, in order, to the host when there are any.
    void drop(const QList<QUrl> &urls);

private:
    struct ItemSize {
        int cellWidth = 0;
        int cellHeight = 0;
        int imageWidth = 0;
        int imageHeight = 0;
    };
    // Walks the drawn items as painting lays them out.
    template <typename Visit> int walkDrawn(Visit &&visit) const;

    int itemCount() const;
    bool isFlow() const;
    ItemSize itemSize(int index) const;
    int gridColumns() const;
    int gridRows() const;
    int rowFirstIndex(int row) const;
    int rowEnd(int row) const;
    int rowHeight(int row) const;
    void calcGridLayout(int count);
    void calcFlowLayout(int count);
    int hitTestGrid(QPoint point, QPoint &corner) const;
    int hitTestFlow(QPoint point, QPoint &corner) const;
    void invalidateBand();
    void hideEditBox();

    ImageGridHost &m_host;
    TQVImageListView2Options m_options = kDefaultGridOptions;

    int m_topIndex = 0;
    int m_topRow = 0;
    int m_maxTopRow = 0;
    // First item of each row in flow layout.
    std::vector<int> m_rowStarts;
    int m_currentSelected = -1;
    int m_editIndex = -1;

    bool m_bandActive = false;
    QPoint m_bandAnchor;
    QPoint m_bandCorner;
    bool m_prepareDrag = false;
    bool m_dragStarted = false;
    QPoint m_dragStartPoint;
};

} // namespace zelicon::librarian
