// The main of every test program: tests run without a display, on Qt's offscreen platform unless the
// environment asks for another (the Xvfb tests set their own).

#include "TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    zelicon::test::sweepScratchFoldersAtExit();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
