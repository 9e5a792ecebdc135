// The main of the web engine's test program. The engine runs offscreen without its sandbox (the tests may
// run as root, where Chromium refuses it), with HOME, the XDG folders and the data folder in a scratch
// folder of its own, so no profile or cache of the user is touched. The engine wants OpenGL contexts
// shared before the application exists.

#include "TestSupport.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <string>

int main(int argc, char **argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    zelicon::test::sweepScratchFoldersAtExit();
    const zelicon::test::ScratchFolder home;
    const std::string &scratch = home.path();
    for (const char *folder : {"/config", "/data", "/cache", "/runtime", "/zelicon"})
        QDir().mkpath(QString::fromStdString(scratch + folder));
    chmod((scratch + "/runtime").c_str(), 0700);
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (scratch + "/runtime").c_str(), 1);
    setenv("ZELICON_HOME", (scratch + "/zelicon").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
