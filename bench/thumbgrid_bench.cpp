// Netpick's thumbnail grid on the offscreen platform: 10 x 10 cells of 138 x 141 over a source that draws a
// 128 x 96 picture and two lines of text per cell, as the collected images are shown. A full repaint, a
// one-row scroll with its repaint, and one animation tick of 100 animated cells with the repaint of their
// cells (its CPU time is what the timer costs at each interval).

#include "bench/BenchSupport.h"
#include "netpick/views/uImageListView.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <vector>

namespace zelicon::netpick {
namespace {

constexpr int kCellWidth = 138;
constexpr int kCellHeight = 141;
constexpr int kSide = 10;
constexpr int kItems = 1000;

class PictureList final : public TQVImageList {
public:
    explicit PictureList(bool animated) : m_animated(animated), m_frames(kItems, 0), m_picture(128, 96, QImage::Format_RGB32)
    {
        for (int y = 0; y < m_picture.height(); ++y) {
            for (int x = 0; x < m_picture.width(); ++x)
                m_picture.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
        }
    }
    int GetCount() override { return kItems; }
    bool GetAnimated(int) override { return m_animated; }
    int GetFrame(int index) override { return m_frames[std::size_t(index)]; }
    int GetCellWidth() override { return kCellWidth; }
    int GetCellHeight() override { return kCellHeight; }
    void NextFrame(int index) override { m_frames[std::size_t(index)] = (m_frames[std::size_t(index)] + 1) % 8; }
    void DrawCell(QPainter &painter, int index, int frame, const QRect &rect) override
    {
        painter.fillRect(rect.adjusted(1, 1, -1, -1), QColor(236, 240, 248));
        painter.drawImage(rect.left() + 5, rect.top() + 4, m_picture, 0, 0, -1, -1);
        painter.setPen(Qt::black);
        painter.drawText(QRect(rect.left(), rect.top() + 102, rect.width(), 16), Qt::AlignCenter,
                         QString("image%1.gif").arg(index));
        painter.drawText(QRect(rect.left(), rect.top() + 120, rect.width(), 16), Qt::AlignCenter,
                         QString("128 x 96, frame %1").arg(frame));
    }

private:
    bool m_animated;
    std::vector<int> m_frames;
    QImage m_picture;
};

struct ShownGrid {
    PictureList source;
    TQVImageListView grid;
    explicit ShownGrid(bool animated = false) : source(animated)
    {
        const int extent = grid.findChild<QScrollBar *>()->sizeHint().width();
        grid.resize(extent + kSide * kCellWidth, kSide * kCellHeight);
        grid.SetSource(&source);
        grid.show();
        QCoreApplication::processEvents();
    }
};

void BM_FullRepaint(benchmark::State &state)
{
    ShownGrid shown;
    for (auto _ : state)
        shown.grid.repaint();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRowAndRepaint(benchmark::State &state)
{
    ShownGrid shown;
    bench::scrollOneRowAndRepaint(state, shown.grid);
}
BENCHMARK(BM_ScrollOneRowAndRepaint)->Unit(benchmark::kMillisecond);

// The tick marks the 100 cells; the pending repaint of them is flushed as the event loop would.
void BM_AnimationTick100Cells(benchmark::State &state)
{
    ShownGrid shown(true);
    for (auto _ : state) {
        shown.grid.AnimateTimer();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_AnimationTick100Cells)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::netpick
