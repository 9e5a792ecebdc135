// The HTML gallery writer on the build's disk: 1,000 and 10,000 icons of 48 x 48 as PNG, 4 x 5 per page
// (50 and 500 pages), each run into a fresh folder that is removed afterwards.

#include "librarian/model/GalleryWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace zelicon::librarian {
namespace {

// A 48 x 48 icon of one colour, from a 32-bit image block built by hand: header, pixels, mask.
std::shared_ptr<const TQVIcon> solidIcon(int i)
{
    const int side = 48;
    Bytes block(40 + side * side * 4 + side * 8, std::byte{0});
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            block[at + std::size_t(k)] = std::byte((v >> (8 * k)) & 0xFF);
    };
    put32(0, 40);
    put32(4, side);
    put32(8, side * 2);
    block[12] = std::byte{1};
    block[14] = std::byte{32};
    const std::uint32_t colour = 0xFF000000u | (std::uint32_t(i * 2654435761u) & 0xFFFFFF);
    for (int p = 0; p < side * side; ++p)
        put32(40 + std::size_t(p) * 4, colour);
    auto icon = std::make_shared<TQVIcon>();
    icon->SetName("icon " + std::to_string(i));
    icon->AddImage(block);
    return icon;
}

void BM_Gallery(benchmark::State &state)
{
    const int count = int(state.range(0));
    std::vector<GalleryItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({i, "icon " + std::to_string(i), solidIcon(i)});
    const std::filesystem::path root = std::filesystem::path(ZELICON_BENCH_DIR) / "gallery_bench.out";
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path folder = root / std::to_string(run++);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        GallerySettings settings;
        settings.folder = folder.string();
        settings.width = settings.height = 48;
        settings.cols = 4;
        settings.rows = 5;
        settings.libraryName = "Bench";
        settings.title = "Bench";
        settings.ext = "png";
        settings.defaultDepth = 5;
        GalleryWriter writer(settings, items);
        state.ResumeTiming();
        const std::atomic<bool> stop{false};
        if (!writer.run(stop, {}))
            state.SkipWithError(writer.error().c_str());
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(root);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Gallery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace zelicon::librarian
