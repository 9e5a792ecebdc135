// Desktop links: exact content, escapes, the name limit, and desktop-file-validate as the oracle.

#include "platform/DesktopLink.h"

#include "base/FolderWalk.h"
#include "base/TextUtil.h"

#include "TestSupport.h"

#include <sys/stat.h>

namespace zelicon {
namespace {

// The content is compared byte for byte, so the order of the keys and the final line feed count
// too. In the second case "#" becomes %23, "%" becomes %25 and "Ä", two bytes in UTF-8, becomes
// %C3%84, while the slashes stay. In the third case the leading blank of the name is written as
// \s, but blanks inside a name stay as they are.
TEST(DesktopLink, Content)
{
    struct Case {
        const char *fault;
        std::string title;
        std::string target;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "Shortcut to Games", "/home/u/Games.icl",
         "[Desktop Entry]\nType=Link\nName=Shortcut to Games\nURL=file:///home/u/Games.icl\n"},
        {"the URL is percent-encoded", "Shortcut to a b", "/home/u/a b#1%/Ä.icl",
         "[Desktop Entry]\nType=Link\nName=Shortcut to a b\nURL=file:///home/u/a%20b%231%25/%C3%84.icl\n"},
        {"escapes in the name", " lead\\back\nline\ttab\rcr", "/x.icl",
         "[Desktop Entry]\nType=Link\nName=\\slead\\\\back\\nline\\ttab\\rcr\nURL=file:///x.icl\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(desktopLinkContent(c.title, c.target), c.expected);
    }
}

TEST(DesktopLink, LongNamesAreCutOnACharacterBoundary)
{
    std::string title = "Shortcut to ";
    // Starts at 12 bytes and grows by 3 bytes a character, so it stops at 402.
    while (title.size() < 400)
        title += "图";
    const std::string path = desktopLinkPath("/home/u/Desktop", title);
    const std::string name(fileName(path));
    // 255 bytes is the usual Linux limit for a file name. With 8 bytes for ".desktop", 247 remain:
    // the 12 of the prefix and 78 whole characters make 246, so the name has 254 bytes. A cut at
    // byte 247 would split a character and fail the UTF-8 check.
    EXPECT_LE(name.size(), 255u);
    EXPECT_GT(name.size(), 250u);
    EXPECT_TRUE(isValidUtf8(name));
    EXPECT_TRUE(endsWithAscii(name, ".desktop"));
    EXPECT_EQ(desktopLinkPath("/home/u/Desktop/", "Shortcut to Games"), "/home/u/Desktop/Shortcut to Games.desktop");
}

TEST(DesktopLink, WrittenOwnerExecutableAndReplaced)
{
    test::ScratchFolder desktop;
    std::string error;
    // The first write meets a file with other content, the second one with the same content. Both
    // must replace it, leaving a single entry rather than a numbered copy.
    test::writeFile(desktop.file("Shortcut to Games.desktop"), "old");
    ASSERT_TRUE(writeDesktopLink(desktop.path(), "Shortcut to Games", "/l/Games.icl", error)) << error;
    ASSERT_TRUE(writeDesktopLink(desktop.path(), "Shortcut to Games", "/l/Games.icl", error)) << error;
    const std::vector<FolderEntry> files = listFolder(desktop.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(test::readFile(files[0].path), desktopLinkContent("Shortcut to Games", "/l/Games.icl"));
    struct stat info {};
    ASSERT_EQ(::stat(files[0].path.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);

    EXPECT_FALSE(writeDesktopLink(desktop.file("missing"), "Shortcut to Games", "/l/Games.icl", error));
    EXPECT_FALSE(error.empty());
}

TEST(DesktopLink, AcceptedByDesktopFileValidate)
{
    ZELICON_REQUIRE_TOOL("desktop-file-validate");
    test::ScratchFolder desktop;
    // The second name brings a backslash, a tab, URL characters and non-ASCII text through both
    // the file name and the entry's keys.
    for (const std::string library : {"Games", " odd \\ name\t#1 % Ä 图标"}) {
        SCOPED_TRACE(library);
        std::string error;
        ASSERT_TRUE(writeDesktopLink(desktop.path(), "Shortcut to " + library, "/l/" + library + ".icl", error));
        const test::ToolResult result =
            test::runTool("desktop-file-validate", {desktopLinkPath(desktop.path(), "Shortcut to " + library)});
        EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
        EXPECT_EQ(result.output.find("error"), std::string::npos) << result.output;
    }
}

} // namespace
} // namespace zelicon
