// The icon jobs: extracting every icon of libwine's Windows libraries (about 700 files, a folder job with
// sub-folders), and a keyword search over 100 libraries of 1,000 icons each, once with a keyword that few
// names hold and once with one that all hold. The libraries are written into the temporary folder once;
// every run reads them from the page cache. Run by scripts/bench-search.sh, which installs libwine.

#include "librarian/model/IconJobs.h"

#include "base/TempFolder.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace zelicon;
using namespace zelicon::librarian;

namespace {

const std::string kWineWindows = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";
constexpr int kLibraries = 100;
constexpr int kIconsPerLibrary = 1000;

// Counts what a job hands over and drops it.
struct CountingSink final : IconJobSink {
    int icons = 0;
    void entryStarted(const std::string &, const IconJobCounters &) override {}
    void iconsFound(std::vector<std::unique_ptr<TQVIcon>> found, const IconJobCounters &) override
    {
        icons += static_cast<int>(found.size());
    }
};

// A 16 × 16 and a 32 × 32 image, 8 bits, black, with an empty mask.
Bytes iconBlock(int side)
{
    const int rowBytes = side, maskRowBytes = ((side + 31) / 32) * 4;
    Bytes block(40 + 256 * 4 + std::size_t(side) * rowBytes + std::size_t(side) * maskRowBytes);
    ByteWriter header;
    header.u32le(40), header.u32le(std::uint32_t(side)), header.u32le(std::uint32_t(side * 2));
    header.u16le(1), header.u16le(8);
    for (int i = 0; i < 6; ++i)
        header.u32le(0);
    std::copy(header.buffer().begin(), header.buffer().end(), block.begin());
    return block;
}

// The library paths (made once): in every library, icon 500 is named "Needle n", the others "Icon n".
const std::vector<std::string> &libraries()
{
    static const std::vector<std::string> paths = [] {
        const std::string folder = TempFolder::path() + "/search-bench";
        std::filesystem::create_directories(folder);
        const Bytes small = iconBlock(16), large = iconBlock(32);
        std::vector<std::string> out;
        for (int l = 0; l < kLibraries; ++l) {
            TQVIconList list;
            for (int i = 0; i < kIconsPerLibrary; ++i) {
                auto icon = std::make_unique<TQVIcon>();
                icon->AddImage(small);
                icon->AddImage(large);
                icon->SetName((i == 500 ? "Needle " : "Icon ") + std::to_string(i));
                list.Add(std::move(icon));
            }
            out.push_back(folder + "/lib" + std::to_string(l) + ".icl");
            TQVIcl writer;
            writer.SaveToFile(out.back(), list);
        }
        return out;
    }();
    return paths;
}

void runJob(benchmark::State &state, const IconJobSpec &spec)
{
    const std::atomic<bool> stop {false};
    int icons = 0;
    for (auto _ : state) {
        IconJob job(spec, TempFolder::path() + "/search-bench-options.ini");
        CountingSink sink;
        job.run(stop, sink);
        icons = sink.icons;
    }
    state.counters["icons"] = icons;
}

void BM_ExtractWineLibraries(benchmark::State &state)
{
    if (!std::filesystem::is_directory(kWineWindows)) {
        state.SkipWithError("libwine is not installed (scripts/bench-search.sh installs it)");
        return;
    }
    runJob(state, {IconJobKind::Folder, kWineWindows, true, {}, {}});
}
BENCHMARK(BM_ExtractWineLibraries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchFewMatches(benchmark::State &state)
{
    runJob(state, {IconJobKind::LibrarySearch, {}, false, libraries(), {"needle", 0x01, 0x001}});
}
BENCHMARK(BM_SearchFewMatches)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchAllMatch(benchmark::State &state)
{
    runJob(state, {IconJobKind::LibrarySearch, {}, false, libraries(), {"n", 0x01, 0x001}});
}
BENCHMARK(BM_SearchAllMatch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
