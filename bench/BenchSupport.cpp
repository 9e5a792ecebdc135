/*
 * Supplies the process around a widget benchmark: main settles the platform, makes the application
 * and hands over to runBenchmarks, whose benchmarks can then call the helpers here to wait,
 * scroll, read memory or write a language file.
 */
#include "bench/BenchSupport.h"
#include "bench/RunBenchmarks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zelicon::bench {

void processEventsUntil(const std::function<bool()> &done)
{
    // Sleeps between events, so whatever makes `done` true must also wake this thread's event
    // loop, or the condition is not looked at again.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void scrollOneRowAndRepaint(benchmark::State &state, QWidget &view)
{
    bool down = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &key);
        view.repaint();
        // Turning back each time keeps long runs from reaching the end of the view.
        down = !down;
    }
}

void writeBenchLanguage(const std::string &programFolder, const std::vector<std::string> &keys)
{
    std::filesystem::create_directories(programFolder + "/Language");
    std::string text = "[General]\nLanguageName=Bench\n[Strings]\n";
    for (const std::string &key : keys)
        text += key + "=[" + key + "]\n";
    for (int i = 0; i < 2000; ++i)
        text += "Some other text of the product, number " + std::to_string(i) + "=Ein anderer Text " + std::to_string(i) + "\n";
    std::ofstream(programFolder + "/Language/bench.lan", std::ios::binary) << text;
}

} // namespace zelicon::bench

// Widgets need an application object; benchmarks run without a display.
int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return zelicon::bench::runBenchmarks(argc, argv);
}
