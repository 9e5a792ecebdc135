// The folder history shared by the export dialogs: inserting, starting a dialog, and what reaches the file.

#include "core/config/FolderHistory.h"
#include "core/config/uConf.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zelicon {
namespace {

QStringList numbered(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list += QString("/out/%1").arg(i);
    return list;
}

TEST(FolderHistory, InsertPutsANewTrimmedFolderOnTopAndKeepsTheCap)
{
    struct Case {
        const char *fault;
        QStringList before;
        QString folder;
        int cap;
        QStringList after;
    };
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

TEST(FolderHistory, TheKeyTableDecidesHowManyEntriesReachTheFile)
{
    test::ScratchFolder dir;
    {
        TConfig config(dir.file("zeliconpro.ini"));
        writeFolderHistory(config, "ImpNetpick", " /out/0 ", numbered(19));
        ASSERT_TRUE(config.Save());
    }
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

} // namespace
} // namespace zelicon
