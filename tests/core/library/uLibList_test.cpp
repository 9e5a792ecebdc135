#include "core/library/uLibList.h"

#include "TestSupport.h"

#include "base/AppPaths.h"

#include <cstdlib>
#include <filesystem>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

// Points the data folder at a scratch folder for one test.
class ScopedDataFolder {
public:
    explicit ScopedDataFolder(const std::string &folder) { setenv("ZELICON_HOME", folder.c_str(), 1); }
    ~ScopedDataFolder() { unsetenv("ZELICON_HOME"); }
};

} // namespace

TEST(ListStreams, ReadBackWhatWasWritten)
{
    ByteWriter out;
    WriteStr(out, "Games");
    WriteStr(out, std::string("cut\0here", 8));
    WriteInt(out, -5);
    out.u8(3);
    out.bytes(asBytes(std::string("abc")));
    out.u8(1);
    ByteReader in(out.view());
    std::string a, b, c;
    std::int32_t n = 0;
    std::uint8_t flag = 0;
    ASSERT_TRUE(ReadStr(in, a) && ReadStr(in, b) && ReadInt(in, n) && ReadShortStr(in, c) && ReadByte(in, flag));
    EXPECT_EQ(a, "Games");
    EXPECT_EQ(b, "cut");
    EXPECT_EQ(n, -5);
    EXPECT_EQ(c, "abc");
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(in.atEnd());
}

TEST(ListStreams, OverLongAndCutShortStrings)
{
    ByteWriter out;
    WriteStr(out, std::string(3000, 'x'));
    WriteInt(out, 42);
    ByteReader in(out.view());
    std::string text;
    std::int32_t n = 0;
    ASSERT_TRUE(ReadStr(in, text));
    EXPECT_EQ(text.size(), kMaxListStringBytes) << "at most 2048 bytes are kept";
    ASSERT_TRUE(ReadInt(in, n)) << "the whole stated length was consumed, so the stream stays aligned";
    EXPECT_EQ(n, 42);

    const std::vector<std::uint8_t> cut = {10, 0, 'a', 'b'};
    ByteReader short_(asBytes(cut));
    EXPECT_FALSE(ReadStr(short_, text));
    EXPECT_TRUE(short_.failed());
    const std::vector<std::uint8_t> latin = {4, 'C', 'a', 'f', 0xE9};
    ByteReader l(asBytes(latin));
    ASSERT_TRUE(ReadShortStr(l, text));
    EXPECT_EQ(text, "Caf\xC3\xA9");
}

TEST(LibraryPaths, ResolveAndMakeRelative)
{
    ScratchFolder dir;
    ScopedDataFolder data(dir.path());
    const std::string library = dir.file("Library");
    EXPECT_EQ(LibraryFolder(), library);
    EXPECT_EQ(ResolveLibraryPath("C:\\Icons\\a.icl"), "C:\\Icons\\a.icl");
    EXPECT_EQ(ResolveLibraryPath("a.icl"), library + "/a.icl");
    EXPECT_EQ(ResolveLibraryPath("\\a.icl"), library + "/a.icl");
    EXPECT_EQ(ResolveLibraryPath("Sub\\a.icl"), library + "/Sub/a.icl");
    EXPECT_EQ(ResolveLibraryPath("/home/u/a.icl"), "/home/u/a.icl");
    EXPECT_EQ(MakeLibraryPathRelative(library + "/Sub/a.icl"), "\\Sub\\a.icl");
    EXPECT_EQ(MakeLibraryPathRelative(library + "2/x.icl"), library + "2/x.icl") << "only below the folder";
    EXPECT_EQ(MakeLibraryPathRelative("/elsewhere" + library + "/x.icl"), "/elsewhere" + library + "/x.icl");
}

TEST(LibraryPaths, CopyIntoLibraryFolder)
{
    ScratchFolder dir;
    ScopedDataFolder data(dir.path());
    const std::string library = dir.file("Library");
    test::writeFile(dir.file("Tools.icl"), "icons");
    std::string copied;
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "\\Web\\Sub", copied));
    EXPECT_EQ(copied, library + "/Web/Sub/Tools.icl");
    EXPECT_EQ(test::readFile(copied), "icons");
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "\\Web\\Sub", copied));
    EXPECT_EQ(copied, library + "/Web/Sub/Tools1.icl") << "a number before the extension";
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "/Web/Sub/", copied));
    EXPECT_EQ(copied, library + "/Web/Sub/Tools2.icl");

    // Already below the library folder: nothing is copied.
    std::string same;
    ASSERT_TRUE(CopyIntoLibraryFolder(" " + copied + " ", "\\Other", same));
    EXPECT_EQ(same, copied);
    EXPECT_FALSE(std::filesystem::exists(library + "/Other"));

    // A catalogue text from a file cannot lead out of the library folder.
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "\\..\\..\\..\\tmp\\.\\x", copied));
    EXPECT_EQ(copied, library + "/tmp/x/Tools.icl");
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "", copied));
    EXPECT_EQ(copied, library + "/Tools.icl");

    EXPECT_FALSE(CopyIntoLibraryFolder(dir.file("missing.icl"), "\\", copied));
    EXPECT_FALSE(std::filesystem::exists(library + "/missing.icl")) << "a failed copy leaves nothing";
}
