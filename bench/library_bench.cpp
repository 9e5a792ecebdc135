// Icon library files: writing and reading a library of 10,000 icons, counting the icon groups of real
// executables from their files (the folder scan's question: the walk, and each file opened and counted),
// and reading every icon of one large executable. The executables come from Debian's libwine, which
// scripts/bench-library.sh installs; without it those benchmarks report themselves skipped. Every
// iteration after the first finds the files in the page cache: the figures are warm ones.

#include "bench/BenchIcons.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/UResourceFunction.h"
#include "core/library/uICL.h"

#include "base/FolderWalk.h"
#include "base/TempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zelicon;

namespace {


const std::string kWineFolder = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";
constexpr const char *kNoWine = "libwine is not installed: run scripts/bench-library.sh";

TQVIconList &library()
{
    static TQVIconList list;
    if (list.Count() == 0) {
        for (int i = 0; i < 10000; ++i) {
            auto icon = std::make_unique<TQVIcon>();
            icon->AddImage(bench::seededIconBlock(i));
            icon->SetName("Icon number " + std::to_string(i));
            list.Add(std::move(icon));
        }
    }
    return list;
}

} // namespace

static void BM_SaveLibraryOf10000Icons(benchmark::State &state)
{
    TQVIconList &list = library();
    const std::string path = TempFolder::newFileName("bench", ".icl");
    TQVIcl writer;
    writer.dayCount = [] { return 739000u; };
    for (auto _ : state) {
        if (!writer.SaveToFile(path, list))
            state.SkipWithError(writer.LastError.c_str());
    }
    state.SetItemsProcessed(state.iterations() * list.Count());
}
BENCHMARK(BM_SaveLibraryOf10000Icons)->Unit(benchmark::kMillisecond);

static void BM_LoadLibraryOf10000Icons(benchmark::State &state)
{
    const std::string path = TempFolder::newFileName("bench", ".icl");
    TQVIcl writer;
    writer.SaveToFile(path, library());
    for (auto _ : state) {
        TQVIconList read;
        TQVIcl reader;
        int count = 0;
        if (!reader.LoadFromFile(path, read, count))
            state.SkipWithError(reader.LastError.c_str());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LoadLibraryOf10000Icons)->Unit(benchmark::kMillisecond);

static void BM_CountIconGroupsOfWineExecutables(benchmark::State &state)
{
    if (listFolder(kWineFolder).empty()) {
        state.SkipWithError(kNoWine);
        return;
    }
    std::size_t files = 0, groups = 0;
    for (auto _ : state) {
        files = groups = 0;
        walkFolder(kWineFolder, {}, [&](const FolderEntry &entry) {
            if (!entry.isFolder()) {
                groups += countIconGroupsInFile(entry.path);
                ++files;
            }
            return WalkStep::Continue;
        });
        benchmark::DoNotOptimize(groups);
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["groups"] = static_cast<double>(groups);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files));
}
BENCHMARK(BM_CountIconGroupsOfWineExecutables)->Unit(benchmark::kMillisecond);

static void BM_ExtractShell32Icons(benchmark::State &state)
{
    const std::string path = kWineFolder + "/shell32.dll";
    int count = 0;
    for (auto _ : state) {
        TQVIconList list;
        TQVIcl reader;
        if (!reader.LoadFromFile(path, list, count)) {
            state.SkipWithError(kNoWine);
            return;
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["groups"] = count;
}
BENCHMARK(BM_ExtractShell32Icons)->Unit(benchmark::kMillisecond);
