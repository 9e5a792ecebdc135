// The add-libraries dialog listing 1,000 libraries (catalogue read, rows, totals, the progress repaints),
// and the zip extractor unpacking an archive of 200 MB: 100 libraries of 2 MB, and the same bytes as 10
// libraries of 20 MB to show that memory does not grow with an entry's size (peak resident memory is
// reported after each). The files are written once into the private temporary folder.

#include "librarian/dialogs/fAddLib.h"
#include "librarian/panes/fLibs.h"

#include "base/TempFolder.h"
#include "core/library/ZipExtractor.h"

#include <QApplication>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <vector>

using namespace zelicon;
using namespace zelicon::librarian;
namespace fs = std::filesystem;

namespace {

const std::string &benchFolder()
{
    static const std::string folder = [] {
        const std::string path = TempFolder::path() + "/addlib-bench";
        fs::create_directories(path + "/Library");
        setenv("ZELICON_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

const QStringList &thousandLibraries()
{
    static const QStringList files = [] {
        QStringList list;
        const std::string folder = benchFolder() + "/in";
        fs::create_directories(folder);
        for (int i = 0; i < 1000; ++i) {
            const std::string path = folder + "/library " + std::to_string(i) + ".icl";
            std::ofstream(path) << std::string(40000 + i, 'x') << "QRZCAT:\x08\\Folder" << (i % 10);
            list.append(QString::fromStdString(path));
        }
        return list;
    }();
    return files;
}

void BM_ListThousandLibraries(benchmark::State &state)
{
    const QStringList &files = thousandLibraries();
    TfrmLibs pane;
    for (auto _ : state) {
        TfrmAddLib form(pane);
        form.show();
        form.start(files);
        while (form.isBusy())
            QApplication::processEvents();
    }
}
BENCHMARK(BM_ListThousandLibraries)->Unit(benchmark::kMillisecond);

// An archive of `count` libraries of `entryBytes` each, of pseudo-random bytes that deflate cannot shrink.
std::string writeArchive(int count, std::size_t entryBytes)
{
    const std::string path = benchFolder() + "/libraries-" + std::to_string(count) + ".zip";
    if (fs::exists(path))
        return path;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, path.c_str());
    std::vector<std::uint64_t> block(1 << 14);
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < count; ++i) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, ("lib" + std::to_string(i) + ".icl").c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(entryBytes));
        archive_write_header(a, entry);
        for (std::size_t done = 0; done < entryBytes; done += block.size() * 8) {
            for (std::uint64_t &word : block) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                word = x;
            }
            archive_write_data(a, block.data(), std::min(block.size() * 8, entryBytes - done));
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return path;
}

void BM_UnpackArchive(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string zip = writeArchive(count, (200u << 20) / count);
    const std::string target = benchFolder() + "/unpacked";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        const ZipResult result = extractIconLibraries(zip, target, {});
        if (!result.ok || result.libraries.size() != static_cast<std::size_t>(count))
            state.SkipWithError(result.error.c_str());
    }
    fs::remove_all(target);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["entry_MB"] = 200.0 / count;
}
BENCHMARK(BM_UnpackArchive)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The dialog needs an application object; benchmarks run without a display.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
