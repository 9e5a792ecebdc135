#pragma once
// Targets whose readers draw (metafiles through Qt Svg, which lays out text with Qt's fonts) need the
// application object Qt's font database wants, on the offscreen platform. Included by exactly one source
// of a target: it defines the target's LLVMFuzzerInitialize.
#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}
