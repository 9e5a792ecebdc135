#pragma once
// TCaptureOverlay: what the three selection overlays of the screen capture share. An overlay is a
// borderless, stay-on-top window over the whole desktop that shows a picture of the screen taken when it
// was made, so the screen looks frozen while the user drags, points or places a frame on it; its window
// coordinates are screen coordinates. It is run modally by the capture and closes with OK when the user
// has chosen; Escape (or any other close) rejects it, and the capture is then cancelled. It never ends the
// application, also when it is the program's only window.
//
// Made, run and freed by the capture on the user-interface thread.

#include "core/formats/CaptureRules.h"

#include <QDialog>
#include <QImage>

namespace zelicon {

class TCaptureOverlay : public QDialog {
    Q_OBJECT
public:
    explicit TCaptureOverlay(QWidget *parent = nullptr);

    // Whether the overlay has painted itself once (it then shows the frozen screen).
    bool hasPainted() const { return m_painted; }
    const QImage &snapshot() const { return m_snapshot; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Draws what the user is choosing over the frozen screen.
    virtual void paintChoice(QPainter &painter) = 0;

    // The position of a mouse event on the screen.
    static QPoint screenPosition(const QMouseEvent *event);
    // The window area a rectangle on the screen occupies.
    QRect toWidget(const TScreenRect &rect) const;
    // Repaints what a changed rectangle covered before and covers now.
    void repaintRects(const TScreenRect &before, const TScreenRect &after);
    // A dotted rectangle drawn by inverting the screen under it, as the system draws focus rectangles.
    static void drawInvertedFrame(QPainter &painter, const QRect &rect, int penWidth);

private:
    QImage m_snapshot;
    bool m_painted = false;
};

} // namespace zelicon
