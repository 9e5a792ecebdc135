// Netpick's Create icons on a page of 200 PNG images of 64 × 64: from F2 until the image list is filled
// (the list of the page's images, the saved copy, its split and the decoding of every image), the page
// shown from a local folder. And how long a menu waits to open while the window works on a page of 2,000
// PNG images of 96 × 96: during F2, and during Save to Icon Files in the Create icons dialog (making the
// icons and writing the .ico files). The web engine runs offscreen without its sandbox, with HOME and the
// data folder in a scratch folder, as in the engine's tests.

#include "netpick/fIconBrow.h"
#include "netpick/fImpWebPage.h"
#include "netpick/fSaveIcons.h"
#include "netpick/views/uImgFileList.h"

#include "WebEngineBench.h"
#include "base/TempFolder.h"
#include "bench/BenchSupport.h"
#include "core/ui/DialogHook.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <filesystem>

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

constexpr int kManyImages = 2000;
constexpr int kManySide = 96;

// A page of 2,000 different PNG images of 96 x 96 with alpha: bands of colour under a pattern of their
// own, so that each image is a few kilobytes, as photographs' thumbnails are.
std::string makeBigPage()
{
    const std::string folder = TempFolder::path() + "/bigpage";
    QDir().mkpath(QString::fromStdString(folder));
    std::string html = "<html><head><title>Many images</title></head><body>";
    for (int i = 0; i < kManyImages; ++i) {
        QImage image(kManySide, kManySide, QImage::Format_ARGB32);
        for (int y = 0; y < kManySide; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < kManySide; ++x) {
                const unsigned mix = unsigned(x * 31 + y * 17 + i * 7) ^ unsigned(x * y + i);
                line[x] = qRgba(int(mix & 0xFF), int((mix >> 3) & 0xFF), (i * 13 + y) & 0xFF, 128 + int(mix % 128));
            }
        }
        const std::string name = "many" + std::to_string(i) + ".png";
        image.save(QString::fromStdString(folder + "/" + name), "PNG");
        html += "<img src='" + name + "'>";
    }
    std::ofstream(folder + "/index.html") << html << "</body></html>";
    return folder + "/index.html";
}

// Asks a menu to open every few milliseconds while the event loop runs, as a user's clicks would, and
// keeps the longest wait: from the moment a request was due (a tick that came late waited since its due
// time) until the menu was shown and painted.
class MenuProbe {
public:
    static constexpr int kIntervalMs = 10;

    explicit MenuProbe(QMenu &menu) : m_menu(menu)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_worstMs = 0;
        m_clock.start();
        m_lastTickMs = 0;
        m_timer.start();
    }
    // A request due since the last tick waited until now, when the loop ran again.
    void stop()
    {
        m_timer.stop();
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        m_worstMs = std::max(m_worstMs, now - m_lastTickMs - kIntervalMs);
    }
    double worstMs() const { return m_worstMs; }

private:
    void tick()
    {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        const double late = std::max(0.0, now - m_lastTickMs - kIntervalMs);
        m_menu.popup(QPoint(10, 10));
        m_menu.repaint();
        m_menu.hide();
        const double done = double(m_clock.nsecsElapsed()) / 1e6;
        m_worstMs = std::max(m_worstMs, late + (done - now));
        m_lastTickMs = done;
    }

    QMenu &m_menu;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastTickMs = 0;
    double m_worstMs = 0;
};

// Types `folder` into the Create icons' folder dialog once it is up, and presses Create.
void answerFolderDialog(const std::string &folder)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, folder] {
        auto *dialog = qobject_cast<TfrmSaveIcons *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        dialog->editPath->setText(QString::fromStdString(folder));
        dialog->atCreateUpdate();
        dialog->btnCreate->click();
    });
    poll->start();
}

void BM_CreateIconsOf200Pngs(benchmark::State &state)
{
    TfrmIconBrow window;
    window.show();
    bool loaded = false;
    QObject::connect(window.ui().WebBrowser1->page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    window.Navigate(QUrl::fromLocalFile(QString::fromStdString(makePage())));
    if (!runUntil([&] { return loaded; }, 60000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    window.updateActions();
    bool filled = false;
    QObject::connect(&window, &TfrmIconBrow::imagesCollected, &window, [&](const QString &) { filled = true; });
    for (auto _ : state) {
        filled = false;
        QElapsedTimer clock;
        clock.start();
        window.ui().atExtract_Icon->trigger();
        if (!runUntil([&] { return filled; }, 60000)) {
            state.SkipWithError("the images were not collected");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["images"] = double(window.imageList().Items.size());
}
BENCHMARK(BM_CreateIconsOf200Pngs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The longest wait of a menu during F2 on the page of 2,000 images (the browser window's File menu) and
// during Save to Icon Files of its 2,000 icons (the Create icons dialog's popup menu), in milliseconds;
// the time of each step beside them. The time of the benchmark itself is F2 and the save together.
void BM_MenuWaitDuringCreateIconsOf2000Images(benchmark::State &state)
{
    bench::SilentDialogs quiet;
    ScopedDialogHook hook(quiet);
    TfrmIconBrow window;
    window.show();
    bool loaded = false;
    QObject::connect(window.ui().WebBrowser1->page(), &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    window.Navigate(QUrl::fromLocalFile(QString::fromStdString(makeBigPage())));
    if (!runUntil([&] { return loaded; }, 120000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    window.updateActions();
    bool collected = false;
    QObject::connect(&window, &TfrmIconBrow::imagesCollected, &window, [&](const QString &) { collected = true; });
    double worstF2 = 0, worstSave = 0, f2Ms = 0, saveMs = 0;
    int written = 0;
    for (auto _ : state) {
        MenuProbe browserMenu(*window.ui().mFile);
        collected = false;
        QElapsedTimer clock;
        clock.start();
        browserMenu.start();
        window.ui().atExtract_Icon->trigger();
        if (!runUntil([&] { return collected; }, 120000)) {
            state.SkipWithError("the images were not collected");
            return;
        }
        browserMenu.stop();
        const double f2 = double(clock.nsecsElapsed()) / 1e6;

        TfrmImpWebPage form(&window);
        form.SetImages(QStringLiteral("Many"), window.imageList());
        form.show();
        runUntil([] { return false; }, 100);
        MenuProbe dialogMenu(*form.PopupMenu1);
        const std::string folder = TempFolder::newFileName("icons", "");
        answerFolderDialog(folder);
        clock.restart();
        dialogMenu.start();
        form.atExtract_IconsExecute();
        if (!runUntil([&] { return !form.IsMaking(); }, 300000)) {
            state.SkipWithError("the icons were not saved");
            return;
        }
        dialogMenu.stop();
        const double save = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime((f2 + save) / 1e3);
        worstF2 = std::max(worstF2, browserMenu.worstMs());
        worstSave = std::max(worstSave, dialogMenu.worstMs());
        f2Ms = std::max(f2Ms, f2);
        saveMs = std::max(saveMs, save);
        written = int(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
        std::filesystem::remove_all(folder);
    }
    state.counters["images"] = double(window.imageList().Items.size());
    state.counters["icoFiles"] = written;
    state.counters["F2_ms"] = f2Ms;
    state.counters["save_ms"] = saveMs;
    state.counters["menuWaitF2_ms"] = worstF2;
    state.counters["menuWaitSave_ms"] = worstSave;
}
BENCHMARK(BM_MenuWaitDuringCreateIconsOf2000Images)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace zelicon::netpick

int main(int argc, char **argv) { return zelicon::bench::runWebEngineBenchmarks(argc, argv); }
