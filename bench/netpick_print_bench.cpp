// Netpick's printing of a page of three A4 pages of text: the print job to a PDF file (the engine's own
// PDF writer, then one atomic save), and, for comparison, the page drawn as pictures through a printer at
// 96 ppi (what the preview draws) and at 1200 ppi (a high-resolution printer's pages). Each reports the
// PDF's size and the process's peak resident size so far. The web engine runs offscreen without its
// sandbox, with HOME and the data folder in a scratch folder, as in the engine's tests.

#include "netpick/PagePrinter.h"
#include "netpick/fIconBrow.h"

#include "WebEngineBench.h"
#include "base/TempFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zelicon::netpick {
namespace {

using bench::runUntil;

// Lines of text enough for three A4 pages.
constexpr int kLines = 90;

double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string makePage()
{
    const std::string file = TempFolder::path() + "/long.html";
    std::ofstream html(file);
    html << "<html><head><title>Long page</title></head><body>";
    for (int i = 0; i < kLines; ++i)
        html << "<p>Line " << i << " of the page Netpick prints</p>";
    html << "</body></html>";
    return file;
}

// The window's printer without the print dialog: the job prints to the given PDF file.
class FilePrinter final : public PagePrinter {
public:
    explicit FilePrinter(const QString &file)
    {
        printer().setOutputFormat(QPrinter::PdfFormat);
        printer().setOutputFileName(file);
    }
    void print(QWebEngineView *view) override { startJob(view); }
};

struct LoadedWindow {
    TfrmIconBrow window;
    bool ok = false;
    LoadedWindow()
    {
        window.show();
        bool loaded = false;
        QObject::connect(window.ui().WebBrowser1->page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        window.Navigate(QUrl::fromLocalFile(QString::fromStdString(makePage())));
        ok = runUntil([&] { return loaded; }, 60000);
        window.updateActions();
    }
};

void reportFile(benchmark::State &state, const QString &file)
{
    state.counters["pdf_KB"] = double(QFileInfo(file).size()) / 1024.0;
    state.counters["peak_MB"] = peakResidentMegabytes();
}

void BM_PrintJobToPdfFile(benchmark::State &state)
{
    LoadedWindow page;
    if (!page.ok) {
        state.SkipWithError("the page did not load");
        return;
    }
    const QString file = QString::fromStdString(TempFolder::path() + "/job.pdf");
    page.window.setPagePrinter(std::make_unique<FilePrinter>(file));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        page.window.ui().atFile_Print->trigger();
        if (!runUntil([&] { return !page.window.isPrinting(); }, 600000)) {
            state.SkipWithError("the job did not end");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    reportFile(state, file);
}
BENCHMARK(BM_PrintJobToPdfFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The page drawn through a printer at `range(0)` ppi into a PDF file.
void BM_PrintAsPictures(benchmark::State &state)
{
    LoadedWindow page;
    if (!page.ok) {
        state.SkipWithError("the page did not load");
        return;
    }
    const QString file = QString::fromStdString(TempFolder::path() + "/pictures.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setResolution(int(state.range(0)));
        bool finished = false;
        const auto connection = QObject::connect(page.window.ui().WebBrowser1, &QWebEngineView::printFinished,
                                                 [&](bool) { finished = true; });
        QElapsedTimer clock;
        clock.start();
        page.window.ui().WebBrowser1->print(&printer);
        const bool ended = runUntil([&] { return finished; }, 600000);
        QObject::disconnect(connection);
        if (!ended) {
            state.SkipWithError("the printing did not end");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    reportFile(state, file);
}
BENCHMARK(BM_PrintAsPictures)->Arg(96)->Arg(1200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace zelicon::netpick

int main(int argc, char **argv) { return zelicon::bench::runWebEngineBenchmarks(argc, argv); }
