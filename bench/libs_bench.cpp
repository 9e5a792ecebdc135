// The Libraries pane with a list of 80,000 libraries in 400 folders: loading the list with the model and
// the pane's first paint, saving it, and adding 1,000 libraries to the loaded tree. The list is written
// into a scratch data folder once; every load reads it from the page cache.

#include "librarian/model/LibraryTree.h"
#include "librarian/panes/fLibs.h"

#include "core/library/LibraryListFile.h"

#include "base/AtomicFile.h"
#include "base/TempFolder.h"

#include <QTreeView>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace zelicon;
using namespace zelicon::librarian;

namespace {

constexpr int kFolders = 400;
constexpr int kLibrariesPerFolder = 200;

// The data folder, holding the list file of 80,000 libraries (made once).
const std::string &dataFolder()
{
    static const std::string folder = [] {
        const std::string path = TempFolder::path() + "/libs-bench";
        std::filesystem::create_directories(path + "/Library");
        setenv("ZELICON_HOME", path.c_str(), 1);
        LibraryListWriter out(1 + kFolders * (1 + kLibrariesPerFolder));
        out.folderStart("Libraries", kFolders);
        for (int f = 0; f < kFolders; ++f) {
            out.folderStart("Folder " + std::to_string(f), 0);
            out.libraries(kLibrariesPerFolder);
            for (int l = 0; l < kLibrariesPerFolder; ++l)
                out.library("\\Folder " + std::to_string(f) + "\\Library " + std::to_string(l) + ".icl", l, f);
        }
        out.libraries(0);
        std::string error;
        writeFileAtomically(path + "/brill35.l40", out.take(), error);
        return path;
    }();
    return folder;
}

void BM_LoadWithModelAndFirstPaint(benchmark::State &state)
{
    dataFolder();
    // Measured from the pane's creation to its first paint. The panes are freed after the loop, so no
    // iteration loads into a heap busy with the last one's 80,000 freed records (the program loads once).
    std::vector<std::unique_ptr<TfrmLibs>> panes;
    for (auto _ : state) {
        auto &pane = panes.emplace_back(std::make_unique<TfrmLibs>());
        pane->resize(300, 800);
        pane->LoadLibraryList();  // the root open, its 400 folders closed
        pane->grab();
        benchmark::DoNotOptimize(pane->LibraryItems().LibraryItems().size());
    }
}
BENCHMARK(BM_LoadWithModelAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same load into the tree alone: what the list file and the tree cost without the view.
void BM_LoadTreeOnly(benchmark::State &state)
{
    dataFolder();
    std::vector<std::unique_ptr<TLibraryTree>> trees;
    for (auto _ : state) {
        auto &tree = trees.emplace_back(std::make_unique<TLibraryTree>());
        tree->LoadLibraryList();
        benchmark::DoNotOptimize(tree->LibraryItems().size());
    }
}
BENCHMARK(BM_LoadTreeOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Save(benchmark::State &state)
{
    dataFolder();
    TLibraryTree tree;
    tree.LoadLibraryList();
    for (auto _ : state) {
        if (!tree.SaveLibraryList())
            state.SkipWithError(tree.LastError().c_str());
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_AddThousandLibraries(benchmark::State &state)
{
    dataFolder();
    TfrmLibs pane;
    pane.LoadLibraryList();
    int round = 0;
    for (auto _ : state) {
        const std::string prefix = "/added/" + std::to_string(round++) + "/";
        for (int i = 0; i < 1000; ++i)
            pane.LibraryItems().AddLibrary(prefix + std::to_string(i) + ".icl", "\\Folder " + std::to_string(i % kFolders));
    }
}
BENCHMARK(BM_AddThousandLibraries)->Unit(benchmark::kMillisecond);

} // namespace
