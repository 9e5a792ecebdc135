/*
 * Checks the reading and writing of library lists: the string and number primitives first, then
 * paths in and out of the library folder, then the folder tree that both list formats load into.
 * Stream tests build their bytes with a ByteWriter and hand the view to a ByteReader, so the write
 * order in a test is the format the loader must follow. Tests that compare resolved paths point
 * the data folder at a scratch folder first, because relative names resolve against it. The later
 * tests feed broken or oversized lists and check that loading stays bounded.
 */
#include "core/library/uLibList.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include "base/AppPaths.h"

#include <cstdlib>
#include <filesystem>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

// Points the data folder at a scratch folder for one test.
class ScopedDataFolder : public test::ScopedEnv {
public:
    // LibraryFolder() answers the folder "Library" below the one named here, so this has to be in
    // place before a test resolves a path.
    explicit ScopedDataFolder(const std::string &folder) : ScopedEnv("ZELICON_HOME", folder.c_str()) {}
};

} // namespace

TEST(ListStreams, ReadBackWhatWasWritten)
{
    ByteWriter out;
    WriteStr(out, "Games");
    // The explicit length 8 keeps the embedded zero and the text after it in the string. Reading
    // ends the text at the zero and gives "cut", yet the number behind it still reads correctly.
    WriteStr(out, std::string("cut\0here", 8));
    WriteInt(out, -5);
    // A short string is one length byte followed by its text, written by hand here, while WriteStr
    // puts a two-byte length in front.
    out.u8(3);
    out.bytes(asBytes(std::string("abc")));
    out.u8(1);
    ByteReader in(out.view());
    std::string a, b, c;
    std::int32_t n = 0;
    std::uint8_t flag = 0;
    // The values carry no tags, so the reads must follow the order of the writes. The && chain
    // stops at the first failure, before later reads can run on misplaced bytes.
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

    // The length word is 10, low byte first, but two bytes follow it. The read has to fail and
    // leave the reader marked as failed.
    const std::vector<std::uint8_t> cut = {10, 0, 'a', 'b'};
    ByteReader short_(asBytes(cut));
    EXPECT_FALSE(ReadStr(short_, text));
    EXPECT_TRUE(short_.failed());
    // The length byte counts stored bytes, 4 here. 0xE9 is Latin-1 for an accented e and becomes
    // the two bytes C3 A9, so the text read back is 5 bytes long.
    const std::vector<std::uint8_t> latin = {4, 'C', 'a', 'f', 0xE9};
    ByteReader l(asBytes(latin));
    ASSERT_TRUE(ReadShortStr(l, text));
    EXPECT_EQ(text, "Caf\xC3\xA9");
}

TEST(LibraryPaths, ResolveAndMakeRelative)
{
    ScratchFolder dir;
    // Declared after the scratch folder, so it is destroyed before the folder is.
    ScopedDataFolder data(dir.path());
    const std::string library = dir.file("Library");
    EXPECT_EQ(LibraryFolder(), library);
    // A path with a drive letter counts as absolute and is left as it is, backslashes included.
    // Line for line below, a leading backslash still means the library folder, while a leading
    // slash means a native absolute path.
    EXPECT_EQ(ResolveLibraryPath("C:\\Icons\\a.icl"), "C:\\Icons\\a.icl");
    EXPECT_EQ(ResolveLibraryPath("a.icl"), library + "/a.icl");
    EXPECT_EQ(ResolveLibraryPath("\\a.icl"), library + "/a.icl");
    EXPECT_EQ(ResolveLibraryPath("Sub\\a.icl"), library + "/Sub/a.icl");
    EXPECT_EQ(ResolveLibraryPath("/home/u/a.icl"), "/home/u/a.icl");
    EXPECT_EQ(MakeLibraryPathRelative(library + "/Sub/a.icl"), "\\Sub\\a.icl");
    // "Library2" begins with the same text as "Library" but is another folder, so comparing the
    // prefix without the separator after it would be wrong. The next check has the library path in
    // the middle, where it must not match either.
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
    // The missing folders Web and Sub are created on the way, and the third argument receives the
    // full path of the copy.
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "\\Web\\Sub", copied));
    EXPECT_EQ(copied, library + "/Web/Sub/Tools.icl");
    EXPECT_EQ(test::readFile(copied), "icons");
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "\\Web\\Sub", copied));
    EXPECT_EQ(copied, library + "/Web/Sub/Tools1.icl") << "a number before the extension";
    // Slashes and a trailing separator lead to the same folder as the backslash form. Tools.icl
    // and Tools1.icl are taken by now, so the next free number is 2.
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "/Web/Sub/", copied));
    EXPECT_EQ(copied, library + "/Web/Sub/Tools2.icl");

    // Already below the library folder: nothing is copied.
    std::string same;
    // The path still names Tools2.icl, with blanks around it that are trimmed before the test for
    // being inside the library folder. Without that trim the source would look like an outside
    // file.
    ASSERT_TRUE(CopyIntoLibraryFolder(" " + copied + " ", "\\Other", same));
    EXPECT_EQ(same, copied);
    EXPECT_FALSE(std::filesystem::exists(library + "/Other"));

    // A catalogue text from a file cannot lead out of the library folder.
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "\\..\\..\\..\\tmp\\.\\x", copied));
    // The parts "." and ".." are dropped rather than followed, which leaves tmp and x as plain
    // folders below the library.
    EXPECT_EQ(copied, library + "/tmp/x/Tools.icl");
    ASSERT_TRUE(CopyIntoLibraryFolder(dir.file("Tools.icl"), "", copied));
    EXPECT_EQ(copied, library + "/Tools.icl");

    EXPECT_FALSE(CopyIntoLibraryFolder(dir.file("missing.icl"), "\\", copied));
    EXPECT_FALSE(std::filesystem::exists(library + "/missing.icl")) << "a failed copy leaves nothing";
}

// ---- legacy lists ------------------------------------------------------------------------------------

#include "core/config/IniFile.h"

namespace {

// The length is a single byte, so the text must not exceed 255 bytes. At 256 the cast would wrap
// to 0 and the reader would take the text for the next field.
void writeShort(ByteWriter &out, const std::string &text)
{
    out.u8(static_cast<std::uint8_t>(text.size()));
    out.bytes(asBytes(text));
}

// One library record in stream order: name, file, a four-byte icon count with the low byte first,
// and a lock byte. With both strings empty it takes 1 + 1 + 4 + 1 = 7 bytes.
void writeLibrary(ByteWriter &out, const std::string &name, const std::string &file, std::int32_t icons, bool locked)
{
    writeShort(out, name);
    writeShort(out, file);
    out.i32le(icons);
    out.u8(locked ? 1 : 0);
}

} // namespace

// A blank parent marks the root, whose path is a lone backslash whatever its name. Otherwise the
// path joins parent and name with one backslash, not doubled when the parent already is the root
// path. The section joins the untrimmed parent and the name with a hyphen, as the two blanks kept
// in the second case show.
TEST(TFolder, PathAndSectionRules)
{
    struct Case { const char *name; const char *parent; const char *path; const char *section; };
    const Case cases[] = {
        {"Libraries", "", "\\", "-Libraries"},
        {"Libraries", "  ", "\\", "  -Libraries"},
        {"Tools", "\\", "\\Tools", "\\-Tools"},
        {"Icons", "\\Tools", "\\Tools\\Icons", "\\Tools-Icons"},
        {"Tools", "-Libraries", "-Libraries\\Tools", "-Libraries-Tools"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + std::string(" in ") + c.parent);
        const TFolder folder(c.name, c.parent);
        EXPECT_EQ(folder.Path, c.path);
        EXPECT_EQ(folder.Section, c.section);
        EXPECT_TRUE(folder.IsExpand);
    }
}

TEST(TFolder, ReadsTheIniForm)
{
    ScratchFolder dir;
    ScopedDataFolder data(dir.path());
    // Child folders are found by section name: the parent's section, a hyphen and the folder's
    // name. So "Deep" inside "Tools" is read from [-Libraries-Tools-Deep].
    const IniFile ini = IniFile::fromText(
        "[-Libraries]\n"
        "LibraryCount=3\nIsExpand=0\n"
        "LibraryName0=Games\nLibraryFileName0=\\Games.icl\nLibraryIconCount0=12\nLibraryLocked0=1\n"
        "LibraryName1=\nLibraryFileName1=\\Blank.icl\n"
        "LibraryName2=Abs\nLibraryFileName2=/home/u/abs.icl\n"
        "FolderCount=3\nFolderName0=Tools\nFolderName1=\nFolderName2=tools\n"
        "[-Libraries-Tools]\n"
        "LibraryCount=1\nLibraryName0=Hammer\nLibraryFileName0=Sub\\Hammer.icl\n"
        "FolderCount=1\nFolderName0=Deep\n"
        "[-Libraries-Tools-Deep]\nLibraryCount=1\nLibraryName0=D\nLibraryFileName0=\\D.icl\n");
    TFolder root("Libraries", "");
    root.LoadFromIni(ini);
    EXPECT_FALSE(root.IsExpand);
    ASSERT_EQ(root.LibraryCount(), 2) << "the entry with a blank name is dropped";
    EXPECT_EQ(root.Library(0)->LibraryName, "Games");
    EXPECT_EQ(root.Library(0)->LibraryFileName, dir.file("Library/Games.icl"));
    EXPECT_EQ(root.Library(0)->LibraryIconCount, 12);
    EXPECT_TRUE(root.Library(0)->LibraryLocked);
    // The dropped entry leaves no gap: what the file numbers 2 is at index 1 in the list.
    EXPECT_EQ(root.Library(1)->LibraryFileName, "/home/u/abs.icl");
    ASSERT_EQ(root.FolderCount(), 1) << "blank and repeated folder names are dropped";
    const TFolder *tools = root.Folder(0);
    EXPECT_EQ(tools->Section, "-Libraries-Tools");
    EXPECT_EQ(tools->Library(0)->LibraryFileName, dir.file("Library/Sub/Hammer.icl"));
    ASSERT_EQ(tools->FolderCount(), 1);
    EXPECT_EQ(tools->Folder(0)->Library(0)->LibraryName, "D");
    // The search goes through the whole tree, here two levels down to "Deep", and compares the
    // resolved path instead of the text stored in the INI.
    EXPECT_EQ(root.FindLibrary(dir.file("Library/D.icl"))->LibraryName, "D");
    EXPECT_EQ(root.FindFolder("TOOLS"), tools);
    // An index outside the list answers null, on either side of the range. Loops elsewhere in
    // these tests rely on that to end.
    EXPECT_EQ(root.Folder(5), nullptr);
    EXPECT_EQ(root.Library(-1), nullptr);
}

TEST(TFolder, HugeCountsInAnEditedIniDoNotHang)
{
    // Both counts are the largest 32-bit signed value, with one folder name behind them. A loop
    // that trusted them would look up some two billion missing keys for each.
    const IniFile ini = IniFile::fromText("[-Libraries]\nLibraryCount=2147483647\nFolderCount=2147483647\nFolderName0=A\n");
    TFolder root("Libraries", "");
    root.LoadFromIni(ini);
    EXPECT_EQ(root.LibraryCount(), 0);
    EXPECT_EQ(root.FolderCount(), 1);
}

TEST(TFolder, ReadsTheStreamForm)
{
    ScratchFolder dir;
    ScopedDataFolder data(dir.path());
    ByteWriter out;
    // A folder's body is its library count, the expanded flag, the library records, the folder
    // count and then each child as a name followed by a body of the same form. The root has no
    // name in the stream.
    out.i32le(2);
    out.u8(1);
    writeLibrary(out, "Games", "\\Games.icl", 5, false);
    writeLibrary(out, " ", "\\Skipped.icl", 1, false);
    out.i32le(2);
    writeShort(out, "");            // a blank folder: its subtree is read and dropped
    out.i32le(1), out.u8(0);
    writeLibrary(out, "Lost", "\\Lost.icl", 1, true);
    out.i32le(0);
    writeShort(out, "Tools");
    out.i32le(1), out.u8(0);
    writeLibrary(out, "Hammer", "\\Tools\\Hammer.icl", 7, true);
    out.i32le(0);
    ByteReader in(out.view());
    TFolder root("Libraries", "");
    ASSERT_TRUE(root.LoadFromStream(in));
    // Reaching the end shows that the blank folder's subtree was consumed in full. If it had been
    // skipped without reading, "Tools" would have been read from the wrong place.
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(root.LibraryCount(), 1);
    ASSERT_EQ(root.FolderCount(), 1);
    const TFolder *tools = root.Folder(0);
    EXPECT_EQ(tools->Name, "Tools");
    // In the stream form a child takes its parent's path, a lone backslash for the root, which
    // gives "\Tools".
    EXPECT_EQ(tools->Path, "\\Tools");
    EXPECT_FALSE(tools->IsExpand);
    EXPECT_EQ(tools->Library(0)->LibraryFileName, dir.file("Library/Tools/Hammer.icl"));
    EXPECT_TRUE(tools->Library(0)->LibraryLocked);
    EXPECT_EQ(root.FindLibrary(dir.file("Library/Lost.icl")), nullptr);
}

TEST(TFolder, StreamCutShortOrHostileEndsCleanly)
{
    ByteWriter out;
    out.i32le(1), out.u8(1);
    writeLibrary(out, "A", "\\a.icl", 1, false);
    out.i32le(1);
    writeShort(out, "Sub");
    out.i32le(1), out.u8(1);
    writeLibrary(out, "B", "\\b.icl", 1, false);
    out.i32le(0);
    const Bytes full = out.take();
    // Tries each length short of the full data, so the cut falls once at every position, inside
    // counts, strings and records alike.
    for (std::size_t size = 0; size < full.size(); ++size) {
        ByteReader in(ByteView(full).first(size));
        TFolder root("Libraries", "");
        // A cut inside a record fails; a cut before a count's records reads as fewer of them. Either
        // way the list keeps what came before the cut.
        root.LoadFromStream(in);
        EXPECT_LE(root.LibraryCount(), 1) << "cut at " << size;
        EXPECT_LE(root.FolderCount(), 1) << "cut at " << size;
        // The count, the flag and record "A" take 4 + 1 + 14 = 19 bytes, so a cut longer than 20
        // has that library complete and it must survive.
        if (size > 20) {
            EXPECT_EQ(root.LibraryCount(), 1) << "cut at " << size;
        }
    }
    ByteReader whole(full);
    TFolder root("Libraries", "");
    EXPECT_TRUE(root.LoadFromStream(whole));
    EXPECT_EQ(root.Folder(0)->LibraryCount(), 1);
    // Deep nesting: each folder claims one child, 5000 levels deep.
    ByteWriter deep;
    for (int i = 0; i < 5000; ++i) {
        // The first body belongs to the root, which has no name in front.
        if (i > 0)
            writeShort(deep, "d");
        deep.i32le(0), deep.u8(1), deep.i32le(1);
    }
    ByteReader in(deep.view());
    // Each level adds 2 bytes to the path, about 512 at level 256, so the depth limit ends this
    // read well before the path limit of 4096 could.
    EXPECT_FALSE(root.LoadFromStream(in)) << "reading stops at the depth limit";
    int depth = 0;
    for (const TFolder *f = &root; f->FolderCount() == 1; f = f->Folder(0))
        ++depth;
    // The root still held "Sub" from the load before. A leftover second child would end the walk
    // at 0, so this also shows that loading replaces the old content.
    EXPECT_EQ(depth, 256);
    ByteWriter counts;
    // Behind the flag lie just the four bytes of the folder count, fewer than the 7 of the
    // smallest library record, and nothing follows that count. Both lists therefore come out empty
    // without an error.
    counts.i32le(-1), counts.u8(1), counts.i32le(-1);
    ByteReader c(counts.view());
    EXPECT_TRUE(root.LoadFromStream(c)) << "counts beyond what the data can hold read as what it holds";
}

TEST(TFolder, HostileStreamsStayCheap)
{
    // Long names nested deep: every folder would hold a copy of all the names above it.
    ByteWriter deep;
    deep.i32le(0), deep.u8(1), deep.i32le(1);
    // Each level adds a backslash and 255 letters, 256 bytes. Sixteen levels make exactly 4096,
    // and the seventeenth would pass it. With 250 levels the data stays under the depth limit of
    // 256, so the path length is what stops the read.
    for (int i = 0; i < 250; ++i) {
        writeShort(deep, std::string(255, 'n'));
        // The last folder claims no child, so the data is complete and the failure below cannot
        // come from a cut stream.
        deep.i32le(0), deep.u8(1), deep.i32le(i + 1 < 250 ? 1 : 0);
    }
    ByteReader in(deep.view());
    TFolder root("Libraries", "");
    EXPECT_FALSE(root.LoadFromStream(in)) << "reading stops where a path would pass 4096 bytes";
    std::size_t longest = 0;
    for (const TFolder *f = &root; f; f = f->Folder(0))
        longest = std::max(longest, f->Path.size());
    EXPECT_LE(longest, 4096u);

    // Many libraries in one folder: each is checked against the others without a scan of the list.
    ByteWriter many;
    // Comparing each new record with all before it would take about 80000 * 80000 / 2, or 3.2
    // billion, comparisons. The names are all alike because the file path is what identifies a
    // library.
    many.i32le(80000), many.u8(1);
    for (int i = 0; i < 80000; ++i)
        writeLibrary(many, "L", "/lib/" + std::to_string(i) + ".icl", 1, false);
    many.i32le(0);
    ByteReader m(many.view());
    TFolder big("Libraries", "");
    ASSERT_TRUE(big.LoadFromStream(m));
    EXPECT_EQ(big.LibraryCount(), 80000);
    EXPECT_EQ(big.FindLibrary("/lib/79999.icl")->LibraryName, "L");
}

TEST(TFolder, AddRefusesDuplicates)
{
    TFolder root("Libraries", "");
    ASSERT_TRUE(root.AddFolder(std::make_unique<TFolder>("Tools", root.Path)));
    // Folder names compare without regard to case, so "tools" collides with "Tools".
    EXPECT_FALSE(root.AddFolder(std::make_unique<TFolder>("tools", root.Path)));
    EXPECT_EQ(root.LastError, "The folder already exists");
    ASSERT_TRUE(root.Folder(0)->AddLibrary({"A", "/x/a.icl", false, 0}));
    // The file was added to the child folder, yet the root refuses it: a folder looks through its
    // whole subtree before it accepts a library.
    EXPECT_FALSE(root.AddLibrary({"B", "/x/a.icl", false, 0})) << "a record below counts";
    EXPECT_EQ(root.LastError, "The library already exists");
    EXPECT_TRUE(root.AddLibrary({"C", "/x/A.icl", false, 0})) << "native paths compare exactly";
    root.Clear();
    EXPECT_EQ(root.FolderCount(), 0);
    EXPECT_EQ(root.LibraryCount(), 0);
}
