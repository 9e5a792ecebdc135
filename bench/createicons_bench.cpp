// Netpick's Create icons dialog on the offscreen platform: making the icons of 200 shown images (the 74
// Adwaita PNGs of 512 pixels and 126 ImageMagick plasma JPEGs of 1600 x 1200 with fixed seeds) on the
// dialog's worker pool, the PNGs' icons made from their files or from the pictures kept when they were
// listed, and adding the icons of 100 shown Adwaita PNGs of 48 pixels to a library of 10,000
// icons through the dialog (making them, reading the library and writing it back). The JPEGs take a few
// minutes of convert the first time and are kept in the build folder; without convert or the icon theme
// the benchmarks report themselves skipped.

#include "bench/BenchIcons.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"
#include "bench/BenchSupport.h"
#include "core/ui/DialogHook.h"
#include "netpick/harvest/IconMaker.h"
#include "netpick/fImpWebPage.h"
#include "netpick/views/uImgFileList.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;

constexpr int kPlasmaJpegs = 126;

std::vector<ImageToMake> adwaita(const char *size, std::size_t count)
{
    std::vector<ImageToMake> images;
    QDirIterator it(QString("/usr/share/icons/Adwaita/") + size, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext() && images.size() < count) {
        const QString path = it.next();
        images.push_back({path.toStdString(), QFileInfo(path).completeBaseName().toStdString(), {}});
    }
    return images;
}

// The plasma JPEGs, made once into the build folder; empty when convert fails.
std::vector<ImageToMake> plasmaJpegs()
{
    const fs::path folder = fs::path(ZELICON_BENCH_DIR) / "createicons_bench.data";
    fs::create_directories(folder);
    std::vector<ImageToMake> images;
    std::vector<std::unique_ptr<QProcess>> running;
    const auto waitAll = [&running] {
        bool ok = true;
        for (const auto &process : running)
            ok = process->waitForFinished(120000) && process->exitCode() == 0 && ok;
        running.clear();
        return ok;
    };
    for (int i = 0; i < kPlasmaJpegs; ++i) {
        const fs::path file = folder / ("plasma" + std::to_string(i) + ".jpg");
        images.push_back({file.string(), file.stem().string(), {}});
        if (fs::exists(file))
            continue;
        auto process = std::make_unique<QProcess>();
        process->start("convert", {"-seed", QString::number(i + 1), "-size", "1600x1200", "plasma:",
                                   QString::fromStdString(file.string() + ".part.jpg")});
        running.push_back(std::move(process));
        if (running.size() == 3 && !waitAll())
            return {};
    }
    if (!waitAll())
        return {};
    for (const ImageToMake &image : images) {
        const fs::path part = image.path + ".part.jpg";
        if (fs::exists(part))
            fs::rename(part, image.path);
    }
    return images;
}

void runUntil(const bool &done)
{
    QEventLoop loop;
    while (!done)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// One run of the maker to its end; how many icons it made.
int makeIcons(IconMaker &maker, const std::vector<ImageToMake> &images)
{
    bool done = false;
    const QMetaObject::Connection connection = QObject::connect(&maker, &IconMaker::finished, [&] { done = true; });
    maker.start(images);
    runUntil(done);
    QObject::disconnect(connection);
    return maker.takeIcons()->Count();
}

void BM_MakeIconsOf200ShownImages(benchmark::State &state)
{
    std::vector<ImageToMake> images = adwaita("512x512", 74);
    if (images.size() < 74) {
        state.SkipWithError("adwaita-icon-theme is not installed");
        return;
    }
    const std::vector<ImageToMake> jpegs = plasmaJpegs();
    if (jpegs.empty()) {
        state.SkipWithError("ImageMagick's convert could not make the JPEGs");
        return;
    }
    images.insert(images.end(), jpegs.begin(), jpegs.end());
    IconMaker maker;
    int made = 0;
    for (auto _ : state)
        made = makeIcons(maker, images);
    state.counters["icons"] = made;
    state.SetItemsProcessed(state.iterations() * std::int64_t(images.size()));
}
BENCHMARK(BM_MakeIconsOf200ShownImages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Making the icons of the 74 Adwaita PNGs of 512 pixels from their files (0: each file decoded again, as
// when a load's picture budget was spent) or from the pictures the image list kept when it listed them (1).
void BM_MakeIconsFromFilesOrKeptPictures(benchmark::State &state)
{
    std::vector<ImageToMake> images = adwaita("512x512", 74);
    if (images.size() < 74) {
        state.SkipWithError("adwaita-icon-theme is not installed");
        return;
    }
    if (state.range(0) == 1) {
        for (ImageToMake &image : images) {
            TQVImageFileItem item;
            item.LoadFromFile(image.path, image.name, kThumbMaxWidth, kThumbMaxHeight);
            image.picture = item.Picture;
        }
    }
    IconMaker maker;
    for (auto _ : state)
        benchmark::DoNotOptimize(makeIcons(maker, images));
    state.SetItemsProcessed(state.iterations() * std::int64_t(images.size()));
}
BENCHMARK(BM_MakeIconsFromFilesOrKeptPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Add100IconsToA10000IconLibrary(benchmark::State &state)
{
    const std::vector<ImageToMake> images = adwaita("48x48", 100);
    if (images.size() < 100) {
        state.SkipWithError("adwaita-icon-theme is not installed");
        return;
    }
    const fs::path folder = fs::path(ZELICON_BENCH_DIR) / "createicons_bench.out";
    fs::create_directories(folder);
    const std::string original = (folder / "original.icl").string();
    const std::string library = (folder / "library.icl").string();
    {
        TQVIconList icons;
        for (int i = 0; i < 10000; ++i) {
            auto icon = std::make_unique<TQVIcon>();
            icon->AddImage(bench::seededIconBlock(i));
            icon->SetName("Icon number " + std::to_string(i));
            icons.Add(std::move(icon));
        }
        TQVIcl writer;
        if (!writer.SaveToFile(original, icons)) {
            state.SkipWithError(writer.LastError.c_str());
            return;
        }
    }
    bench::SilentDialogs hook;
    ScopedDialogHook installed(hook);
    TQVImageFileList list;
    for (const ImageToMake &image : images)
        list.Add(image.path, image.name);
    TfrmImpWebPage form;
    form.SetImages("Bench", list);
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(original, library, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        form.AddToLibrary(QString::fromStdString(library));
        QEventLoop loop;
        while (form.IsMaking())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    TQVIcl reader;
    TQVIconList now;
    int count = 0;
    reader.LoadFromFile(library, now, count);
    state.counters["library icons"] = now.Count();
}
BENCHMARK(BM_Add100IconsToA10000IconLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace zelicon::netpick
