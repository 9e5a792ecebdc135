// The folder histories: the export dialogs' (inserting, starting a dialog, what reaches the file) and
// the numbered folder lists (the normal form, what reaches the file and comes back).

#include "core/config/FolderHistory.h"
#include "core/config/uConf.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zelicon {
namespace {

// numbered(3) gives /out/0, /out/1 and /out/2. Histories here hold the newest entry first, so
// /out/0 is the newest and the highest number is the oldest.
QStringList numbered(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list += QString("/out/%1").arg(i);
    return list;
}

// The list is changed in place. The folder is trimmed before it is compared, so " /b " counts as
// the listed "/b" and leaves the order alone, and a folder with nothing left after trimming
// changes nothing.
TEST(FolderHistory, InsertPutsANewTrimmedFolderOnTopAndKeepsTheCap)
{
    struct Case {
        const char *fault;
        QStringList before;
        QString folder;
        int cap;
        QStringList after;
    };
    // The two cap rows start from a full list: 19 entries and "/new" make 20, so "/out/18" falls
    // off and numbered(18) is what remains below the new entry.
    const Case cases[] = {
        {"a new folder goes on top", {"/a", "/b"}, "/c", 19, {"/c", "/a", "/b"}},
        {"blanks around a folder are not part of it", {"/a"}, "  /c ", 19, {"/c", "/a"}},
        {"a listed folder does not move", {"/a", "/b"}, "/b", 19, {"/a", "/b"}},
        {"a listed folder typed with blanks does not move", {"/a", "/b"}, " /b ", 19, {"/a", "/b"}},
        {"case makes another folder", {"/a"}, "/A", 19, {"/A", "/a"}},
        {"a blank folder is not recorded", {"/a"}, "   ", 19, {"/a"}},
        {"the oldest goes past the cap", numbered(19), "/new", 19, QStringList{"/new"} + numbered(18)},
        {"a cap of nine", numbered(9), "/new", 9, QStringList{"/new"} + numbered(8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        QStringList history = c.before;
        insertFolderHistory(history, c.folder, c.cap);
        EXPECT_EQ(history, c.after);
    }
}

// The selected index tells where the target came from: 0 for the newest history entry, -1 when the
// stored folder or the default was taken, even if the history has entries.
TEST(FolderHistory, StartTakesTheStoredFolderElseTheDefaultElseTheNewestEntry)
{
    struct Case {
        const char *fault;
        QString histPath;
        QStringList stored;
        QStringList history;
        QString target;
        int selected;
    };
    // In the last row " /a " is trimmed to "/a" and dropped as a repeat, while "/A" stays because
    // the comparison respects case.
    const Case cases[] = {
        {"the stored folder wins", " /last ", {"/a"}, {"/a"}, "/last", -1},
        {"no history: the default", "", {}, {}, "/data/", -1},
        {"blank entries are no history", "", {"  ", ""}, {}, "/data/", -1},
        {"the newest entry", "", {" /a", "/b"}, {"/a", "/b"}, "/a", 0},
        {"repeats go, exactly compared", "", {"/a", " /a ", "/A"}, {"/a", "/A"}, "/a", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const FolderHistoryStart start = folderHistoryStart(c.histPath, c.stored, "/data/");
        EXPECT_EQ(start.history, c.history);
        EXPECT_EQ(start.target, c.target);
        EXPECT_EQ(start.selectedHistory, c.selected);
    }
}

// Nineteen entries are handed over, but the key table ends at HistPath9. The count written must
// therefore be 10, or a reader would be promised entries that have no key.
TEST(FolderHistory, TheKeyTableDecidesHowManyEntriesReachTheFile)
{
    test::ScratchFolder dir;
    {
        TConfig config(dir.file("zeliconpro.ini"));
        writeFolderHistory(config, "ImpNetpick", " /out/0 ", numbered(19));
        ASSERT_TRUE(config.Save());
    }
    // The patterns end with the line end, so a match covers the whole value and would fail if the
    // blanks of " /out/0 " had been kept.
    const std::string ini = test::readFile(dir.file("zeliconpro.ini"));
    EXPECT_NE(ini.find("HistPath=/out/0\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistPathCount=10\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistPath9=/out/9\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("HistPath10="), std::string::npos) << ini;

    TConfig again(dir.file("zeliconpro.ini"));
    ASSERT_TRUE(again.Load());
    const FolderHistoryStart start = readFolderHistory(again, "ImpNetpick", "/data/");
    EXPECT_EQ(start.history, numbered(10));
    EXPECT_EQ(start.target, "/out/0");
}

// Slashes and dot segments are reduced, and ".." at the root stays at the root. Blanks and case
// are left alone because they are part of a name on Linux: trimming "/a/ends in a blank " would
// point to another folder.
TEST(FolderHistory, AFolderHasOneNormalForm)
{
    struct Case {
        const char *fault;
        QString folder;
        QString normal;
    };
    const Case cases[] = {
        {"already normal", "/a/sub", "/a/sub"},
        {"a slash at the end", "/a/sub/", "/a/sub"},
        {"back up and down again", "/a/../a/sub/", "/a/sub"},
        {"dots and doubled slashes", "/a//./sub/.", "/a/sub"},
        {"a leading double slash", "//a", "/a"},
        {"above the root", "/../a", "/a"},
        {"the root's parent", "/..", "/"},
        {"the root", "/", "/"},
        {"a blank at the end of a name stays", "/a/ends in a blank /", "/a/ends in a blank "},
        {"a blank at the start of a name stays", "/a/ leads", "/a/ leads"},
        {"case stays", "/A/Sub", "/A/Sub"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(normalFolder(c.folder), c.normal);
    }
}

TEST(FolderHistory, ANumberedListKeepsEachFolderOnceAndItsBlanks)
{
    test::ScratchFolder dir;
    const std::string file = dir.file("zeliconpro.ini");
    {
        TConfig config(file);
        // Ten slots give four folders: slot 2 normalises to "/a/sub" again, slots 3, 5 and 9 are
        // blank, slot 4 becomes "/b " and makes slot 6 a repeat, and slot 8 is "/c" again.
        const char *stored[] = {"/a/sub", "/a/../a/sub/", "", "/b /", " ", "/b ", "/c", "/c/.", "", "/d"};
        for (int n = 1; n <= 10; ++n)
            config.SetString("FileForm", "HistFolder" + std::to_string(n), stored[n - 1]);
        const QStringList read = readFolderList(config, "FileForm", "HistFolder", 10);
        EXPECT_EQ(read, (QStringList{"/a/sub", "/b ", "/c", "/d"}));
        // Writing normalises and removes repeats too: "/new/" loses its slash and the closing
        // "/c/" is dropped, which leaves five folders for ten slots.
        writeFolderList(config, "FileForm", "HistFolder", QStringList{"/new/"} + read + QStringList{"/c/"}, 10);
        ASSERT_TRUE(config.Save()) << config.LastError();
    }
    const std::string ini = test::readFile(file);
    // The unused slots are written empty, so old entries such as the "/d" in slot 10 do not come
    // back. "/b " is stored in quotes because a reader trims blanks outside them.
    for (const char *line : {"HistFolder1=/new\n", "HistFolder2=/a/sub\n", "HistFolder3=\"/b \"\n", "HistFolder4=/c\n",
                             "HistFolder5=/d\n", "HistFolder6=\n", "HistFolder10=\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;

    TConfig again(file);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(readFolderList(again, "FileForm", "HistFolder", 10), (QStringList{"/new", "/a/sub", "/b ", "/c", "/d"}));
    EXPECT_EQ(readFolderList(again, "FileForm", "HistFolder", 2), (QStringList{"/new", "/a/sub"}));
}

} // namespace
} // namespace zelicon
