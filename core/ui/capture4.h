#pragma once
// TForm4: the overlay on which the user places a frame of icon size; the pointer holds its top-left
// corner. Moves count only once the overlay has painted itself (until then the user cannot see the frozen
// screen). Releasing any button closes with OK; a frame never placed is left empty.

#include "core/ui/CaptureOverlay.h"

namespace zelicon {

class TForm4 final : public TCaptureOverlay {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // The frame size, set before the overlay is shown; 32 x 32 unless set.
    void SetFrameSize(int width, int height);
    // The placed frame in screen coordinates; empty while none was placed.
    TScreenRect frameRect() const { return m_frame; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintChoice(QPainter &painter) override;

private:
    int m_frameWidth = 32;
    int m_frameHeight = 32;
    bool m_frameShown = false;
    TScreenRect m_frame;
};

} // namespace zelicon
