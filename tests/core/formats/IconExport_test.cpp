// The icon exporter's failure to open a file for writing: the library's fixed text, then the file and the system's
// reason.

#include "core/formats/uPlugInImp.h"

#include "IconBlocks.h"
#include "TestSupport.h"

#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelicon {
namespace {

TEST(IconExport, AFileThatCannotBeOpenedIsNamedWithItsReason)
{
    // The plain file planted here makes any path that goes through it as a folder fail with the
    // system's "Not a directory" error.
    test::ScratchFolder dir;
    test::writeFile(dir.file("a file"), "x");
    TQVIconList list;
    auto icon = std::make_unique<TQVIcon>();
    ASSERT_TRUE(icon->AddImage(qvicon::test::makeIconBlock({.width = 16, .height = 16, .bitCount = 4})));
    list.Add(std::move(icon));
    const std::vector<int> first {0};

    struct Case {
        const char *fault;
        std::string folder;
        const char *reason;
    };
    // Each folder fails for its own system reason, so a fixed reason in the message could not pass
    // both cases. The second name has 300 characters, over the 255 that common file systems allow
    // for one path part.
    const Case cases[] = {
        {"a folder below a file", dir.file("a file/icons"), "Not a directory"},
        {"a folder name too long to make", dir.file(std::string(300, 'x')), "File name too long"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TIconExport_Icon exporter;
        int exported = 0;
        ASSERT_FALSE(exporter.Export(list, first, false, 0, 0, c.folder, "Page", exported));
        EXPECT_EQ(exported, 0);
        const std::string &text = exporter.LastError;
        EXPECT_EQ(text.substr(0, text.find('\n')), "Error Opening File for Writing");
        // The list index 0 in "first" is expected to give the file number 1, so base name "Page"
        // becomes Page1.ico, quoted with its full folder.
        EXPECT_NE(text.find("\"" + c.folder + "/Page1.ico\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

} // namespace
} // namespace zelicon
