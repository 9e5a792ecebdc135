// Netpick's image file list on the offscreen platform: 2,000 Adwaita PNGs (the 74 of 512 pixels, the
// rest of 48 to 96) loaded by the loader into a 1024 x 768 grid, timed to the first screen (35 cells added
// and painted) and to the end, with the resident memory afterwards; one animation tick of 100 GIF
// thumbnails of 96 pixels (3 to 10 frames made by ImageMagick) with the repaint of their cells; one
// DrawCell. The GIF benchmark is left out when convert is missing.

#include "bench/BenchSupport.h"
#include "netpick/views/ImageFileLoader.h"
#include "netpick/views/uImageListView.h"
#include "netpick/views/uImgFileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace zelicon::netpick {
namespace {

// Gathers 2,000 picture paths, largest size first, each paired with its base name for the loader.
// The limit passed to take is a running total, not a count per folder: 74 files of 512 pixels,
// then 626 of 96, 650 of 64 and 650 of 48. A folder that runs short is made up from the next ones,
// and a final total below 2,000 makes the caller skip.
std::vector<ImageFileLoader::PathAndName> adwaitaFiles()
{
    std::vector<ImageFileLoader::PathAndName> files;
    auto take = [&files](const char *size, std::size_t until) {
        QDirIterator it(QString("/usr/share/icons/Adwaita/") + size, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && files.size() < until) {
            const QString path = it.next();
            files.emplace_back(path.toStdString(), QFileInfo(path).completeBaseName().toStdString());
        }
    };
    take("512x512", 74);
    take("96x96", 700);
    take("64x64", 1350);
    take("48x48", 2000);
    return files;
}

void BM_LoaderTwoThousandAdwaitaPngs(benchmark::State &state)
{
    const auto files = adwaitaFiles();
    if (files.size() < 2000) {
        state.SkipWithError("adwaita-icon-theme is not installed");
        return;
    }
    // The two times are summed over the iterations and averaged by their counters; resident is
    // overwritten, so the last iteration's figure is reported.
    double firstScreen = 0, all = 0, resident = 0;
    for (auto _ : state) {
        TQVImageFileList list;
        TQVImageListView grid;
        // Seven whole columns beside the scroll bar, so the 35 items awaited below fill five rows.
        grid.resize(grid.findChild<QScrollBar *>()->sizeHint().width() + 7 * kImageCellWidth, 768);
        grid.SetSource(&list);
        grid.show();
        // Declared after the list it fills, so it is destroyed before it.
        ImageFileLoader loader(list);
        bool done = false, painted = false;
        QElapsedTimer clock;
        QObject::connect(&loader, &ImageFileLoader::finished, [&] { done = true; });
        QObject::connect(&loader, &ImageFileLoader::itemsAdded, [&] {
            // Only the first batch that brings the total to 35 or more paints here; its repaint
            // also counts towards the full time.
            if (!painted && list.GetCount() >= 35) {
                grid.RefreshView();
                grid.repaint();
                painted = true;
                firstScreen += double(clock.nsecsElapsed()) / 1e6;
            }
        });
        // The counters start here, without the building of the list and grid, which the
        // benchmark's own time per iteration includes.
        clock.start();
        loader.start(files);
        // Sleeps between events instead of spinning, until the finished handler sets done.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        all += double(clock.nsecsElapsed()) / 1e6;
        // Read while the list still holds its items, so their thumbnails count.
        resident = bench::residentMiB();
        benchmark::DoNotOptimize(list.Items.size());
    }
    state.counters["first_screen_ms"] = benchmark::Counter(firstScreen, benchmark::Counter::kAvgIterations);
    state.counters["all_ms"] = benchmark::Counter(all, benchmark::Counter::kAvgIterations);
    state.counters["resident_MiB"] = resident;
}
BENCHMARK(BM_LoaderTwoThousandAdwaitaPngs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AnimationTick100Gifs(benchmark::State &state)
{
    QTemporaryDir dir;
    TQVImageFileList list;
    for (int i = 0; i < 100; ++i) {
        const QString path = dir.filePath(QString("%1.gif").arg(i));
        // Only the first eight files are made, with 3 + i frames each; the others are copies. File
        // 13, for example, copies 5.gif and so has 8 frames.
        if (i < 8) {
            QStringList arguments {"-delay", "10", "-size", "96x96"};
            for (int f = 0; f < 3 + i; ++f)
                arguments << QString("xc:rgb(%1,%2,%3)").arg(30 * f).arg(255 - 20 * f).arg(17 * i);
            arguments << path;
            // Non-zero covers a program that can't be started as well as one that fails.
            if (QProcess::execute("convert", arguments) != 0) {
                state.SkipWithError("ImageMagick's convert is missing");
                return;
            }
        } else {
            QFile::copy(dir.filePath(QString("%1.gif").arg(i % 8)), path);
        }
        list.Add(path.toStdString(), std::to_string(i));
    }
    TQVImageListView grid;
    // Ten by ten cells, so all 100 thumbnails are in view and none escapes the repaint.
    grid.resize(grid.findChild<QScrollBar *>()->sizeHint().width() + 10 * kImageCellWidth, 10 * kImageCellHeight);
    grid.SetSource(&list);
    grid.show();
    // Gets the showing and first paint over before timing starts.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        grid.AnimateTimer();
        // Delivers the paint events pending after the tick, so they fall inside the measured time.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_AnimationTick100Gifs)->Unit(benchmark::kMillisecond);

void BM_DrawCell(benchmark::State &state)
{
    TQVImageFileList list;
    // The item is filled in by hand, so no file is read or decoded.
    auto item = std::make_unique<TQVImageFileItem>();
    item->Path = "/a/picture.png";
    item->Name = "a picture of the page.png";
    item->Ext = "png";
    item->Width = 256;
    item->Height = 192;
    item->BitCount = 32;
    item->FileSize = 12345;
    QImage picture(128, 96, QImage::Format_ARGB32_Premultiplied);  // as items keep their frames
    // fill writes the raw pixel value, so the colour must already be premultiplied: at alpha 180,
    // (20, 120, 200) becomes (14, 85, 141).
    picture.fill(qPremultiply(qRgba(20, 120, 200, 180)));
    item->Thumbnail.push_back(picture);
    list.Append(std::move(item));
    QImage canvas(kImageCellWidth, kImageCellHeight, QImage::Format_RGB32);
    // One painter serves every iteration, which keeps its setup out of the figure.
    QPainter painter(&canvas);
    for (auto _ : state)
        list.DrawCell(painter, 0, 0, QRect(0, 0, kImageCellWidth, kImageCellHeight));
}
BENCHMARK(BM_DrawCell)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zelicon::netpick
