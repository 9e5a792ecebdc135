// The companions' library menu, rebuilt at every popup: BuildMenu of a list of 10,000 libraries in 200
// folders (40 top-level folders with four sub-folders each), on the offscreen platform, and the reading
// of the same list into the menu's content alone.

#include "core/library/LibraryMenu.h"
#include "core/library/uLibList.h"
#include "core/ui/uAddLibEx.h"

#include "base/AtomicFile.h"
#include "base/TempFolder.h"

#include <QMenu>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <string>

namespace zelicon {
namespace {

// The check in BM_BuildMenu depends on the product of these three constants, so a change to one
// needs a new expected count there.
constexpr int kTopFolders = 40;
constexpr int kSubFolders = 4;  // 40 + 40 × 4 = 200 folders
constexpr int kLibrariesPerFolder = 50;  // 200 × 50 = 10,000 libraries

void writeLibraries(ByteWriter &out, const std::string &folder)
{
    // The count goes ahead of the records, each of which is a path and two numbers.
    WriteInt(out, kLibrariesPerFolder);
    for (int i = 0; i < kLibrariesPerFolder; ++i) {
        // Mixes both kinds of path: 0, 5, … 45 make 10 absolute ones in each folder, 2,000 in the
        // whole list, and the other 40 start with a backslash and the folder's name.
        WriteStr(out, i % 5 == 0 ? "/srv/icons/" + folder + "/set" + std::to_string(i) + ".icl"
                                 : "\\" + folder + "\\Library number " + std::to_string(i) + ".icl");
        WriteInt(out, 120);
        WriteInt(out, 3);
    }
}

const std::string &listFile()
{
    // Built on the first call and kept for the process, so both benchmarks read the same file.
    static const std::string path = [] {
        ByteWriter out;
        WriteInt(out, 0);
        WriteStr(out, "Libraries");
        WriteInt(out, kTopFolders);
        for (int top = 0; top < kTopFolders; ++top) {
            const std::string name = "Folder " + std::to_string(top);
            WriteStr(out, name);
            WriteInt(out, kSubFolders);
            for (int sub = 0; sub < kSubFolders; ++sub) {
                const std::string subName = "Sub " + std::to_string(sub);
                WriteStr(out, subName);
                // A folder is its name, its sub-folder count, the sub-folders, then its libraries.
                // The zero says that this one has no sub-folders and cannot be left out, or the
                // library count would stand in its place.
                WriteInt(out, 0);
                writeLibraries(out, name + "\\" + subName);
            }
            writeLibraries(out, name);
        }
        // The root folder closes with its own library count, as the others do; it holds none
        // directly.
        WriteInt(out, 0);
        const std::string file = TempFolder::newFileName("brill35", ".l40");
        std::string error;
        if (!writeFileAtomically(file, out.buffer(), error))
            std::abort();
        return file;
    }();
    return path;
}

void BM_BuildMenu(benchmark::State &state)
{
    QPixmap folder(16, 16), library(16, 16);
    folder.fill(Qt::yellow);
    library.fill(Qt::blue);
    TAddLibEx builder;
    builder.FolderIcon = QIcon(folder);
    builder.LibraryIcon = QIcon(library);
    QMenu popup;
    // Fetched ahead of the loop, so writing the list is not timed here.
    const QString file = QString::fromStdString(listFile());
    for (auto _ : state)
        builder.BuildMenu(file, "/opt/zelicon/Library", &popup);
    // Expects one path more than the 10,000 libraries; any other size marks the run as failed, so
    // a list read only in part does not pass for a fast one.
    if (builder.Paths.size() != 10001)
        state.SkipWithError("the list did not give 10,000 libraries");
}
BENCHMARK(BM_BuildMenu)->Unit(benchmark::kMillisecond);

void BM_ReadMenuContent(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readLibraryMenuFile(listFile(), "/opt/zelicon/Library"));
}
BENCHMARK(BM_ReadMenuContent)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon
