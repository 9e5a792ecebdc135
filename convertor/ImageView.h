#pragma once
// ImageView: Convertor's image area (imageMain), a scroll area over one page shown at a display size. All
// it decides lives in ImageViewEngine; the widget turns Qt's events into the engine's input, keeps the
// scroll bars to the display size and repaints what the engine asks. Painting happens in paintEvent
// without erasing: only the invalidated rectangles are drawn, so a moving frame repaints just its old and
// new strips.
//
// The owner hears of the mouse, of scrolling and of status changes through the view's signals. UI thread
// only.

#include "convertor/ImageViewEngine.h"

#include <QAbstractScrollArea>

namespace zelicon::convertor {

class ImageView : public QAbstractScrollArea, private ImageViewHost {
    Q_OBJECT
public:
    // The grey behind and around the picture.
    static constexpr QRgb kBackground = 0xFF808080;

    explicit ImageView(QWidget *parent = nullptr);

    ImageViewEngine &engine() { return m_engine; }
    const ImageViewEngine &engine() const { return m_engine; }

signals:
    // Client coordinates, as the engine takes them.
    void mouseDown(QPoint at);
    void mouseMove(QPoint at);
    void mouseUp(QPoint at);
    // A scroll bar's value changed (by the user, the keys or the code).
    void scrolled();
    // What the status panels show changed.
    void statusChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void invalidateAll() override;
    void invalidateRect(const QRect &client) override;
    void displaySizeChanged() override;
    void statusChanged() override;
    void updateScrollBars();

    ImageViewEngine m_engine;
};

} // namespace zelicon::convertor
