// The Save as helper: where a save goes, and that the icon keeps its name and flag around it.

#include "librarian/model/uSaveIconAs.h"

#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"

#include "PreviewIcons.h"

namespace zelicon::librarian {
namespace {

// A table first checks how saveTarget decides between replacing the chosen file and writing into
// its folder, then the fixture runs real saves through SaveIconAs. The decision compares the last
// part of the chosen path with the derived names, and only one derived name that is exactly equal
// gives ReplaceChosen. The saves go through exporters taken from an initialised TIconIO and are
// judged by the files on disk and by the icon left in the list.
TEST(SaveTarget, OnlyTheChosenFileItselfIsReplaced)
{
    struct Case { const char *fault; std::string chosen; std::vector<std::string> derived; TSaveTarget target; };
    const Case cases[] = {
        {"an icon of the chosen name", "/d/star.ico", {"star.ico"}, TSaveTarget::ReplaceChosen},
        {"an image file carries its size and depth", "/d/star.png", {"star_32_32_256.PNG"}, TSaveTarget::IntoFolder},
        {"a blank is dropped from the derived name", "/d/my star.ico", {"mystar.ico"}, TSaveTarget::IntoFolder},
        {"names differ in case", "/d/STAR.ICO", {"STAR.ico"}, TSaveTarget::IntoFolder},
        {"several images", "/d/star.bmp", {"star.bmp", "star_16_16_16.BMP"}, TSaveTarget::IntoFolder},
        {"nothing written", "/d/star.ico", {}, TSaveTarget::IntoFolder},
    };
    for (const Case &c : cases)
        EXPECT_EQ(saveTarget(c.chosen, c.derived), c.target) << c.fault;
}

class SaveIconAsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        io.Init(dir.file("options.ini"));
        list.Add(test::iconOfFormats({{16, 16, 4}, {32, 32, 8}}, "kept name"));
        // The flag starts cleared, so a save that sets it and does not put it back is noticed.
        list.Icon(0)->SetModified(false);
    }
    test::ScratchFolder dir;
    TIconIO io;
    TQVIconList list;
};

TEST_F(SaveIconAsTest, TheIconKeepsItsNameAndFlag)
{
    const std::string out = dir.file("out");
    std::filesystem::create_directory(out);
    std::string error;
    // One file is written for each image, with colours counted from the bits: 4 bits give 16 and 8
    // bits give 256.
    ASSERT_TRUE(SaveIconAs(*io.FindExporter("bmp"), list, 0, out + "/three.bmp", "Page", error)) << error;
    EXPECT_TRUE(std::filesystem::exists(out + "/three_16_16_16.BMP"));
    EXPECT_TRUE(std::filesystem::exists(out + "/three_32_32_256.BMP"));
    EXPECT_EQ(list.Icon(0)->Name(), "kept name");
    EXPECT_FALSE(list.Icon(0)->Modified());
    ASSERT_TRUE(SaveIconAs(*io.FindExporter("ico"), list, 0, out + "/ .ico", "Page", error)) << error;
    EXPECT_TRUE(std::filesystem::exists(out + "/Page1.ico")) << "a name with no allowed character takes the base name";
    // The list holds one icon, so index 1 is past its end and has to fail with a text.
    EXPECT_FALSE(SaveIconAs(*io.FindExporter("ico"), list, 1, out + "/x.ico", "Page", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace zelicon::librarian
