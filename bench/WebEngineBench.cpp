/*
 * Prepares the environment and Qt for web engine benchmarks before the application exists, then
 * runs them, and offers a wait with a deadline.
 */
#include "WebEngineBench.h"

#include "bench/RunBenchmarks.h"

#include "base/TempFolder.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <string>

namespace zelicon::bench {

bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met by the last events counts even when the time has run
    // out.
    return done();
}

int runWebEngineBenchmarks(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    const std::string home = TempFolder::path();
    setenv("HOME", home.c_str(), 1);
    // Set beside HOME because inherited XDG values would take precedence over it.
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("ZELICON_HOME", home.c_str(), 1);
    // Qt requires this attribute before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

} // namespace zelicon::bench
