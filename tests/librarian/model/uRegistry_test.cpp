// The shell folders against xdg-user-dir.

#include "librarian/model/uRegistry.h"

#include "ScratchHome.h"

namespace zelicon::librarian {
namespace {

// These checks ask the xdg-user-dir tool for the user's folders and compare its answers with the
// fields of a TRegSysDir. The helper trims the tool's output because its trailing newline would
// break the comparison. The scratch home is declared before dirs, so that it is in place when the
// folders are read.
QString xdgUserDir(const char *name)
{
    const test::ToolResult oracle = test::runTool("xdg-user-dir", {name});
    EXPECT_EQ(oracle.exitCode, 0) << oracle.errors;
    return QString::fromStdString(oracle.output).trimmed();
}

TEST(RegSysDir, FoldersAreTheUsersXdgFolders)
{
    ZELICON_REQUIRE_TOOL("xdg-user-dir");
    test::ScratchHome home;
    const TRegSysDir dirs;
    EXPECT_EQ(dirs.Desktop, xdgUserDir("DESKTOP"));
    EXPECT_EQ(dirs.Personal, xdgUserDir("DOCUMENTS"));
    EXPECT_EQ(dirs.MyPictures, xdgUserDir("PICTURES"));
    EXPECT_EQ(dirs.Templates, xdgUserDir("TEMPLATES"));
    // Comparing with the scratch home as well catches the tool and the class agreeing on a folder
    // elsewhere.
    EXPECT_EQ(dirs.Desktop, QString::fromStdString(home.desktop()));
    EXPECT_EQ(dirs.Personal, QString::fromStdString(home.documents()));
    for (const QString *none : {&dirs.Favorites, &dirs.History, &dirs.SendTo, &dirs.StartMenu, &dirs.Startup,
                                &dirs.Programs, &dirs.Fonts})
        EXPECT_TRUE(none->isEmpty()) << none->toStdString();
}

} // namespace
} // namespace zelicon::librarian
