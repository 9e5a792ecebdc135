// The main of the document's tests: a QCoreApplication, so that the document is shown to need no
// widgets and no window system.

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    zelicon::test::sweepScratchFoldersAtExit();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
