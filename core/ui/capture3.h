#pragma once
// TForm3: the overlay on which the user points at a window or a control. The windows of the screen are
// listed once, when the overlay is made (collectWindowRecords over a 5-pixel grid), so moving the mouse
// only searches that list; the record under the mouse is highlighted with a dotted frame. The first
// highlight waits for Timer1's next tick. Releasing any button closes with OK; the capture then takes the
// window under the pointer afresh.

#include "core/ui/CaptureOverlay.h"

#include <QTimer>

#include <vector>

namespace zelicon {

class TForm3 final : public TCaptureOverlay {
    Q_OBJECT
public:
    // `locator` answers which window is at a point; it is only used while the overlay is made.
    explicit TForm3(const TWindowLocator &locator, QWidget *parent = nullptr);

    const std::vector<TWindowRecord> &records() const { return m_records; }
    // The highlighted record's index, -1 while none is.
    int currentRecord() const { return m_current; }
    bool isTimerActive() const { return Timer1.isActive(); }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintChoice(QPainter &painter) override;

private:
    void Timer1Timer();
    void makeCurrent(int record);

    std::vector<TWindowRecord> m_records;
    int m_current = -1;
    QTimer Timer1;
};

} // namespace zelicon
