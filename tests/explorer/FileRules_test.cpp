/*
 * Checks the rules behind the explorer's file list: row order, the program that takes a file, the
 * folder history and the folder meant by typed text. The first two are pure functions run over
 * tables. The history test builds up one list through repeated visits, so its later checks depend
 * on the earlier ones. The typed-folder test needs real folders, and it changes HOME and the
 * working folder while it runs.
 */
#include "explorer/FileRules.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zelicon;
using namespace zelicon::explorer;

namespace {
TIconFileRow folder(const char *name) { return {name, "Folder", 0, "folder", {}}; }
TIconFileRow file(const char *name, const char *type, std::uint32_t count) { return {name, type, count, {}, {}}; }
// Only the direction of a comparison is tested, not its size: 184 icons against 19 may give 165 or
// 1, and both become 1 here.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
} // namespace

TEST(FileRules, ComparatorTable)
{
    struct Case { const char *fault; TIconFileRow a, b; int column; int ascending; };
    const Case cases[] = {
        {"folders before files by name", folder("z"), file("a.ico", "Icon", 1), kColumnName, -1},
        {"folders before files by count", folder("z"), file("a.ico", "Icon", 1), kColumnIcons, -1},
        {"folders before files by type", folder("z"), file("a.ico", "A", 1), kColumnType, -1},
        {"files after folders", file("a.ico", "Icon", 1), folder("b"), kColumnName, 1},
        {"names ignore case", file("B.ico", "Icon", 1), file("a.ico", "Icon", 1), kColumnName, 1},
        {"no column sorts by name", file("a.ico", "Z", 1), file("b.ico", "A", 1), kColumnNone, -1},
        {"counts by difference", file("a.dll", "X", 184), file("b.dll", "X", 19), kColumnIcons, 1},
        {"equal counts tie", file("a.dll", "X", 2), file("b.dll", "Y", 2), kColumnIcons, 0},
        {"folders by name under the count column", folder("b"), folder("A"), kColumnIcons, 1},
        {"types ignore case", file("a.x", "png image", 1), file("b.x", "PNG IMAGE", 1), kColumnType, 0},
        {"types compared as text", file("a.x", "Icon library", 1), file("b.x", "ICON", 1), kColumnType, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(sign(compareFileRows(c.a, c.b, c.column, false)), c.ascending);
        // A tie has to stay a tie, since -0 is 0. Folders are not exempt from the reversal, so
        // they come after files in descending order.
        EXPECT_EQ(sign(compareFileRows(c.a, c.b, c.column, true)), -c.ascending) << "descending negates everything";
    }
}

TEST(FileRules, ProgramByExtension)
{
    for (const char *name : {"a.ico", "B.ICL", "c.exe", "d.Dll", "e.cpl", "f.cur", "g.ocx"})
        EXPECT_EQ(programForFile(name), TargetProgram::Librarian) << name;
    // The last suffix decides, so ".ico.bmp" counts as a bmp, and a name without a suffix goes to
    // Convertor.
    for (const char *name : {"a.png", "b.ani", "c", ".ico.bmp"})
        EXPECT_EQ(programForFile(name), TargetProgram::Convertor) << name;
}

TEST(FileRules, HistoryKeepsTenNewestFirstAndNeverReorders)
{
    QStringList history;
    // Eleven different visits overflow the list by one: "/f/1", the oldest, drops off the end and
    // "/f/2" becomes the last entry.
    for (int i = 1; i <= 11; ++i)
        EXPECT_TRUE(visitHistory(history, QStringLiteral("/f/%1").arg(i)));
    ASSERT_EQ(history.size(), kMaxHistory);
    EXPECT_EQ(history.first(), "/f/11");
    EXPECT_EQ(history.last(), "/f/2");
    const QStringList before = history;
    // A folder already in the list gives false and keeps its place instead of moving to the front.
    EXPECT_FALSE(visitHistory(history, "/f/5"));
    EXPECT_EQ(history, before);
    EXPECT_TRUE(visitHistory(history, "/F/5")) << "paths compare exactly";
}

TEST(FileRules, ATypedFolderIsTakenAsTypedWhenItIsThere)
{
    test::ScratchFolder dir;
    for (const char *name : {"plain", "ends in a blank ", " leads", "both", "both "})
        std::filesystem::create_directory(dir.file(name));
    const test::ScopedEnv home("HOME", dir.path().c_str());
    const QString working = QDir::currentPath();
    // The working folder belongs to the whole process. The checks below are EXPECTs, which do not
    // leave the test on failure, so the line that sets it back is still reached.
    QDir::setCurrent(QString::fromStdString(dir.path()));
    const auto at = [&](const std::string &name) { return QString::fromStdString(dir.file(name)); };
    struct Case {
        const char *fault;
        QString typed;
        QString folder;
    };
    const Case cases[] = {
        {"a name ending in a blank", at("ends in a blank "), at("ends in a blank ")},
        {"a relative name starting with a blank", " leads", at(" leads")},
        {"with and without the blank: as typed", at("both "), at("both ")},
        {"blanks typed by mistake around a folder", "  " + at("plain") + "  ", at("plain")},
        {"nothing there either way: without the blanks", at("none "), at("none")},
        {"the home folder", "~/plain", at("plain")},
        {"relative, from the working folder", "plain", at("plain")},
        {"blank text", "   ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(typedFolderToOpen(c.typed), c.folder);
    }
    QDir::setCurrent(working);
}
