// Librarian's main window on the offscreen platform, at its design size: opening a 10,000-icon library
// (the library benchmark's icons: one 32 x 32 picture of 256 colours each) through the first painted
// screen of the grid, and the library read alone beside it; and the window itself built (panes, bars,
// settings, texts from a full language file) up to its first paint.

#include "bench/BenchIcons.h"
#include "bench/BenchSupport.h"
#include "librarian/fMain.h"
#include "librarian/fMain_Bars.h"
#include "librarian/views/uImageListView2.h"

#include "base/AppPaths.h"
#include "base/ByteReader.h"
#include "core/config/uConf.h"
#include "core/library/uICL.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace zelicon {
namespace {

constexpr int kIcons = 10000;


// Two copies of one 10,000-icon library in a scratch data folder (opening the open one does nothing, so
// the benchmark alternates).
struct Libraries {
    QTemporaryDir dir;
    std::string first;
    std::string second;

    Libraries()
    {
        setenv("ZELICON_HOME", dir.path().toLocal8Bit().constData(), 1);
        TQVIconList list;
        for (int i = 0; i < kIcons; ++i) {
            auto icon = std::make_unique<TQVIcon>();
            icon->AddImage(bench::seededIconBlock(i));
            icon->SetName("Icon number " + std::to_string(i));
            list.Add(std::move(icon));
        }
        first = dir.filePath("first.icl").toStdString();
        second = dir.filePath("second.icl").toStdString();
        TQVIcl writer;
        writer.SaveToFile(first, list);
        std::filesystem::copy_file(first, second);
    }
};

Libraries &libraries()
{
    static Libraries made;
    return made;
}

void BM_OpenFileThroughFirstPaint10000(benchmark::State &state)
{
    Libraries &libs = libraries();
    TfrmMain window;
    window.resize(779, 465);
    window.show();
    QApplication::processEvents();
    bool useFirst = true;
    for (auto _ : state) {
        const bool opened = window.OpenFile(QString::fromStdString(useFirst ? libs.first : libs.second));
        window.View->repaint();
        benchmark::DoNotOptimize(opened);
        useFirst = !useFirst;
    }
    window.close();
}
BENCHMARK(BM_OpenFileThroughFirstPaint10000)->Unit(benchmark::kMillisecond);

void BM_LibraryReadAlone10000(benchmark::State &state)
{
    Libraries &libs = libraries();
    for (auto _ : state) {
        TQVIconList list;
        int count = 0;
        TQVIcl reader;
        benchmark::DoNotOptimize(reader.LoadFromFile(libs.first, list, count));
    }
}
BENCHMARK(BM_LibraryReadAlone10000)->Unit(benchmark::kMillisecond);

// A program folder whose language file translates every text of the window's actions and bars, padded
// with further strings to the size of a whole product's language file (some 2,000 lines).
struct FullLanguage {
    QTemporaryDir dir;

    FullLanguage()
    {
        std::vector<std::string> keys;
        for (const MainActionRow &row : mainActionRows()) {
            for (const char *key : {row.caption, row.captionKey, row.hint})
                if (key && *key)
                    keys.emplace_back(key);
        }
        for (const MainBarRow &bar : mainBarRows()) {
            if (bar.caption)
                keys.emplace_back(bar.caption);
        }
        bench::writeBenchLanguage(dir.path().toStdString(), keys);
    }
};

void BM_WindowBuiltThroughFirstPaint(benchmark::State &state)
{
    libraries(); // the scratch data folder
    FullLanguage language;
    AppPaths::setProgramFolderForTesting(language.dir.path().toStdString());
    Config().SetString("General", "Language", "bench.lan");
    for (auto _ : state) {
        auto window = std::make_unique<TfrmMain>();
        window->show();
        window->repaint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    Config().SetString("General", "Language", "");
    AppPaths::setProgramFolderForTesting({});
}
BENCHMARK(BM_WindowBuiltThroughFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon
