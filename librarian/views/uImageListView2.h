#pragma once
// TQVImageListView2: Librarian's icon grid. A grid widget (core/ui/GridWidget.h: the scroll bar at its
// right edge, keys and wheel) with a hidden, frameless rename box, over ImageGridEngine, which holds every decision (layout, hit test,
// scrolling, selection clicks, rubber band, rename, drops); the widget turns Qt's events into the engine's
// input and carries out what the engine asks.
//
// Qt's backing store is the off-screen bitmap: painting happens in paintEvent, without erasing, and a
// changed cell repaints only its rectangle. The source (TQVImageList2) is borrowed, never owned. The
// events are plain callables the owner sets; an unset event is skipped. Every Qt event handler catches
// what the events or the source throw. UI thread only.

#include "ImageGridEngine.h"
#include "ImageList2.h"
#include "uILV2DD.h"
#include "core/ui/GridWidget.h"

#include <functional>

class QLineEdit;

namespace zelicon::librarian {

class TQVImageListView2;

using TQVImageListView2_SelectedChangeEvent = std::function<void(TQVImageListView2 *Sender)>;
using TQVImageListView2_RefreshEvent = std::function<void(TQVImageListView2 *Sender)>;
using TQVImageListView2_DropFilesEvent = std::function<void(TQVImageListView2 *Sender, const QStringList &Files)>;
using TQVImageListView2_MouseEvent = std::function<void(TQVImageListView2 *Sender, Qt::MouseButton Button,
                                                        Qt::KeyboardModifiers Shift, int X, int Y)>;
using TQVImageListView2_MouseMoveEvent =
    std::function<void(TQVImageListView2 *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TQVImageListView2_NotifyEvent = std::function<void(TQVImageListView2 *Sender)>;

class TQVImageListView2 : public GridWidget<ImageGridEngine, ImageGridHost>, private ImageGridHost {
public:
    explicit TQVImageListView2(QWidget *parent = nullptr);
    ~TQVImageListView2() override;

    TQVImageList2 *Source() const { return m_engine.source(); }
    // Setting the source refreshes the grid.
    void SetSource(TQVImageList2 *source);
    int CurrentSelected() const { return m_engine.currentSelected(); }
    bool DisablePaint() const { return m_engine.disablePaint(); }
    void SetDisablePaint(bool disable) { m_engine.setDisablePaint(disable); }
    bool IsEditing() const { return m_engine.isEditing(); }
    TQVImageListView2Options Options() const { return m_engine.options(); }
    void SetOptions(TQVImageListView2Options options) { m_engine.setOptions(options); }
    // A left press armed a possible drag-out.
    bool PrepareDrag() const { return m_engine.prepareDrag(); }

    TQVImageListView2_SelectedChangeEvent OnSelectedChange;
    TQVImageListView2_RefreshEvent OnRefresh;
    TQVImageListView2_DropFilesEvent OnDropFiles;
    // Handed, as they are when a drag-out starts, to its data: name the files, write them, remove them.
    TDataObject_GenerateTemplateFileNames OnDataObjectGenerateTempFiles;
    TDataObject_CopyTemplateFiles OnDataObjectCopyTempFiles;
    TDataObject_DeleteTemplateFiles OnDataObjectDeleteTempFiles;
    // Raised before the grid's own handling; a double click before its second press is handled.
    TQVImageListView2_MouseEvent OnMouseDown;
    TQVImageListView2_MouseMoveEvent OnMouseMove;
    TQVImageListView2_MouseEvent OnMouseUp;
    TQVImageListView2_NotifyEvent OnDblClick;
    TQVImageListView2_NotifyEvent OnExit;

    // Lays out again when a source is set and repaints; then OnRefresh.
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
};

} // namespace zelicon::librarian
