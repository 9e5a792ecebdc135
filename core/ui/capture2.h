#pragma once
// TForm2: the overlay on which the user drags the rectangle to capture with the left button. Releasing
// any button closes it with OK, also without a drag; whether the rectangle can be used is the capture's
// decision (isUsableSelection).

#include "core/ui/CaptureOverlay.h"

namespace zelicon {

class TForm2 final : public TCaptureOverlay {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // The dragged rectangle in screen coordinates, as dragged: reversed after a drag up or to the left.
    TScreenRect selection() const { return m_selection; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintChoice(QPainter &painter) override;

private:
    bool m_selecting = false;
    TScreenRect m_selection;
};

} // namespace zelicon
