// The icon grid at 1024 x 768 on the offscreen platform, over a source that fills each cell and draws its
// caption: laying out a flow of 10,000 items, painting a full screen, a one-row scroll with its repaint, and
// a thumb drag from top to bottom in 100 steps, each with its repaint.

#include "bench/BenchSupport.h"
#include "librarian/views/uImageListView2.h"
#include "tests/librarian/views/FakeImageList.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace zelicon::librarian {
namespace {

using test::FakeImageList;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kItems = 10000;

class NoHost final : public ImageGridHost {
    void invalidateAll() override {}
    void invalidateRect(const QRect &) override {}
    void setScrollBar(bool, int, int) override {}
    void showEditBox(const QString &) override {}
    void hideEditBox() override {}
    bool isEditBoxVisible() const override { return false; }
    QString editBoxText() const override { return {}; }
    void takeFocus() override {}
    void startDrag() override {}
    void selectedChanged() override {}
    void dropFiles(const QStringList &) override {}
};

// Cells of 72 to 172 pixels wide and 64 to 96 high, as raw-mode icons with several images are.
void fillMixed(FakeImageList &source, int count)
{
    source.items = FakeImageList::uniform(count);
    for (int i = 0; i < count; ++i) {
        source.items[std::size_t(i)].cellWidth = 72 + (i * 37) % 101;
        source.items[std::size_t(i)].cellHeight = 64 + (i % 3) * 16;
    }
}

void BM_FlowLayout10000(benchmark::State &state)
{
    FakeImageList source;
    fillMixed(source, kItems);
    source.mode = 2;
    NoHost host;
    ImageGridEngine engine(host);
    engine.setSource(&source);
    engine.setSize(kWidth, kHeight, 16);
    for (auto _ : state) {
        engine.calcLayout();
        benchmark::DoNotOptimize(engine.maxTopRow());
    }
}
BENCHMARK(BM_FlowLayout10000)->Unit(benchmark::kMicrosecond);

struct ShownGrid {
    FakeImageList source;
    TQVImageListView2 grid;
    ShownGrid()
    {
        source.items = FakeImageList::uniform(kItems);
        grid.resize(kWidth, kHeight);
        grid.SetSource(&source);
        grid.show();
        QCoreApplication::processEvents();
    }
};

void BM_PaintFullScreen(benchmark::State &state)
{
    ShownGrid shown;
    for (auto _ : state)
        shown.grid.repaint();
}
BENCHMARK(BM_PaintFullScreen)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRowAndRepaint(benchmark::State &state)
{
    ShownGrid shown;
    bench::scrollOneRowAndRepaint(state, shown.grid);
}
BENCHMARK(BM_ScrollOneRowAndRepaint)->Unit(benchmark::kMillisecond);

// One iteration is one step of the drag; the drag runs top to bottom in 100 steps and starts again.
void BM_ThumbDragStepAndRepaint(benchmark::State &state)
{
    ShownGrid shown;
    QScrollBar *bar = shown.grid.findChild<QScrollBar *>();
    const int maximum = bar->maximum();
    int step = 0;
    for (auto _ : state) {
        step = step % 100 + 1;
        bar->setSliderPosition(maximum * step / 100);
        shown.grid.repaint();
    }
}
BENCHMARK(BM_ThumbDragStepAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::librarian
