// Netpick's favourites scan: 5,000 Internet Shortcuts in 250 folders (ten top folders of 24 sub-folders,
// 20 shortcuts in each of the 250), read warm from the page cache, as the browser window scans at start,
// after Add to Favorites and whenever the favourites menu or pane is about to show.

#include "netpick/uFavorites.h"

#include "base/TempFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zelicon::netpick {
namespace {

constexpr int kTopFolders = 10;
constexpr int kSubFolders = 24;
constexpr int kLinksPerFolder = 20;

void writeShortcuts(const std::string &folder, int count)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        std::ofstream out(folder + "/Page " + std::to_string(i) + ".url", std::ios::binary);
        out << "[InternetShortcut]\r\nURL=https://www.example.com/section/page-" << i
            << ".html\r\nIconIndex=0\r\n";
    }
}

std::string makeFavorites()
{
    const std::string root = TempFolder::path() + "/Favorites";
    for (int top = 0; top < kTopFolders; ++top) {
        const std::string folder = root + "/Folder " + std::to_string(top);
        writeShortcuts(folder, kLinksPerFolder);
        for (int sub = 0; sub < kSubFolders; ++sub)
            writeShortcuts(folder + "/Sub " + std::to_string(sub), kLinksPerFolder);
    }
    return root;
}

void BM_ScanFavorites(benchmark::State &state)
{
    static const std::string root = makeFavorites();
    TFavorite favorites(root);
    favorites.Scan();  // warms the page cache
    for (auto _ : state) {
        favorites.Scan();
        benchmark::DoNotOptimize(favorites.FolderCount());
    }
    int links = 0;
    for (int i = 0; i < favorites.FolderCount(); ++i) {
        const TFavorite *top = favorites.GetFolder(i);
        links += top->ItemCount();
        for (int j = 0; j < top->FolderCount(); ++j)
            links += top->GetFolder(j)->ItemCount();
    }
    state.counters["links"] = links;
}
BENCHMARK(BM_ScanFavorites)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::netpick

BENCHMARK_MAIN();
