#include "bench/BenchSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>

namespace zelicon::bench {

void scrollOneRowAndRepaint(benchmark::State &state, QWidget &view)
{
    bool down = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &key);
        view.repaint();
        down = !down;
    }
}

} // namespace zelicon::bench

// Widgets need an application object; benchmarks run without a display.
int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
