// Convertor's image view on a 4096 x 4096 page, offscreen: a zoom step with a full 1024 x 768 repaint at
// zooms from 25 % to 1600 %, one move of the fixed marquee with its repaint, the preview rebuilt at 128 x 128
// for each pixel format, and the working image taken from the page.

#include "convertor/GraphView.h"

#include <QApplication>
#include <QPainter>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace zelicon::convertor {
namespace {

constexpr int kPageSide = 4096;
constexpr QSize kViewport(1024, 768);

const TBitmap &page()
{
    static const TBitmap bitmap = [] {
        QImage image(kPageSide, kPageSide, QImage::Format_RGB32);
        for (int y = 0; y < kPageSide; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < kPageSide; ++x)
                line[x] = qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
        }
        return TBitmap::fromImage(image, PixelFormat::Bits24);
    }();
    return bitmap;
}

// An image view whose viewport is 1024 x 768, shown, over the page.
struct ShownView {
    ImageView view;
    ShownView()
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(kViewport);
        view.engine().showPage(page());
        view.show();
        QApplication::processEvents();
    }
};

// Zoom steps from 100 %: -6 is 26 %, 6 is 381 %, 12 is 1455 %. Each iteration is one step, in and out by
// turns, with the repaint of the whole viewport.
void BM_ZoomStepAndPaint(benchmark::State &state)
{
    ShownView shown;
    const int steps = int(state.range(0));
    for (int i = 0; i < std::abs(steps); ++i)
        shown.view.engine().zoom(steps > 0);
    bool in = steps <= 0;
    for (auto _ : state) {
        shown.view.engine().zoom(in);
        shown.view.viewport()->repaint();
        in = !in;
    }
    state.counters["display width"] = shown.view.engine().displaySize().width();
}
BENCHMARK(BM_ZoomStepAndPaint)->Arg(-6)->Arg(0)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

// Collects what the engine asks to repaint.
struct DirtyHost final : ImageViewHost {
    std::vector<QRect> dirty;
    void invalidateAll() override { dirty.emplace_back(QPoint(0, 0), kViewport); }
    void invalidateRect(const QRect &client) override { dirty.push_back(client); }
    void displaySizeChanged() override {}
    void statusChanged() override {}
};

// One pointer move of the 128 x 128 fixed marquee and the painting of what it invalidated (the old and the
// new frame) onto a 1024 x 768 screen.
void BM_FixedMarqueeMove(benchmark::State &state)
{
    DirtyHost host;
    ImageViewEngine engine(host);
    engine.showPage(page());
    engine.setFixedSize({128, 128});
    engine.selectTool(kToolMarqueeFixed);
    engine.mouseMove({300, 300});
    QImage screen(kViewport, QImage::Format_RGB32);
    QPainter painter(&screen);
    std::size_t painted = 0;
    int x = 300;
    for (auto _ : state) {
        x = x >= 900 ? 300 : x + 7;
        host.dirty.clear();
        engine.mouseMove({x, 400});
        for (const QRect &rect : host.dirty) {
            engine.paint(painter, rect.intersected(screen.rect()));
            painted += std::size_t(rect.width()) * std::size_t(rect.height());
        }
    }
    state.counters["pixels painted per move"] = double(painted) / double(state.iterations());
}
BENCHMARK(BM_FixedMarqueeMove)->Unit(benchmark::kMicrosecond);

// The preview rebuilt from a 4096 x 4096 working image at 128 x 128, per pixel format entry.
void BM_PreviewRedraw(benchmark::State &state)
{
    WorkingImage image;
    GraphView view(image);
    view.rbtn128->click();
    view.SetBitCountIndex(int(state.range(0)));
    image.takeSelection(page());
    for (auto _ : state)
        view.rgroupBitCountClick();
}
BENCHMARK(BM_PreviewRedraw)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_InitWorkingImage(benchmark::State &state)
{
    WorkingImage image;
    GraphView view(image);
    view.ShowPage(page());
    for (auto _ : state)
        view.InitWorkingImage();
}
BENCHMARK(BM_InitWorkingImage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::convertor
