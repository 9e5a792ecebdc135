#pragma once
// TQVImageListView: Netpick's thumbnail grid. A grid widget (core/ui/GridWidget.h: the scroll bar at its
// right edge, keys and wheel) over ThumbGridEngine, which holds every decision (layout, scrolling, keys, wheel, hit test, selection, which
// cells an animation tick repaints); the widget turns Qt's events into the engine's input and carries out
// what the engine asks. TQVImageList, its data source, comes with this unit (ImageList.h).
//
// Qt's backing store is the off-screen bitmap: painting happens in paintEvent, without erasing, and a
// changed cell repaints only its rectangle. The source is borrowed: its owner clears Source before freeing
// it. The events name the owner given to the constructor as their sender. UI thread only.

#include "ImageList.h"
#include "ThumbGridEngine.h"
#include "core/ui/GridWidget.h"

#include <QColor>

class QTimer;

namespace zelicon::netpick {

// The grid widget over the thumbnail engine (one name, for the meta-object compiler).
using ThumbGridWidget = GridWidget<ThumbGridEngine, ThumbGridHost>;

class TQVImageListView : public ThumbGridWidget, private ThumbGridHost {
    Q_OBJECT
public:
    static constexpr int kDefaultAnimateIntervalMs = 300;

    // `Owner` is the parent and the events' sender.
    explicit TQVImageListView(QWidget *Owner = nullptr);
    ~TQVImageListView() override;

    TQVImageList *Source() const { return m_engine.source(); }
    // Stops the timer, takes the source and its cell size, restarts the timer when animating, refreshes.
    void SetSource(TQVImageList *Value);
    QColor BackColor() const { return m_engine.backColor(); }
    void SetBackColor(const QColor &Value);
    int CurrentSelected() const { return m_engine.currentSelected(); }
    // Set by an owner that starts a drag, so the release that ends it changes no selection.
    bool IsDragging() const { return m_engine.isDragging(); }
    void SetIsDragging(bool Value) { m_engine.setDragging(Value); }
    // While set, painting leaves the last picture on screen.
    bool DisablePaint() const { return m_engine.disablePaint(); }
    void SetDisablePaint(bool Value) { m_engine.setDisablePaint(Value); }
    bool IsAnimate() const { return m_isAnimate; }
    void SetIsAnimate(bool Value);
    int AnimateInterval() const { return m_animateIntervalMs; }
    void SetAnimateInterval(int Value);

    // Takes the cell size from the source again and raises OnRefresh; the owner calls it after changing
    // the source's content or selection.
    void RefreshView();
    void SetCellSize(int Width, int Height) { m_engine.setCellSize(Width, Height); }
    // 0: the first page; 1: the last page.
    void ScrollToEdge(std::uint8_t Edge) { m_engine.scrollToEdge(Edge); }
    // Repaints item Index's cell when it is in view.
    void InvalidateCell(int Index) { m_engine.invalidateCell(Index); }
    void ToggleSelection(int Index) { m_engine.toggleSelection(Index); }
    void SelectRange(int Anchor, int Index) { m_engine.selectRange(Anchor, Index); }
    void SelectSingle(int Index) { m_engine.selectSingle(Index); }
    // Holds the first row within the rows there are, brings the scroll bar up to date and repaints.
    void Invalidate() { m_engine.invalidate(); }
    // The animation timer's tick.
    void AnimateTimer();

signals:
    void OnSelectedChange(QWidget *Sender);
    void OnRefresh(QWidget *Sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // ThumbGridHost
    void invalidateRect(const QRect &rect) override { update(rect); }
    void setScrollBar(bool visible, int maximum, int position) override { showScrollBar(visible, maximum, position); }
    void takeFocus() override { setFocus(Qt::MouseFocusReason); }
    void selectedChanged() override { emit OnSelectedChange(m_owner); }

    // The release of the scroll bar's thumb, as a scroll code.
    void thumbReleased();
    void takeCellSizeFromSource();
    void startTimerWhenAnimating();

    QWidget *m_owner;
    QTimer *m_timer;         // child, owned by this widget
    bool m_isAnimate = false;
    int m_animateIntervalMs = kDefaultAnimateIntervalMs;
};

} // namespace zelicon::netpick
