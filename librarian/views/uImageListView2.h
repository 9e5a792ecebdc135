#pragma once
// TQVImageListView2: Librarian's icon grid. A grid widget (core/ui/GridWidget.h: the scroll bar at its
// right edge, keys and wheel) with a hidden, frameless rename box, over ImageGridEngine, which holds every decision (layout, hit test,
// scrolling, selection clicks, rubber band, rename, drops); the widget turns Qt's events into the engine's
// input and carries out what the engine asks.
//
// Qt's backing store is the off-screen bitmap: painting happens in paintEvent, without erasing, and a
// changed cell repaints only its rectangle. The source (TQVImageList2) is borrowed, never owned. The
// owner hears of the grid's events through its signals. Every Qt event handler catches what the slots
// connected to them or the source throw, and logs it. UI thread only.

#include "ImageGridEngine.h"
#include "ImageList2.h"
#include "uILV2DD.h"
#include "core/ui/GridWidget.h"

#include <functional>

class QLineEdit;

namespace zelicon::librarian {

// The grid widget over the image engine (one name, for the meta-object compiler).
using ImageGridWidget = GridWidget<ImageGridEngine, ImageGridHost>;

class TQVImageListView2 : public ImageGridWidget, private ImageGridHost {
    Q_OBJECT
public:
    explicit TQVImageListView2(QWidget *parent = nullptr);
    ~TQVImageListView2() override;

    TQVImageList2 *Source() const { return m_engine.source(); }
    // Setting the source refreshes the grid; from then on the grid refreshes itself when the source says it
    // changed.
    void SetSource(TQVImageList2 *source);
    int CurrentSelected() const { return m_engine.currentSelected(); }
    bool DisablePaint() const { return m_engine.disablePaint(); }
    void SetDisablePaint(bool disable) { m_engine.setDisablePaint(disable); }
    bool IsEditing() const { return m_engine.isEditing(); }
    TQVImageListView2Options Options() const { return m_engine.options(); }
    void SetOptions(TQVImageListView2Options options) { m_engine.setOptions(options); }
    // A left press armed a possible drag-out.
    bool PrepareDrag() const { return m_engine.prepareDrag(); }

    // Lays out again when a source is set and repaints; then refreshed.
    void Refresh();
    // 0: shows the first row; 1: the last rows.
    void ScrollToEdge(std::uint8_t Edge);
    // The item under a client point, -1 for none; Part 0 the picture, 1 the caption, 2 elsewhere in the cell
    // (not written for -1).
    int HitTest(int X, int Y, std::uint8_t &Part) const;
    bool GetItemPos(int Index, int &X, int &Y) const { return m_engine.getItemPos(Index, X, Y); }
    void InvalidateItem(int Index) { m_engine.invalidateItem(Index); }
    void BeginEdit(int Index, bool Repaint) { m_engine.beginEdit(Index, Repaint); }
    void CommitEdit() { m_engine.commitEdit(); }
    // Brings the scroll bar up to date and repaints the whole grid.
    void Invalidate() { m_engine.invalidate(); }
    // The release handling of any button; the main window makes a right press act as a left click with it.
    void MouseUp(Qt::KeyboardModifiers Shift, QPoint point);
    // Drags the selected items out; returns when the drag has ended.
    void StartDrag();

signals:
    // The selection or the current item may have changed: after a release over an item (a click, the end
    // of a rubber band), and as a drag with drag-select moves over an item.
    void selectedChange();
    void refreshed();
    // The local files of a drop that is not the grid's own drag, in the order they came.
    void filesDropped(const QStringList &files);
    // A drag-out's data asks for its files when a target first reads its list: name them (full paths, into
    // `files`), then write them now. The names are read back from `files` as the slots return, so connect
    // to these two directly (Qt::DirectConnection, or an automatic connection on this thread).
    void generateTempFiles(QStringList &files);
    void copyTempFiles(const QStringList &files);
    // Remove a drag-out's files: raised a grace period (kTemplateFilesGrace) after its data was freed, and
    // not at all once the grid is gone.
    void deleteTempFiles(const QStringList &files);
    // Raised before the grid's own handling; a double click before its second press is handled.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void dblClick();
    // The focus went from the grid to another widget (not to another window or a popup).
    void exited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ImageGridHost
    void invalidateAll() override { update(); }
    void invalidateRect(const QRect &rect) override { update(rect); }
    void setScrollBar(bool visible, int maximum, int position) override { showScrollBar(visible, maximum, position); }
    void showEditBox(const QString &text) override;
    void hideEditBox() override;
    bool isEditBoxVisible() const override { return m_editShown; }
    QString editBoxText() const override;
    void takeFocus() override { setFocus(Qt::MouseFocusReason); }
    void startDrag() override { StartDrag(); }
    void selectedChanged() override;
    void dropFiles(const QStringList &files) override;

    void runHandler(const char *handler, const std::function<void()> &work) override;
    void pressMouse(QMouseEvent *event);
    void placeEditBox(const QRect &rect);

    QLineEdit *m_renameEdit; // child, owned by this widget
    bool m_editShown = false;
    QMetaObject::Connection m_sourceChanged;
};

} // namespace zelicon::librarian
