// The library menu's content read from list files: captions, full paths, and where damage ends the reading.

#include "core/library/LibraryMenu.h"

#include "LibraryListBytes.h"
#include "TestSupport.h"

#include <filesystem>

namespace zelicon {
namespace {

using test::ListBytes;

// Serves as a prefix for relative paths; the expected values are plain text, so nothing needs to
// exist there.
constexpr std::string_view kRoot = "/opt/zelicon/Library";

// The content as lines: "[name" opens a folder, "]" closes it, "caption = path" is a library.
std::vector<std::string> lines(const LibraryMenuContent &content)
{
    // Flattens the entries in their order, so nesting shows as the balance of "[" and "]" lines.
    // The list's root folder has no line of its own: a root without content gives an empty vector.
    std::vector<std::string> out;
    for (const LibraryMenuEntry &entry : content.entries) {
        switch (entry.kind) {
        case LibraryMenuEntry::Kind::FolderStart:
            out.push_back("[" + entry.caption);
            break;
        case LibraryMenuEntry::Kind::FolderEnd:
            out.push_back("]");
            break;
        case LibraryMenuEntry::Kind::Library:
            // The caption and the path are stored apart, joined by pathIndex; at() throws on an
            // index outside paths instead of reading past its end.
            out.push_back(entry.caption + " = " + content.paths.at(std::size_t(entry.pathIndex)));
            break;
        }
    }
    return out;
}

std::vector<std::string> menuOf(ListBytes &list) { return lines(readLibraryMenu(list.take(), kRoot)); }

TEST(LibraryMenu, CaptionsAndPaths)
{
    struct Case {
        const char *fault;
        ListBytes list;
        std::vector<std::string> expected;
    };
    // Each list is written in file order: a folder with its count of sub-folders, those
    // sub-folders, then libraries() with its count and the paths. Every folder therefore needs its
    // own libraries() call after its sub-folders, even for none. In the drag case libraries(1)
    // belongs to B, and the two libraries(0) behind it belong to A and the root. The array is not
    // const because menuOf takes its list by non-const reference.
    Case cases[] = {
        {"a root without folders or libraries", ListBytes().folder("Libraries", 0).libraries(0), {}},
        {"a Windows full path", ListBytes().folder("Libraries", 0).libraries(1).library("D:\\Icons\\a.icl"),
         {"a = D:\\Icons\\a.icl"}},
        {"a full path with a leading blank is trimmed",
         ListBytes().folder("Libraries", 0).libraries(1).library(" D:\\Icons\\a.icl"), {"a = D:\\Icons\\a.icl"}},
        {"a native full path", ListBytes().folder("Libraries", 0).libraries(1).library("/srv/icons/Space.ICL "),
         {"Space = /srv/icons/Space.ICL"}},
        {"relative at the root", ListBytes().folder("Libraries", 0).libraries(1).library("\\Name.icl"),
         {"Name = /opt/zelicon/Library/Name.icl"}},
        {"relative in the folder Web",
         ListBytes().folder("Libraries", 1).folder("Web", 0).libraries(1).library("\\Web\\Name.icl").libraries(0),
         {"[Web", "Name = /opt/zelicon/Library/Web/Name.icl", "]"}},
        // The stored place holds, not the place in the tree: after a drag the two differ.
        {"relative library dragged to other folders",
         ListBytes().folder("Libraries", 1).folder("A", 1).folder("B", 0).libraries(1).library("Sub\\Deep\\Name.icl")
             .libraries(0).libraries(0),
         {"[A", "[B", "Name = /opt/zelicon/Library/Sub/Deep/Name.icl", "]", "]"}},
        {"blanks of folder names stay, paths are trimmed",
         ListBytes().folder("Libraries", 1).folder(" Web ", 0).libraries(1).library(" \\Web\\ Name .icl ").libraries(0),
         {"[ Web ", " Name  = /opt/zelicon/Library/Web/ Name .icl", "]"}},
        {"same name in two folders, and two full paths",
         ListBytes().folder("Libraries", 2).folder("A", 0).libraries(2).library("\\A\\x.icl").library("/m/x.icl")
             .folder("B", 0).libraries(2).library("\\B\\x.icl").library("/n/x.icl").libraries(0),
         {"[A", "x = /opt/zelicon/Library/A/x.icl", "x = /m/x.icl", "]", "[B", "x = /opt/zelicon/Library/B/x.icl",
          "x = /n/x.icl", "]"}},
        {"folders come before libraries; duplicates stay",
         ListBytes().folder("Libraries", 2).folder("Web", 0).libraries(0).folder("Web", 0).libraries(0).libraries(2)
             .library("/a.icl").library("/a.icl"),
         {"[Web", "]", "[Web", "]", "a = /a.icl", "a = /a.icl"}},
        {"a blank path mid-folder ends the reading",
         ListBytes().folder("Libraries", 2).folder("A", 0).libraries(3).library("/1.icl").library("  ").library("/3.icl")
             .folder("B", 0).libraries(1).library("/4.icl").libraries(1).library("/5.icl"),
         {"[A", "1 = /1.icl", "]"}},
        {"a blank folder name ends the reading",
         ListBytes().folder("Libraries", 2).folder("A", 0).libraries(0).folder(" ", 0).libraries(0).libraries(1)
             .library("/5.icl"),
         {"[A", "]"}},
        {"negative counts read nothing",
         ListBytes().folder("Libraries", -5).libraries(-1).library("/never.icl"), {}},
        {"Tom & Jerry keeps its ampersand here",
         ListBytes().folder("Libraries", 1).folder("Tom & Jerry", 0).libraries(1).library("/t/Rock & Roll.icl").libraries(0),
         {"[Tom & Jerry", "Rock & Roll = /t/Rock & Roll.icl", "]"}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(menuOf(c.list), c.expected);
    }
}

TEST(LibraryMenu, PathsListEveryLibraryAfterNone)
{
    ListBytes list;
    // Folder A's library is read before the root's two, so the paths come out as A's, /b.icl and
    // C:\c.icl.
    list.folder("Libraries", 1).folder("A", 0).libraries(1).library("\\A\\a.icl").libraries(2).library("/b.icl").library(
        "C:\\c.icl");
    const LibraryMenuContent content = readLibraryMenu(list.take(), kRoot);
    EXPECT_EQ(content.paths,
              (std::vector<std::string>{"None", "/opt/zelicon/Library/A/a.icl", "/b.icl", "C:\\c.icl"}));
    std::vector<int> indexes;
    for (const LibraryMenuEntry &entry : content.entries) {
        if (entry.kind == LibraryMenuEntry::Kind::Library)
            indexes.push_back(entry.pathIndex);
    }
    // Index 0 is taken by "None", so the libraries count from 1, in the order they were read.
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
}

// Nesting deeper than 256 folders below the root ends the reading at that folder.
TEST(LibraryMenu, DeepNestingEndsTheReading)
{
    ListBytes list;
    list.folder("Libraries", 1);
    for (int depth = 1; depth <= 300; ++depth) {
        std::string name = "F";  // appended, not "F" + …, which gcc 12 warns about wrongly
        name += std::to_string(depth);
        // F1 to F299 each announce one sub-folder and F300 none, which makes a single chain.
        list.folder(name, depth < 300 ? 1 : 0);
    }
    // This record belongs to F300, the innermost folder. The 300 empty ones after it close F299 up
    // to F1, 299 folders, and then the root.
    list.libraries(1).library("/deepest.icl");
    for (int depth = 0; depth < 300; ++depth)
        list.libraries(0);
    const std::vector<std::string> menu = menuOf(list);
    // 256 folders opened and 256 closed make 512 lines, which leaves no room for /deepest.icl. The
    // openings come first, so F256 is at index 255.
    ASSERT_EQ(menu.size(), 512u);
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "]"), 256);
    EXPECT_EQ(menu[255], "[F256");
}

// Every cut of a list gives a prefix of the whole menu's folders and libraries, each folder closed.
TEST(LibraryMenu, CutFilesGiveWhatWasRead)
{
    // Closing lines are left out of the comparison because a cut makes them come early: a list cut
    // inside A closes A before b.icl, where the whole menu closes it after.
    const auto opened = [](const std::vector<std::string> &menu) {
        std::vector<std::string> out;
        std::copy_if(menu.begin(), menu.end(), std::back_inserter(out), [](const std::string &l) { return l != "]"; });
        return out;
    };
    ListBytes list;
    list.folder("Libraries", 2).folder("A", 0).libraries(2).library("\\A\\a.icl").library("/b.icl")
        .folder("B", 0).libraries(1).library("/c.icl").libraries(1).library("/d.icl");
    const Bytes bytes = list.take();
    const std::vector<std::string> whole = opened(lines(readLibraryMenu(bytes, kRoot)));
    // The six are folder A with a.icl and b.icl, folder B with c.icl, and the root's d.icl; a
    // smaller whole would weaken every prefix check below.
    ASSERT_EQ(whole.size(), 6u);
    // Starts at an empty file and stops one byte short of the full list, which was read above.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<std::string> menu = lines(readLibraryMenu(ByteView(bytes).first(size), kRoot));
        const long folders = std::count_if(menu.begin(), menu.end(), [](const std::string &l) { return l.starts_with("["); });
        EXPECT_EQ(std::count(menu.begin(), menu.end(), "]"), folders);
        const std::vector<std::string> read = opened(menu);
        // Must stop the test when it fails: std::equal is given no end for whole and would read
        // beyond it if read were longer.
        ASSERT_LE(read.size(), whole.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
    }
}

TEST(LibraryMenu, Files)
{
    test::ScratchFolder dir;
    // With no file the paths still hold "None" at index 0, so that entry does not depend on a list
    // being read.
    EXPECT_EQ(readLibraryMenuFile(dir.file("missing.l40"), kRoot).paths, std::vector<std::string>{"None"});
    EXPECT_TRUE(readLibraryMenuFile(dir.path(), kRoot).entries.empty());  // a folder is no list
    ListBytes list;
    test::writeFile(dir.file("brill35.l40"), list.folder("Libraries", 0).libraries(1).library("/a.icl").text());
    EXPECT_EQ(lines(readLibraryMenuFile(dir.file("brill35.l40"), kRoot)), std::vector<std::string>{"a = /a.icl"});
    // A list past the cap is not read at all (sparse, so the test writes almost nothing).
    std::filesystem::resize_file(dir.file("brill35.l40"), kMaxLibraryListBytes + 1);
    // The file still begins with the valid list that gave one library above, so the empty result
    // comes from its size and not from its content.
    EXPECT_TRUE(readLibraryMenuFile(dir.file("brill35.l40"), kRoot).entries.empty());
}

} // namespace
} // namespace zelicon
