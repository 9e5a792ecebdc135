// Explorer's file pane on the offscreen platform, warm cache (one scan before the timed ones): libwine's
// x86_64-windows folder under the "Applications" filter, timed to the first row in the model and to the end
// step (every row counted, sorted); 20,000 generated empty .png files, timed to the end step. The libwine
// benchmarks are left out when libwine is missing (scripts/bench-explorer.sh installs it).

#include "explorer/ExplorerRules.h"
#include "explorer/FileListModel.h"
#include "explorer/fFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace zelicon::explorer {
namespace {

const QString kLibwine = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";

struct Timings {
    double firstRowSeconds = 0;
    double endSeconds = 0;
};

// One scan of `folder` from the pane's Rescan to its end step.
Timings timeScan(TfrmFile &pane)
{
    bool firstRow = false, ended = false;
    const auto rows = QObject::connect(&pane, &TfrmFile::rowsAdded, [&] { firstRow = true; });
    const auto end = QObject::connect(&pane, &TfrmFile::scanFinished, [&] { ended = true; });
    Timings timings;
    QElapsedTimer clock;
    clock.start();
    pane.Rescan();
    while (!ended) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (firstRow && timings.firstRowSeconds == 0)
            timings.firstRowSeconds = double(clock.nsecsElapsed()) / 1e9;
    }
    timings.endSeconds = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(rows);
    QObject::disconnect(end);
    return timings;
}

void runScans(benchmark::State &state, const QString &folder, const QString &filter, bool toFirstRow)
{
    TfrmFile pane;
    pane.resize(800, 600);
    pane.show();
    pane.SetFilter(filter);
    pane.Folder = folder;
    timeScan(pane);  // warms the page cache and the picture cache
    for (auto _ : state) {
        const Timings timings = timeScan(pane);
        state.SetIterationTime(toFirstRow ? timings.firstRowSeconds : timings.endSeconds);
    }
    state.counters["rows"] = pane.model()->rowCount();
}

void BM_LibwineApplicationsFirstRow(benchmark::State &state)
{
    if (!std::filesystem::exists(kLibwine.toStdString())) {
        state.SkipWithError("libwine is not installed (scripts/setup-debian.sh --tests)");
        return;
    }
    runScans(state, kLibwine, filterPatternsFor(3), true);
}

void BM_LibwineApplicationsEndStep(benchmark::State &state)
{
    if (!std::filesystem::exists(kLibwine.toStdString())) {
        state.SkipWithError("libwine is not installed (scripts/setup-debian.sh --tests)");
        return;
    }
    runScans(state, kLibwine, filterPatternsFor(3), false);
}

void BM_TwentyThousandPngsEndStep(benchmark::State &state)
{
    QTemporaryDir dir;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray name = dir.filePath(QStringLiteral("p%1.png").arg(i)).toUtf8();
        close(open(name.constData(), O_CREAT | O_WRONLY, 0644));
    }
    runScans(state, dir.path(), "*.png;", false);
}

BENCHMARK(BM_LibwineApplicationsFirstRow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibwineApplicationsEndStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyThousandPngsEndStep)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::explorer
