// An export run of the export dialog: 1,000 icons (copies of nsis-common's icons, as the dialog hands the
// worker copies) written as PNG at 48 x 48, one file each, into a fresh folder per iteration.

#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

#include "base/TempFolder.h"
#include "librarian/model/ExportRules.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace zelicon;
using namespace zelicon::librarian;

namespace {

constexpr int kIcons = 1000;
const std::string kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// Importing and copying the icons happens before the loop, so the time covers the export runs
// alone.
void BM_ExportPngAt48(benchmark::State &state)
{
    if (!std::filesystem::is_directory(kNsisIcons)) {
        state.SkipWithError("nsis-common's icons are not installed (scripts/setup-debian.sh)");
        return;
    }
    const std::string scratch = TempFolder::path() + "/export-bench";
    TIconIO io;
    io.Init(scratch + "/options.ini");
    TQVIconList sources;
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(kNsisIcons)) {
        if (entry.path().extension() == ".ico")
            files.push_back(entry.path().string());
    }
    // A directory iterator gives no fixed order; sorting keeps the sequence of icons the same from
    // run to run.
    std::sort(files.begin(), files.end());
    int total = 0;
    io.ImportFiles(sources, files, total);
    TQVIconList icons;
    for (int i = 0; i < kIcons; ++i) {
        auto copy = std::make_unique<TQVIcon>();
        // The sources repeat in turn until the list is full: with 60 of them, icon 60 is a copy of
        // source 0 again.
        copy->Assign(*sources.Icon(i % sources.Count()));
        icons.Add(std::move(copy));
    }
    std::vector<int> positions(kIcons);
    // Positions 0 to 999 pick the whole list in its order.
    std::iota(positions.begin(), positions.end(), 0);
    TIconExport *png = io.FindExporter("PNG");
    int run = 0;
    for (auto _ : state) {
        // The number restarts at 0 whenever the library calls this function again, so a fresh
        // folder also depends on the removal below.
        const std::string folder = scratch + "/run" + std::to_string(run++);
        int exported = 0;
        std::string error;
        // A run that reports success but fewer than 1,000 icons also ends the benchmark, since its
        // time would stand for less work.
        if (!runExport(*png, icons, positions, ExportSize{true, 48, 48}, folder, "bench", false, exported, {}, error) ||
            exported != kIcons) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Deleting the files is kept out of the measured time.
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    // One item is one icon, which makes the reported rate icons per second.
    state.SetItemsProcessed(state.iterations() * kIcons);
}

} // namespace

BENCHMARK(BM_ExportPngAt48)->Unit(benchmark::kMillisecond);
