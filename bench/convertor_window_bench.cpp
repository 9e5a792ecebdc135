// Convertor's main window, offscreen: saving an .ico from a 4096 x 4096 working image at 8 bits, loading a
// 4096 x 4096 PNG through the window beside the loader alone, and adding an icon to a library of 10,000
// icons. Messages are answered by a silent dialog hook.

#include "bench/BenchIcons.h"
#include "bench/BenchSupport.h"
#include "convertor/fGraph.h"

#include "base/TempFolder.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"
#include "core/ui/DialogHook.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace zelicon::convertor {
namespace {

constexpr int kSide = 4096;

// The window reads and writes the configuration: it lives in the process's temporary folder, named before
// the configuration is first made.
bool setDataFolder()
{
    // A folder already named in the environment is kept.
    if (std::getenv("ZELICON_HOME") == nullptr)
        setenv("ZELICON_HOME", TempFolder::path().c_str(), 1);
    return true;
}

// Each pixel encodes its place: red and green hold the low bytes of x and y, blue their upper four
// bits. At (300, 4095) that is 44, 255 and 1 | 15 << 4 = 241. Four bits suffice up to a side of
// 4096; beyond it the two halves of blue would overlap.
QImage positionImage()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4));
    }
    return image;
}

const std::string &pngFile()
{
    static const std::string path = [] {
        const std::string file = TempFolder::newFileName("convertor", ".png");
        positionImage().save(QString::fromStdString(file), "PNG");
        return file;
    }();
    return path;
}

// The order of the members matters: the data folder is named and the dialog hook is in place
// before the window is constructed, and as members go in reverse, the hook outlasts the window.
// setDataFolder returns a value only so that it can run as an initializer.
struct Window {
    bool dataFolderSet = setDataFolder();
    bench::SilentDialogs dialogs;
    ScopedDialogHook hook {dialogs};
    TfrmGraph window {QStringList()};
};

void BM_SaveFromA4096WorkingImageAt8Bits(benchmark::State &state)
{
    Window w;
    const TBitmap page = TBitmap::fromImage(positionImage(), PixelFormat::Bits24);
    w.window.LoadImage({}, &page);
    w.window.view->SetBitCountIndex(2);
    const std::string file = TempFolder::newFileName("convertor", ".ico");
    for (auto _ : state)
        w.window.SaveIconFile(file);
}
BENCHMARK(BM_SaveFromA4096WorkingImageAt8Bits)->Unit(benchmark::kMillisecond);

void BM_LoadFromFileAlone(benchmark::State &state)
{
    // Asking for the path here keeps the making of the PNG out of the timed loop, also when this
    // benchmark runs first.
    const std::string &file = pngFile();
    for (auto _ : state) {
        // A new bitmap each time, so its construction and destruction are part of the measured
        // cost.
        TISeeBitmap bitmap;
        bitmap.LoadFromFile(file);
        benchmark::DoNotOptimize(bitmap.width());
    }
}
BENCHMARK(BM_LoadFromFileAlone)->Unit(benchmark::kMillisecond);

// Reads the same PNG as BM_LoadFromFileAlone, so the difference between the two is what the window
// adds to the loader.
void BM_LoadImageThroughTheWindow(benchmark::State &state)
{
    Window w;
    const std::string &file = pngFile();
    for (auto _ : state)
        w.window.LoadImage(file);
}
BENCHMARK(BM_LoadImageThroughTheWindow)->Unit(benchmark::kMillisecond);


void BM_AddToALibraryOf10000Icons(benchmark::State &state)
{
    const std::string original = TempFolder::newFileName("convertor", ".icl");
    {
        // The block ends the list's life before the window is made, so its 10,000 icons are not
        // held during the measurement.
        TQVIconList list;
        for (int i = 0; i < 10000; ++i) {
            auto icon = std::make_unique<TQVIcon>();
            // Pixels are the low byte of position plus seed, so icon 256 has the same image as
            // icon 0; the names remain distinct.
            icon->AddImage(bench::seededIconBlock(i));
            icon->SetName("Icon number " + std::to_string(i));
            list.Add(std::move(icon));
        }
        if (!TQVIcl().SaveToFile(original, list)) {
            state.SkipWithError("the library could not be written");
            return;
        }
    }
    Window w;
    const TBitmap page = TBitmap::fromImage(positionImage().copy(0, 0, 256, 256), PixelFormat::Bits24);
    w.window.LoadImage({}, &page);
    const std::string library = TempFolder::newFileName("convertor", ".icl");
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the library before each addition, untimed; otherwise every iteration would
        // start from the result of the one before instead of from 10,000 icons.
        std::filesystem::copy_file(original, library, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        w.window.AddIconToLibrary(QString::fromStdString(library));
    }
}
BENCHMARK(BM_AddToALibraryOf10000Icons)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::convertor
