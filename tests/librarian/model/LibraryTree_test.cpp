// The Libraries pane's tree without widgets: the list file it writes and reads, the restore from the
// backup, the import of the older lists, categories, counts and the commands' rules and texts.

#include "librarian/model/LibraryTree.h"

#include "core/library/LibraryListFile.h"
#include "core/library/uLibList.h"
#include "base/TextUtil.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <filesystem>
#include <sys/stat.h>

namespace zelicon::librarian {
namespace {

using test::readFile;
using test::ScratchFolder;
using test::writeFile;
namespace fs = std::filesystem;

// A scratch data folder with its Library folder, for one test.
struct DataFolder {
    ScratchFolder dir;
    // Declared after dir because its initializer uses dir.path(). Members are destroyed in reverse
    // order, so the environment override ends before the folder it points to is removed.
    test::ScopedEnv home{"ZELICON_HOME", dir.path().c_str()};
    DataFolder() { fs::create_directories(library()); }
    std::string file(const std::string &name) const { return dir.file(name); }
    std::string library() const { return dir.file("Library"); }
    std::string library(const std::string &name) const { return dir.file("Library/" + name); }
    // An icon library file (any bytes do for the list).
    std::string makeIcl(const std::string &path) const
    {
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, "icl");
        return path;
    }
};

// The tree as lines "  name" for folders and "  name=path icons opens" for libraries, indented by depth.
std::string dump(const TLibraryTree &tree)
{
    std::string out;
    std::vector<std::pair<const LibraryNode *, int>> pending;
    for (int i = tree.Holder()->ChildCount() - 1; i >= 0; --i)
        pending.emplace_back(tree.Holder()->Child(i), 0);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        out += std::string(2 * depth, ' ') + node->Caption();
        if (node->isLibrary())
            out += "=" + node->Item()->Path + " " + std::to_string(node->Item()->IconCount) + " " +
                   std::to_string(node->Item()->OpenCount);
        out += "\n";
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            pending.emplace_back(node->Child(i), depth + 1);
    }
    return out;
}

Bytes fileBytes(const std::string &path)
{
    const std::string text = readFile(path);
    const auto *data = reinterpret_cast<const std::byte *>(text.data());
    return Bytes(data, data + text.size());
}

void writeBytes(const std::string &path, const Bytes &bytes)
{
    writeFile(path, std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

TEST(LibraryListSave, WorkedExampleGivesTheExactBytes)
{
    DataFolder data;
    TLibraryTree tree;
    // Loading comes first even with no file there: it makes the root, and a save before any load
    // writes nothing.
    ASSERT_TRUE(tree.LoadLibraryList());
    LibraryNode *games = tree.AddFolder(tree.Root(), "Games");
    ASSERT_TRUE(tree.AddLibraryNode(data.library("Games/Space.icl"), games, 7, 2));
    ASSERT_TRUE(tree.SaveLibraryList());

    // The record starts with the count of nodes: Libraries, Games and the library make 3. Each
    // folder then has its name, its number of subfolders, those subfolders, and after them its
    // libraries. That is why the root's own library count, 0, is the very last number.
    ByteWriter expected;
    WriteInt(expected, 3);
    WriteStr(expected, "Libraries");
    WriteInt(expected, 1);
    WriteStr(expected, "Games");
    WriteInt(expected, 0);
    WriteInt(expected, 1);
    WriteStr(expected, "\\Games\\Space.icl");
    WriteInt(expected, 7);
    WriteInt(expected, 2);
    WriteInt(expected, 0);
    const Bytes written = fileBytes(data.file("brill35.l40"));
    // Seven integers of 4 bytes make 28. The strings have 9, 5 and 16 characters, 30 together, and
    // the remaining 6 bytes are 2 for each string beyond its text.
    EXPECT_EQ(written.size(), 64u);
    EXPECT_EQ(written, expected.buffer());
}

TEST(LibraryListSave, PathsOutsideTheLibraryFolderComeBackUnchanged)
{
    DataFolder data;
    const std::string outside = data.file("elsewhere/Mine.icl");
    {
        // The first tree lives in its own scope, so the second one can know the libraries only
        // from the file.
        TLibraryTree tree;
        tree.LoadLibraryList();
        tree.AddLibraryNode(outside, nullptr, 1, 0);
        // A path in Windows form that does not begin with the library folder. It is stored and
        // read back as it stands, backslashes and drive letter included, and its caption "My"
        // still comes from the last part. The null folder puts the library into the root.
        tree.AddLibraryNode("D:\\Icons\\My.icl", nullptr, 2, 0);
        tree.AddLibraryNode(data.library("In.icl"), nullptr, 3, 0);
        ASSERT_TRUE(tree.SaveLibraryList());
    }
    TLibraryTree again;
    again.LoadLibraryList();
    EXPECT_EQ(dump(again), "Libraries\n"
                           "  Mine=" + outside + " 1 0\n"
                           "  My=D:\\Icons\\My.icl 2 0\n"
                           "  In=" + data.library("In.icl") + " 3 0\n");
    const std::string bytes = readFile(data.file("brill35.l40"));
    EXPECT_NE(bytes.find("D:\\Icons\\My.icl"), std::string::npos);
    EXPECT_NE(bytes.find("\\In.icl"), std::string::npos);
    EXPECT_EQ(bytes.find(data.library()), std::string::npos) << "the library folder is stored relative";
}

TEST(LibraryListLoad, MergesRepeatsAndStopsAtBlanks)
{
    DataFolder data;
    // The count of 99 is far above the number of records that follow, and the load still succeeds:
    // it goes by the records and does not rely on this number.
    LibraryListWriter out(99);
    out.folderStart("Libraries", 2);
    out.folderStart("Games", 0);
    out.libraries(1);
    out.library("\\a.icl", 1, 1);
    out.folderStart("GAMES", 0);  // the same folder again: its content joins the first
    out.libraries(2);
    out.library("\\b.icl", 2, 2);
    out.library("\\a.icl", 9, 9);  // the same path again: skipped
    // These two belong to the root: a folder's libraries are written after its subfolders, and
    // Games and GAMES have both ended here.
    out.libraries(2);
    out.library("\\c.icl", 3, 3);
    out.library("  ", 0, 0);  // a blank path: the rest of the file is not read
    writeBytes(data.file("brill35.l40"), out.take());

    TLibraryTree tree;
    tree.LoadLibraryList();
    // Library a keeps 1 and 1 from its first record, as the repeat with 9 and 9 is ignored.
    // Library b lands in the folder named by the first spelling, Games.
    EXPECT_EQ(dump(tree), "Libraries\n"
                          "  Games\n"
                          "    a=" + data.library("a.icl") + " 1 1\n"
                          "    b=" + data.library("b.icl") + " 2 2\n"
                          "  c=" + data.library("c.icl") + " 3 3\n");
}

TEST(LibraryListLoad, ASecondRootMergesIntoTheRoot)
{
    DataFolder data;
    LibraryListWriter first(2);
    first.folderStart("Libraries", 0);
    first.libraries(1);
    first.library("\\a.icl", 0, 0);
    writeBytes(data.file("brill35.l40"), first.take());
    // The .l35 layout has the same folder structure but stores a path without the two counts, so
    // b.icl arrives with 0 and 0. Its content joins the root already loaded instead of making a
    // second one beside it.
    ByteWriter old;
    WriteInt(old, 2);
    WriteStr(old, "Bibliotheken");  // a root of another name
    WriteInt(old, 0);
    WriteInt(old, 1);
    WriteStr(old, "\\b.icl");
    writeBytes(data.file("brill35.l35"), old.take());

    TLibraryTree tree;
    ASSERT_TRUE(tree.LoadLibraryList());
    EXPECT_EQ(tree.Holder()->ChildCount(), 1);
    EXPECT_EQ(dump(tree), "Libraries\n"
                          "  a=" + data.library("a.icl") + " 0 0\n"
                          "  b=" + data.library("b.icl") + " 0 0\n");
}

TEST(LibraryListLoad, TheSavedFileWalkedAloneGivesTheSameTree)
{
    DataFolder data;
    TLibraryTree tree;
    tree.LoadLibraryList();
    tree.AddLibrary(data.library("Games/Old/Pac.icl"), "\\Games\\Old");
    tree.AddLibrary(data.library("Root.icl"), "\\");
    tree.AddLibrary("/abs/Tool.icl", "Tools");
    tree.AddLibrary(data.library("Games/Top.icl"), "Games");
    ASSERT_TRUE(tree.SaveLibraryList());

    struct Dump final : ListRecordVisitor {
        std::string text;
        int depth = 0;
        // The name is indented by the current depth, and the depth grows afterwards, so what
        // follows is one level deeper until folderEnd takes it back. Library lines use the depth
        // unchanged, as a library contains nothing.
        void folderStart(const std::string &name, int) override { text += std::string(2 * depth++, ' ') + name + "\n"; }
        void library(const std::string &path, std::int32_t i, std::int32_t o) override
        {
            // The file holds paths relative to the library folder, while dump prints full ones.
            // Resolving the path here is what makes the two texts comparable.
            const std::string native = ResolveLibraryPath(path);
            text += std::string(2 * depth, ' ') + fileStem(native) + "=" + native + " " + std::to_string(i) + " " +
                    std::to_string(o) + "\n";
        }
        void folderEnd() override { --depth; }
    } walked;
    EXPECT_TRUE(walkLibraryList(fileBytes(data.file("brill35.l40")), ListLayout::Counts, walked));
    // The tree shows the root library before the folders made after it; the file stores folders first.
    tree.Sort(SortColumn::Name, false);
    std::string expected = dump(tree);
    EXPECT_EQ(walked.text, expected);
}

TEST(LibraryListLoad, RestoresFromTheBackupOrStartsEmpty)
{
    DataFolder data;
    {
        TLibraryTree tree;
        tree.LoadLibraryList();
        EXPECT_EQ(dump(tree), "Libraries\n") << "neither file: the empty root";
        tree.AddLibraryNode("/x/a.icl", nullptr, 5, 1);
        ASSERT_TRUE(tree.SaveLibraryList());
    }
    // Moving the list to the backup's name leaves a data folder with a backup alone. The load has
    // to read it and also put a list file back in place.
    fs::rename(data.file("brill35.l40"), data.file("brill35.b40"));
    TLibraryTree restored;
    restored.LoadLibraryList();
    EXPECT_EQ(dump(restored), "Libraries\n  a=/x/a.icl 5 1\n");
    EXPECT_EQ(readFile(data.file("brill35.l40")), readFile(data.file("brill35.b40"))) << "the backup copied byte for byte";

    // Names are found ignoring case.
    fs::remove(data.file("brill35.l40"));
    fs::rename(data.file("brill35.b40"), data.file("BRILL35.B40"));
    TLibraryTree upper;
    upper.LoadLibraryList();
    EXPECT_EQ(dump(upper), "Libraries\n  a=/x/a.icl 5 1\n");
}

TEST(LibraryListLoad, ADamagedListLoadsInPartAndKeepsTheGoodBackup)
{
    DataFolder data;
    LibraryListWriter out(3);
    out.folderStart("Libraries", 0);
    out.libraries(2);
    out.library("/x/a.icl", 1, 0);
    out.library("/x/b.icl", 2, 0);
    Bytes whole = out.take();
    writeBytes(data.file("brill35.b40"), whole);
    // The cut falls inside the last number of b.icl. That record is incomplete and is dropped,
    // while a.icl, complete before it, is kept.
    whole.resize(whole.size() - 3);  // cut inside the last record
    writeBytes(data.file("brill35.l40"), whole);
    const std::string backup = readFile(data.file("brill35.b40"));

    TLibraryTree tree;
    tree.LoadLibraryList();
    EXPECT_EQ(dump(tree), "Libraries\n  a=/x/a.icl 1 0\n");
    // This save finds a damaged list on disk, so it must not copy that over the good backup. The
    // next save finds the list written here, which is whole, and makes it the backup.
    ASSERT_TRUE(tree.SaveLibraryList());
    EXPECT_EQ(readFile(data.file("brill35.b40")), backup) << "a damaged list never becomes the backup";
    const std::string firstSave = readFile(data.file("brill35.l40"));
    ASSERT_TRUE(tree.SaveLibraryList());
    EXPECT_EQ(readFile(data.file("brill35.b40")), firstSave) << "a list written whole does";
}

TEST(LibraryListSave, AFailedSaveReportsAndLeavesBothFiles)
{
    DataFolder data;
    TLibraryTree tree;
    // Saving before a load reports success but creates no file. Otherwise a tree that is still
    // empty could replace a user's list.
    EXPECT_TRUE(tree.SaveLibraryList()) << "nothing is written before the list was loaded";
    EXPECT_FALSE(fs::exists(data.file("brill35.l40")));
    tree.LoadLibraryList();
    tree.AddLibraryNode("/x/a.icl", nullptr, 1, 0);
    ASSERT_TRUE(tree.SaveLibraryList());
    // The second save is needed to get a backup at all: the first one had no earlier list to keep.
    ASSERT_TRUE(tree.SaveLibraryList());
    const std::string list = readFile(data.file("brill35.l40"));
    const std::string backup = readFile(data.file("brill35.b40"));
    // The backup cannot be replaced: a folder of that name, not empty.
    fs::remove(data.file("brill35.b40"));
    // A folder that is not empty cannot be replaced by a file, so the backup step fails. The save
    // must then report it and leave the current list untouched, without b.icl in it.
    fs::create_directories(data.file("brill35.b40/keep"));
    tree.AddLibraryNode("/x/b.icl", nullptr, 1, 0);
    EXPECT_FALSE(tree.SaveLibraryList());
    // rfind with position 0 can match at the start alone, so a result of 0 means that the message
    // begins with this text.
    EXPECT_EQ(tree.LastError().rfind("Save library list failed: ", 0), 0u) << tree.LastError();
    EXPECT_GT(tree.LastError().size(), std::string("Save library list failed: ").size()) << "with the system's reason";
    EXPECT_EQ(readFile(data.file("brill35.l40")), list);
    (void)backup;
}

// ---- the older lists ----------------------------------------------------------------------------------

void writeShort(ByteWriter &out, const std::string &text)
{
    out.u8(static_cast<std::uint8_t>(text.size()));
    out.bytes(asBytes(text));
}

// A legacy stream list: libraries (name, file) in the root and one folder "Icons" with its own.
Bytes legacyStream(const std::vector<std::pair<std::string, std::string>> &root,
                   const std::vector<std::pair<std::string, std::string>> &icons)
{
    ByteWriter out;
    const auto libraries = [&](const std::vector<std::pair<std::string, std::string>> &list) {
        out.i32le(static_cast<std::int32_t>(list.size()));
        out.u8(1);
        for (const auto &[name, file] : list) {
            writeShort(out, name);
            writeShort(out, file);
            out.i32le(4);
            out.u8(0);
        }
    };
    libraries(root);
    out.i32le(1);
    writeShort(out, "Icons");
    libraries(icons);
    out.i32le(0);
    return out.take();
}

TEST(LegacyImport, RenamesAfterDisplayNamesAndDropsMissingFiles)
{
    DataFolder data;
    data.makeIcl(data.library("old1.icl"));
    data.makeIcl(data.library("old2.icl"));
    data.makeIcl(data.library("Sub/x.icl"));
    writeBytes(data.file("brill35.lst"),
               legacyStream({{"Sun/Moon", "\\old1.icl"}, {"Gone", "\\missing.icl"}}, {{"Sun/Moon", "\\old2.icl"}}));
    // The ini calls its folder "icons", and its libraries still end up in the stream's "Icons", so
    // names are compared without case. X is a new library below Sub; the second record names
    // old2.icl, which the stream has already brought in.
    writeFile(data.file("Gscout.ini"), "[-Libraries]\nLibraryCount=0\nFolderCount=1\nFolderName0=icons\n"
                                       "[-Libraries-icons]\nLibraryCount=2\n"
                                       "LibraryName0=X\nLibraryFileName0=Sub\\x.icl\n"
                                       "LibraryName1=Again\nLibraryFileName1=\\old2.icl\n");
    TLibraryTree tree;
    ASSERT_TRUE(tree.LoadLibraryList());
    // Files take their display names. "Sun/Moon" loses its slash, and since two libraries want
    // SunMoon.icl, the second becomes "SunMoon (1).icl". "Gone" has no file behind it and is left
    // out.
    EXPECT_EQ(dump(tree), "Libraries\n"
                          "  Icons\n"
                          "    SunMoon (1)=" + data.library("SunMoon (1).icl") + " 0 0\n"
                          "    X=" + data.library("Sub/X.icl") + " 0 0\n"
                          "  SunMoon=" + data.library("SunMoon.icl") + " 0 0\n")
        << "the ini's folder joins the stream's of the same name; a file listed twice is taken once";
    EXPECT_FALSE(fs::exists(data.file("brill35.lst")));
    EXPECT_FALSE(fs::exists(data.file("Gscout.ini")));
    // Reading the list once more shows that the new file holds the whole import, which matters
    // because the two old lists no longer exist.
    TLibraryTree saved;
    saved.LoadLibraryList();
    EXPECT_EQ(dump(saved), dump(tree)) << "the import was saved before the old lists went";
}

TEST(LegacyImport, OldListWithPathsOnlyAndItsBackup)
{
    DataFolder data;
    ByteWriter old;
    WriteInt(old, 3);
    WriteStr(old, "Libraries");
    WriteInt(old, 1);
    WriteStr(old, "Web");
    WriteInt(old, 0);
    WriteInt(old, 1);
    WriteStr(old, "\\Web\\w.icl");
    WriteInt(old, 0);
    // Just the backup of the older list exists here, and it is enough for an import. Afterwards it
    // is gone and brill35.l40 has taken its place, with both counts at 0 because the older layout
    // has none.
    writeBytes(data.file("brill35.b35"), old.take());
    TLibraryTree tree;
    ASSERT_TRUE(tree.LoadLibraryList());
    EXPECT_EQ(dump(tree), "Libraries\n  Web\n    w=" + data.library("Web/w.icl") + " 0 0\n");
    EXPECT_FALSE(fs::exists(data.file("brill35.b35")));
    EXPECT_TRUE(fs::exists(data.file("brill35.l40")));
}

TEST(LegacyImport, ALibraryAlreadyListedKeepsItsName)
{
    DataFolder data;
    const std::string file = data.makeIcl(data.library("keep.icl"));
    {
        TLibraryTree tree;
        tree.LoadLibraryList();
        tree.AddLibraryNode(file, nullptr, 8, 1);
        ASSERT_TRUE(tree.SaveLibraryList());
    }
    // The old list gives the same file another display name. An import would normally rename the
    // file after it, but the current list already refers to it, so file, name and counts 8 and 1
    // stay. The empty folder "Icons" is still taken over.
    writeBytes(data.file("brill35.lst"), legacyStream({{"Renamed", "\\keep.icl"}}, {}));
    TLibraryTree tree;
    tree.LoadLibraryList();
    EXPECT_TRUE(fs::exists(file)) << "renaming it would leave the current entry dangling";
    EXPECT_EQ(dump(tree), "Libraries\n  keep=" + file + " 8 1\n  Icons\n");
}

TEST(LegacyImport, OldListsStayWhenTheListCannotBeSaved)
{
    DataFolder data;
    data.makeIcl(data.library("old.icl"));
    writeBytes(data.file("brill35.lst"), legacyStream({{"Old", "\\old.icl"}}, {}));
    // The list file cannot be written: a folder of that name (not empty) holds its place, which stops
    // root as well as a read-only folder stops other users.
    fs::create_directories(data.file("brill35.l40/keep"));
    // The read-only mode stops ordinary users, the folder at the list's place stops root too. The
    // mode is set back straight after the load, with no ASSERT in between, since an early return
    // would leave a folder that cannot be cleaned up.
    chmod(data.dir.path().c_str(), 0555);
    TLibraryTree tree;
    EXPECT_FALSE(tree.LoadLibraryList());
    chmod(data.dir.path().c_str(), 0755);
    EXPECT_EQ(tree.LastError().rfind("Save library list failed: ", 0), 0u);
    EXPECT_TRUE(fs::exists(data.file("brill35.lst"))) << "the old list stays until its content is saved";
}

// ---- adding, categories, counts ---------------------------------------------------------------------

TEST(LibraryTree, AddLibraryFollowsTheCategory)
{
    DataFolder data;
    struct Case {
        const char *category;
        std::vector<std::string> folders;
    };
    // Backslash and dash both separate folder names, and empty parts are ignored, so "\", "-" and
    // an empty category all mean the root. "-games\OLD" finds the folders made by the earlier
    // cases and keeps their spelling, so the order of these cases matters.
    const Case cases[] = {
        {"", {}}, {"\\", {}}, {"-", {}}, {"\\Games\\Old", {"Games", "Old"}}, {"Games-Old", {"Games", "Old"}},
        {"-games\\OLD", {"Games", "Old"}}, {"A", {"A"}}, {"\\A\\\\B", {"A", "B"}},
    };
    TLibraryTree tree;
    tree.LoadLibraryList();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        const std::string path = "/lib/" + std::to_string(n++) + ".icl";
        LibraryNode *node = tree.AddLibrary(path, c.category);
        ASSERT_TRUE(node);
        std::vector<std::string> folders;
        // Climbs from the library to the root and puts each caption at the front, so the list
        // reads from the outermost folder inwards, as the category does.
        for (const LibraryNode *f = node->Parent(); !tree.isRoot(f); f = f->Parent())
            folders.insert(folders.begin(), f->Caption());
        EXPECT_EQ(folders, c.folders);
        std::string category = "unchanged";
        ASSERT_TRUE(tree.GetCategory(path, category));
        // The category that GetCategory gives must lead AddLibrary back to the same folder.
        // Another path is used because a listed one would be refused with null.
        EXPECT_EQ(tree.AddLibrary("/again" + path, category)->Parent(), node->Parent()) << "the category round trip";
    }
    EXPECT_EQ(tree.AddLibrary("/lib/0.icl", "Other"), nullptr) << "a listed path is not added again";
    EXPECT_EQ(tree.AddLibrary("/lib/0.icl ", "Other"), nullptr) << "trimmed, then found";
    std::string category = "unchanged";
    EXPECT_FALSE(tree.GetCategory("/LIB/0.icl", category)) << "paths compare exactly";
    EXPECT_EQ(category, "unchanged");
    EXPECT_TRUE(tree.GetCategory(" /lib/3.icl\t", category)) << "trimmed";
    EXPECT_EQ(category, "\\Games\\Old");
    // A folder name of 600 letters is cut to 512. The actual length is turned into a string of
    // that length, so this compares sizes, not the characters of the caption.
    EXPECT_EQ(std::string(tree.AddLibrary("/x/long.icl", std::string(600, 'p'))->Parent()->Caption().size(), 'p'),
              std::string(512, 'p'));
}

TEST(LibraryTree, LibraryOpenedCountsOnlyTheSelectedNode)
{
    TLibraryTree tree;
    LibraryNode *a = tree.AddLibraryNode("/x/a.icl", nullptr, 0, 0);
    LibraryNode *b = tree.AddLibraryNode("/x/b.icl", nullptr, 5, 0);
    EXPECT_EQ(a->IconsText(), "") << "0 shows as empty";
    // Library a is opened while b is selected, so neither its open count nor the icon count of 7
    // is taken over. The call still returns true, as it does for a path that is not listed.
    EXPECT_TRUE(tree.LibraryOpened("/x/a.icl", 7, 1, 0, b));
    EXPECT_EQ(a->Item()->OpenCount, 0);
    EXPECT_TRUE(tree.LibraryOpened(" /x/a.icl ", 0, 1, 0, a));
    EXPECT_EQ(a->Item()->OpenCount, 1);
    EXPECT_EQ(a->IconsText(), "") << "the same count: nothing shown changes";
    // The count goes from 5 to 0, a real change, so the text becomes "0". For a it was 0 before
    // and after, and the text stays empty: the stored number alone does not tell which of the two
    // is shown.
    EXPECT_TRUE(tree.LibraryOpened("/x/b.icl", 0, 1, 0, b));
    EXPECT_EQ(b->IconsText(), "0") << "a reported count shows, also 0";
    EXPECT_TRUE(tree.LibraryOpened("/x/b.icl", 3, 1, 1, b));
    EXPECT_EQ(b->Item()->OpenCount, 1) << "a flag other than 0 counts nothing";
    EXPECT_TRUE(tree.LibraryOpened("/X/B.icl", 3, 1, 0, b));
    EXPECT_EQ(b->Item()->OpenCount, 1) << "paths compare exactly";
}

TEST(LibraryTree, LibraryFilesInTreeOrder)
{
    TLibraryTree tree;
    tree.AddLibrary("/r1.icl", "");
    tree.AddLibrary("/b1.icl", "B");
    tree.AddLibrary("/a1.icl", "B\\A");
    tree.AddLibrary("/r2.icl", "");
    tree.AddLibrary("/b2.icl", "B");
    std::vector<std::string> files = {"kept"};
    tree.GetLibraryFiles(files);
    // The result is appended, so "kept" stays in front. Folders are walked where they stand among
    // their siblings: B comes after r1, and its folder A, made between b1 and b2, puts a1 between
    // them.
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "/r1.icl", "/b1.icl", "/a1.icl", "/b2.icl", "/r2.icl"}));
}

TEST(LibraryFileHelpers, TitleAndUniqueNames)
{
    EXPECT_EQ(LibraryFileTitle("Sun/Moon"), "SunMoon");
    EXPECT_EQ(LibraryFileTitle(" a\\b:c*d?e'f\"g<h>i|j\x7F\t"), "abcdefghij");
    EXPECT_EQ(LibraryFileTitle("Caf\xC3\xA9"), "Caf\xC3\xA9") << "characters above 127 stay";

    ScratchFolder dir;
    writeFile(dir.file("a.icl"), "a");
    std::string renamed;
    ASSERT_TRUE(RenameToUniqueIcl(dir.file("a.icl"), "Sun/Moon", renamed));
    EXPECT_EQ(renamed, dir.file("SunMoon.icl"));
    writeFile(dir.file("b.icl"), "b");
    // Blanks are taken out as well as slashes, so "Sun Moon" also becomes SunMoon. That file
    // exists by now, so the first free number is added.
    ASSERT_TRUE(RenameToUniqueIcl(dir.file("b.icl"), "Sun Moon", renamed));
    EXPECT_EQ(renamed, dir.file("SunMoon (1).icl"));
    // The title " / " has nothing left after cleaning, so the file's own stem "SunMoon (1)" is
    // used. A file of that name exists, namely this one, and the number is added to it again.
    ASSERT_TRUE(RenameToUniqueIcl(renamed, " / ", renamed)) << "an empty title keeps the file's own name";
    EXPECT_EQ(renamed, dir.file("SunMoon (1) (1).icl"));
    // Kept on purpose: a file already named T.icl still moves to the first numbered name.
    writeFile(dir.file("T.icl"), "t");
    ASSERT_TRUE(RenameToUniqueIcl(dir.file("T.icl"), "T", renamed));
    EXPECT_EQ(renamed, dir.file("T (1).icl"));
    EXPECT_FALSE(RenameToUniqueIcl(dir.file("missing.icl"), "M", renamed));
}

// ---- command rules ------------------------------------------------------------------------------------

TEST(LibraryCommands, EnablingTable)
{
    TLibraryTree tree;
    LibraryNode *root = tree.AddFolder(tree.Holder(), "Libraries");
    LibraryNode *folder = tree.AddFolder(root, "F");
    LibraryNode *library = tree.AddLibraryNode("/x/a.icl", folder, 0, 0);
    struct Case {
        const char *selection;
        std::vector<LibraryNode *> selected;
        LibraryActionStates states;  // create folder, insert, rename, delete, send
    };
    // A single folder or library allows creating and inserting, while sending needs one library.
    // With several nodes just deleting remains, and the root among them turns that off too, since
    // the root cannot be deleted.
    const Case cases[] = {
        {"nothing", {}, {false, false, false, false, false}},
        {"the root", {root}, {true, true, false, false, false}},
        {"a folder", {folder}, {true, true, true, true, false}},
        {"a library", {library}, {true, true, true, true, true}},
        {"folder and library", {folder, library}, {false, false, false, true, false}},
        {"root among others", {library, root}, {false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selection);
        const LibraryActionStates s = TLibraryTree::actionStates(c.selected, root);
        EXPECT_EQ(s.createFolder, c.states.createFolder);
        EXPECT_EQ(s.insert, c.states.insert);
        EXPECT_EQ(s.rename, c.states.rename);
        EXPECT_EQ(s.remove, c.states.remove);
        EXPECT_EQ(s.sendTo, c.states.sendTo);
    }
}

TEST(LibraryCommands, DeleteQuestionsAndWhatDestroyRemoves)
{
    ScratchFolder dir;
    TLibraryTree tree;
    LibraryNode *root = tree.AddFolder(tree.Holder(), "Libraries");
    LibraryNode *folder = tree.AddFolder(root, "Games");
    writeFile(dir.file("a.ICL"), "a");
    writeFile(dir.file("b.txt"), "b");
    // A folder whose name ends in .icl: the extension alone must not be enough for destroying, or
    // a whole folder could go with one entry.
    fs::create_directories(dir.file("c.icl"));
    LibraryNode *a = tree.AddLibraryNode(dir.file("a.ICL"), folder, 0, 0);
    tree.AddLibraryNode(dir.file("b.txt"), folder, 0, 0);
    tree.AddLibraryNode(dir.file("c.icl"), folder, 0, 0);
    LibraryNode *outside = tree.AddLibraryNode(dir.file("d.icl"), root, 0, 0);
    EXPECT_EQ(TLibraryTree::deleteQuestion({folder}), "Are you sure you want remove library folder [Games] from folder?");
    EXPECT_EQ(TLibraryTree::deleteQuestion({a}), "Are you sure you want remove icon library [a] from folder?");
    // The number in the question is that of the selected nodes. The libraries inside Games are not
    // added to it.
    EXPECT_EQ(TLibraryTree::deleteQuestion({folder, a, outside}), "Are you sure you want remove these 3 items from folder?");

    // Library a is selected together with the folder that holds it. Removing the folder already
    // takes a along, so the second node must not be handled again after it is gone. The flag asks
    // for the files to be destroyed too.
    tree.RemoveNodes({folder, a}, true);
    EXPECT_EQ(dump(tree), "Libraries\n  d=" + dir.file("d.icl") + " 0 0\n") << "the folder takes its children";
    EXPECT_FALSE(fs::exists(dir.file("a.ICL"))) << "an .icl file is destroyed, in any case";
    EXPECT_TRUE(fs::exists(dir.file("b.txt"))) << "a listed file of another kind stays";
    EXPECT_TRUE(fs::is_directory(dir.file("c.icl"))) << "only files and links";
    EXPECT_EQ(tree.FindLibrary(dir.file("b.txt")), nullptr);
    // The list of items must shrink with the tree: of the four libraries the three in Games are
    // gone, and d.icl, though it has no file, stays.
    EXPECT_EQ(tree.LibraryItems().size(), 1u);
}

TEST(LibraryCommands, RenameRules)
{
    ScratchFolder dir;
    TLibraryTree tree;
    LibraryNode *root = tree.AddFolder(tree.Holder(), "Libraries");
    LibraryNode *games = tree.AddFolder(root, "Games");
    tree.AddFolder(root, "Tools");
    writeFile(dir.file("Space.icl"), "s");
    writeFile(dir.file("Taken.icl"), "t");
    LibraryNode *space = tree.AddLibraryNode(dir.file("Space.icl"), games, 0, 0);
    struct Case {
        const char *fault;
        LibraryNode *node;
        const char *answer;
        RenameOutcome outcome;
        const char *problem;
    };
    // No row changes the tree, so each starts from the same state. Answers are trimmed and then
    // compared without case: " GAMES " counts as the old name, and "tools" collides with Tools.
    // The dash is refused like the backslash because both separate the parts of a category.
    const Case cases[] = {
        {"empty", games, "   ", RenameOutcome::Refused, "Folder/Icon library name cannot empty"},
        {"other capitals", games, " GAMES ", RenameOutcome::Unchanged, ""},
        {"backslash", games, "A\\B", RenameOutcome::Refused, "A folder name cannot contain character: \\"},
        {"dash", games, "A-B", RenameOutcome::Refused, "A folder name cannot contain character: \\"},
        {"sibling", games, "tools", RenameOutcome::Refused, "The folder name [tools] has already exists"},
        {"library other capitals", space, "SPACE", RenameOutcome::Unchanged, ""},
        {"existing file", space, "Taken", RenameOutcome::Refused,
         "The icon library [Taken.icl] has already exists or incorrect file name"},
        {"slash", space, "../Away", RenameOutcome::Refused,
         "The icon library [../Away.icl] has already exists or incorrect file name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::string problem, oldPath, newPath;
        EXPECT_EQ(tree.Rename(c.node, c.answer, problem, oldPath, newPath), c.outcome);
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem, oldPath, newPath;
    ASSERT_EQ(tree.Rename(space, " Stars ", problem, oldPath, newPath), RenameOutcome::Renamed);
    EXPECT_EQ(oldPath, dir.file("Space.icl"));
    EXPECT_EQ(newPath, dir.file("Stars.icl"));
    EXPECT_TRUE(fs::exists(dir.file("Stars.icl")));
    EXPECT_FALSE(fs::exists(dir.file("Space.icl")));
    EXPECT_EQ(space->Caption(), "Stars");
    // A rename has to move the file, change the caption and update the lookup by path together.
    // The new path must lead to the same node and the old one to nothing.
    EXPECT_EQ(tree.FindLibraryNode(dir.file("Stars.icl")), space);
    EXPECT_EQ(tree.FindLibrary(dir.file("Space.icl")), nullptr);
    // With the file gone, the new name passes the checks and the move on disk is what fails, which
    // has its own message.
    fs::remove(dir.file("Stars.icl"));
    EXPECT_EQ(tree.Rename(space, "Moon", problem, oldPath, newPath), RenameOutcome::Refused);
    EXPECT_EQ(problem, "Rename icon library from Stars.icl to Moon.icl failed");
    ASSERT_EQ(tree.Rename(games, "Spiele", problem, oldPath, newPath), RenameOutcome::Renamed);
    EXPECT_EQ(games->Caption(), "Spiele");

    EXPECT_EQ(tree.createFolderProblem(root, "a-b"), "A folder name cannot contain character: \\");
    EXPECT_EQ(tree.createFolderProblem(root, "TOOLS"), "The folder [TOOLS] has already exists");
    EXPECT_EQ(tree.createFolderProblem(root, "New"), "");
}

TEST(LibraryCommands, InsertCountsListedFiles)
{
    TLibraryTree tree;
    LibraryNode *root = tree.AddFolder(tree.Holder(), "Libraries");
    LibraryNode *folder = tree.AddFolder(root, "F");
    LibraryNode *a = tree.AddLibraryNode("/x/a.icl", folder, 0, 0);
    EXPECT_EQ(tree.InsertLibraries({"/x/a.icl"}, root), "Icon library [/x/a.icl] has already in folder");
    // One of the three paths is listed, so two are added and both numbers are told. A single
    // listed file gets a message with its path, and when all are new the text is empty.
    EXPECT_EQ(tree.InsertLibraries({"/x/a.icl", "/x/b.icl", "/x/c.icl"}, a), "1 libraries has already in folder, add 2 libraries");
    EXPECT_EQ(tree.FindLibraryNode("/x/b.icl")->Parent(), folder) << "into the selected library's folder";
    // With no node to insert at, the library goes into the root.
    EXPECT_EQ(tree.InsertLibraries({"/x/d.icl"}, nullptr), "");
    EXPECT_EQ(tree.FindLibraryNode("/x/d.icl")->Parent(), root);
}

TEST(LibraryCommands, DropRuleAndMove)
{
    TLibraryTree tree;
    LibraryNode *root = tree.AddFolder(tree.Holder(), "Libraries");
    LibraryNode *a = tree.AddFolder(root, "A");
    LibraryNode *b = tree.AddFolder(a, "B");
    LibraryNode *c = tree.AddFolder(root, "C");
    LibraryNode *lib = tree.AddLibraryNode("/x/l.icl", a, 0, 0);
    struct Case {
        const char *drop;
        LibraryNode *first;
        LibraryNode *target;
        bool accepted;
    };
    // A target must be a folder other than the node itself, its present parent and anything below
    // it. Dropping A into its child B would cut the branch off from the root. The root cannot be
    // dragged, but it may receive.
    const Case cases[] = {
        {"folder onto another folder", a, c, true},   {"library onto the root", lib, root, true},
        {"onto itself", a, a, false},                 {"onto its parent", b, a, false},
        {"into its own child", a, b, false},          {"onto a library", c, lib, false},
        {"the root dragged", root, c, false},         {"nothing selected", nullptr, c, false},
        {"library onto a folder", lib, c, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.drop);
        EXPECT_EQ(tree.canDrop(k.first, k.target), k.accepted);
    }
    // The library comes first in the selection although its folder A moves too. It must stay
    // inside A; moving each node on its own would place it directly under C. B, which was not
    // selected, travels with A as well.
    tree.MoveNodes({lib, a}, c);
    EXPECT_EQ(dump(tree), "Libraries\n  C\n    A\n      B\n" "      l=/x/l.icl 0 0\n")
        << "a selected node inside another moved folder goes with it";
}

TEST(LibraryCommands, SortPutsFoldersFirst)
{
    TLibraryTree tree;
    LibraryNode *root = tree.AddFolder(tree.Holder(), "Libraries");
    tree.AddLibraryNode("/x/beta.icl", root, 1, 0);
    tree.AddFolder(root, "Zed");
    tree.AddLibraryNode("/x/Alpha.icl", root, 30, 0);
    tree.AddFolder(root, "Ahead");
    tree.AddLibraryNode("/x/gamma.icl", root, 2, 0);
    const auto order = [&] {
        std::string names;
        for (int i = 0; i < root->ChildCount(); ++i)
            names += root->Child(i)->Caption() + " ";
        return names;
    };
    tree.Sort(SortColumn::Name, false);
    EXPECT_EQ(order(), "Zed Ahead Alpha beta gamma ") << "folders compare equal and keep their order";
    tree.Sort(SortColumn::Icons, false);
    // The icon counts decide: beta 1, gamma 2, Alpha 30. Compared as text, 30 would still follow
    // 2, so the row that matters is the descending one, where the folders also change sides.
    EXPECT_EQ(order(), "Zed Ahead beta gamma Alpha ");
    tree.Sort(SortColumn::Icons, true);
    EXPECT_EQ(order(), "Alpha gamma beta Zed Ahead ") << "descending inverts every comparison";
    // Each node's Row() must agree with its new position after sorting, not with the place where
    // it was added.
    for (int i = 0; i < root->ChildCount(); ++i)
        EXPECT_EQ(root->Child(i)->Row(), i);
}

} // namespace
} // namespace zelicon::librarian
