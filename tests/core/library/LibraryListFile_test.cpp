// The library list file's walker and writer over bytes built in the tests.
#include "core/library/LibraryListFile.h"

#include "core/library/uLibList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelicon;

namespace {

// Records the walker's events as text: "[name", "lib path icons opens", "]".
struct Recorder final : ListRecordVisitor {
    std::vector<std::string> events;
    int depth = 0;
    int deepest = 0;
    void folderStart(const std::string &name, int d) override
    {
        events.push_back("[" + name);
        EXPECT_EQ(d, depth);
        deepest = std::max(deepest, ++depth);
    }
    void library(const std::string &path, std::int32_t icons, std::int32_t opens) override
    {
        events.push_back("lib " + path + " " + std::to_string(icons) + " " + std::to_string(opens));
    }
    void folderEnd() override
    {
        events.push_back("]");
        --depth;
    }
};

// The file of a root "Libraries" with a folder "Games" holding one library, and one library in the root.
Bytes sampleList()
{
    LibraryListWriter out(4);
    out.folderStart("Libraries", 1);
    out.folderStart("Games", 0);
    out.libraries(1);
    out.library("\\Games\\Space.icl", 12, 3);
    out.libraries(1);
    out.library("/home/u/Tools.icl", 0, 1);
    return out.take();
}

const std::vector<std::string> kSampleEvents = {
    "[Libraries", "[Games", "lib \\Games\\Space.icl 12 3", "]", "lib /home/u/Tools.icl 0 1", "]",
};

} // namespace

TEST(LibraryListFile, WritesAndWalksTheRecords)
{
    const Bytes bytes = sampleList();
    Recorder seen;
    EXPECT_TRUE(walkLibraryList(bytes, ListLayout::Counts, seen));
    EXPECT_EQ(seen.events, kSampleEvents);

    ByteWriter old;
    old.i32le(2);
    WriteStr(old, "Libraries");
    old.i32le(0);
    old.i32le(2);
    WriteStr(old, "\\a.icl");
    WriteStr(old, "D:\\Icons\\My.icl");
    Recorder paths;
    EXPECT_TRUE(walkLibraryList(old.view(), ListLayout::PathOnly, paths));
    EXPECT_EQ(paths.events, (std::vector<std::string>{"[Libraries", "lib \\a.icl 0 0", "lib D:\\Icons\\My.icl 0 0", "]"}));
}

TEST(LibraryListFile, EveryCutEndsBalancedAndPartial)
{
    const Bytes bytes = sampleList();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        Recorder seen;
        EXPECT_FALSE(walkLibraryList(ByteView(bytes).first(size), ListLayout::Counts, seen));
        EXPECT_EQ(seen.depth, 0) << "every folder started is ended";
        // What was reported is the start of the whole file's events, apart from the closing brackets.
        std::size_t matched = 0;
        while (matched < seen.events.size() && seen.events[matched] == kSampleEvents[matched])
            ++matched;
        for (std::size_t i = matched; i < seen.events.size(); ++i)
            EXPECT_EQ(seen.events[i], "]");
    }
}

TEST(LibraryListFile, BlankNamesAndPathsEndTheRead)
{
    struct Case {
        const char *fault;
        const char *folder;
        const char *path;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"blank sub-folder name", "  ", "\\a.icl", {"[Libraries", "]"}},
        {"empty sub-folder name", "", "\\a.icl", {"[Libraries", "]"}},
        {"blank library path", "Sub", " \t", {"[Libraries", "[Sub", "]", "]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        LibraryListWriter out(9);
        out.folderStart("Libraries", 1);
        out.folderStart(c.folder, 0);
        out.libraries(2);
        out.library(c.path, 1, 1);
        out.library("\\never.icl", 1, 1);
        out.libraries(1);
        out.library("\\never-either.icl", 1, 1);
        Recorder seen;
        EXPECT_FALSE(walkLibraryList(out.take(), ListLayout::Counts, seen));
        EXPECT_EQ(seen.events, c.events);
    }
    LibraryListWriter blankRoot(1);
    blankRoot.folderStart("", 0);
    blankRoot.libraries(0);
    Recorder none;
    EXPECT_FALSE(walkLibraryList(blankRoot.take(), ListLayout::Counts, none));
    EXPECT_TRUE(none.events.empty());
}

TEST(LibraryListFile, HostileCountsAndNesting)
{
    // A million folders, each claiming one sub-folder: the read stops at the depth cap, without recursion.
    LibraryListWriter deep(0);
    for (int i = 0; i < 1000000; ++i)
        deep.folderStart("d", 1);
    Recorder nested;
    EXPECT_FALSE(walkLibraryList(deep.take(), ListLayout::Counts, nested));
    EXPECT_EQ(nested.deepest, kMaxListDepth + 1) << "the root and 256 levels below it";
    EXPECT_EQ(nested.depth, 0);

    // Counts of 2^31 - 1 end with the data; negative counts mean none.
    LibraryListWriter huge(0);
    huge.folderStart("Libraries", 0x7FFFFFFF);
    huge.folderStart("A", -5);
    huge.libraries(0x7FFFFFFF);
    huge.library("\\a.icl", 1, 2);
    Recorder many;
    EXPECT_FALSE(walkLibraryList(huge.take(), ListLayout::Counts, many));
    EXPECT_EQ(many.events, (std::vector<std::string>{"[Libraries", "[A", "lib \\a.icl 1 2", "]", "]"}));

    LibraryListWriter negative(0);
    negative.folderStart("Libraries", -1);
    negative.libraries(-7);
    Recorder empty;
    EXPECT_TRUE(walkLibraryList(negative.take(), ListLayout::Counts, empty));
    EXPECT_EQ(empty.events, (std::vector<std::string>{"[Libraries", "]"}));
}

TEST(LibraryListFile, ReadsAsManyBytesAsTheStringHolds)
{
    // A string longer than the 2048 bytes kept is consumed whole, so the records after it still line up.
    LibraryListWriter out(2);
    out.folderStart(std::string(3000, 'n'), 0);
    out.libraries(1);
    out.library("\\after.icl", 4, 5);
    Recorder seen;
    EXPECT_TRUE(walkLibraryList(out.take(), ListLayout::Counts, seen));
    ASSERT_EQ(seen.events.size(), 3u);
    EXPECT_EQ(seen.events[0], "[" + std::string(kMaxListStringBytes, 'n'));
    EXPECT_EQ(seen.events[1], "lib \\after.icl 4 5");
}
