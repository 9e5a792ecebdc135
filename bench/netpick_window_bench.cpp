// Netpick's Create icons on a page of 200 PNG images of 64 × 64: from F2 until the image list is filled
// (the list of the page's images, the saved copy, its split and the decoding of every image), the page
// shown from a local folder. The web engine runs offscreen without its sandbox, with HOME and the data
// folder in a scratch folder, as in the engine's tests.

#include "netpick/fIconBrow.h"
#include "netpick/views/uImgFileList.h"

#include "WebEngineBench.h"
#include "base/TempFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zelicon::netpick {
namespace {

using bench::runUntil;

constexpr int kImages = 200;

std::string makePage()
{
    const std::string folder = TempFolder::path() + "/page";
    QDir().mkpath(QString::fromStdString(folder));
    std::string html = "<html><head><title>Images</title></head><body>";
    for (int i = 0; i < kImages; ++i) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(i * 359 / kImages, 200, 200));
        const std::string name = "image" + std::to_string(i) + ".png";
        image.save(QString::fromStdString(folder + "/" + name), "PNG");
        html += "<img src='" + name + "'>";
    }
    std::ofstream(folder + "/index.html") << html << "</body></html>";
    return folder + "/index.html";
}

void BM_CreateIconsOf200Pngs(benchmark::State &state)
{
    TfrmIconBrow window;
    window.show();
    bool loaded = false;
    QObject::connect(window.WebBrowser1->page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    window.Navigate(QUrl::fromLocalFile(QString::fromStdString(makePage())));
    if (!runUntil([&] { return loaded; }, 60000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    window.updateActions();
    bool filled = false;
    window.showCreateIcons = [&](const QString &) { filled = true; };
    for (auto _ : state) {
        filled = false;
        QElapsedTimer clock;
        clock.start();
        window.atExtract_Icon->trigger();
        if (!runUntil([&] { return filled; }, 60000)) {
            state.SkipWithError("the images were not collected");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["images"] = double(window.ImageList->Items.size());
}
BENCHMARK(BM_CreateIconsOf200Pngs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace zelicon::netpick

int main(int argc, char **argv) { return zelicon::bench::runWebEngineBenchmarks(argc, argv); }
