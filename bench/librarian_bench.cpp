// Librarian's main window on the offscreen platform, at its initial size: opening a 10,000-icon library
// (the library benchmark's icons: one 32 x 32 picture of 256 colours each; and a theme-like one of four
// 32-bit pictures per icon) through the first painted screen of the grid, with the longest step of the
// user-interface thread, and the library read alone beside it; and the window itself built (panes, bars,
// settings, texts from a full language file) up to its first paint.

#include "bench/BenchIcons.h"
#include "bench/BenchSupport.h"
#include "librarian/mainwindow/fMain.h"
#include "librarian/mainwindow/fMain_Bars.h"
#include "librarian/views/uImageListView2.h"

#include "base/AppPaths.h"
#include "base/ByteReader.h"
#include "core/config/uConf.h"
#include "core/library/uICL.h"

#include <QApplication>
#include <QDir>
#include <QAbstractEventDispatcher>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <time.h>

namespace zelicon::librarian {
namespace {

constexpr int kIcons = 10000;

// Two copies of one 10,000-icon library in a scratch data folder (opening the open one does nothing, so
// the benchmark alternates). `themeLike`: four pictures of 16, 24, 32 and 48 pixels at 32 bits per icon,
// as a desktop theme's icons come (some 170 MB); else one 32 x 32 picture of 256 colours.
struct Libraries {
    QTemporaryDir dir;
    std::string first;
    std::string second;

    explicit Libraries(bool themeLike = false)
    {
        setenv("ZELICON_HOME", dir.path().toLocal8Bit().constData(), 1);
        TQVIconList list;
        for (int i = 0; i < kIcons; ++i) {
            auto icon = std::make_unique<TQVIcon>();
            if (themeLike) {
                for (const int side : {16, 24, 32, 48})
                    icon->AddImage(bench::seededTrueColourBlock(side, i));
            } else {
                icon->AddImage(bench::seededIconBlock(i));
            }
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

// The longest step of work the user-interface thread did without returning to its event loop, as the
// time from the dispatcher's awakening to its next wait, in wall time and in the thread's own CPU time
// (which a loaded machine's scheduling does not stretch). Calls made outside the loop count as steps too.
class UiSteps {
public:
    UiSteps()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        m_connections[0] = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { begin(); });
        m_connections[1] = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { end(); });
    }
    ~UiSteps()
    {
        for (const QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    void begin()
    {
        m_wall = wallNs();
        m_cpu = cpuNs();
    }
    void end()
    {
        if (m_wall < 0)
            return;
        longestWallNs = std::max(longestWallNs, wallNs() - m_wall);
        longestCpuNs = std::max(longestCpuNs, cpuNs() - m_cpu);
        m_wall = -1;
    }
    std::int64_t longestWallNs = 0;
    std::int64_t longestCpuNs = 0;

private:
    static std::int64_t wallNs() { return clockNs(CLOCK_MONOTONIC); }
    static std::int64_t cpuNs() { return clockNs(CLOCK_THREAD_CPUTIME_ID); }
    static std::int64_t clockNs(clockid_t clock)
    {
        timespec now {};
        clock_gettime(clock, &now);
        return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    std::int64_t m_wall = -1;
    std::int64_t m_cpu = 0;
    QMetaObject::Connection m_connections[2];
};

// The read runs on a worker and the window serves its event loop meanwhile; the time runs to the painted
// grid. longest_step_ms and longest_step_cpu_ms report the user-interface thread's longest step (UiSteps)
// over every open of the run.
void openThroughFirstPaint(benchmark::State &state, const Libraries &libs)
{
    TfrmMain window;
    window.resize(779, 465);
    window.show();
    QApplication::processEvents();
    bool useFirst = true;
    UiSteps steps;
    for (auto _ : state) {
        steps.begin();
        window.OpenFile(QString::fromStdString(useFirst ? libs.first : libs.second));
        steps.end();
        bench::processEventsUntil([&] { return !window.IsLoading(); });
        steps.begin();
        window.ui().View->repaint();
        steps.end();
        useFirst = !useFirst;
    }
    state.counters["longest_step_ms"] = double(steps.longestWallNs) / 1e6;
    state.counters["longest_step_cpu_ms"] = double(steps.longestCpuNs) / 1e6;
    window.close();
}

void BM_OpenFileThroughFirstPaint10000(benchmark::State &state)
{
    openThroughFirstPaint(state, libraries());
}
BENCHMARK(BM_OpenFileThroughFirstPaint10000)->Unit(benchmark::kMillisecond);

void BM_OpenThemeLikeLibraryThroughFirstPaint10000(benchmark::State &state)
{
    static const Libraries themeLike(true);
    openThroughFirstPaint(state, themeLike);
}
BENCHMARK(BM_OpenThemeLikeLibraryThroughFirstPaint10000)->Unit(benchmark::kMillisecond);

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
} // namespace zelicon::librarian
