/*
 * Drives the add-favourite dialog against a scratch folder and checks what lands on disk. Each
 * test scans a favourites root, hands it to the dialog with a title and an address, calls accept()
 * directly instead of showing the dialog, then reads the files back.
 */
#include "netpick/fAddFavorite.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"

#include "netpick/uFavorites.h"

#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;

// Paths come back relative to the folder, in whatever order the directory iterator yields them, so
// a comparison with more than one file would need sorting first.
std::vector<std::string> filesBelow(const std::string &folder)
{
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).string());
    return files;
}

TEST(AddFavorite, AHostileTitleWritesOneFileInsideTheFolderAndTheAddressReadsBack)
{
    test::ScratchFolder folder;
    TFavorite root(folder.path());
    root.Scan();
    const QUrl address(QStringLiteral("http://a.example/x\r\nURL=javascript:a?q=%41#f"));
    TfrmAddFavorite dialog(root, QStringLiteral("../x\r\nURL=javascript:a"), address);
    dialog.accept();
    // From "../x", a line break and "URL=javascript:a", the leading "../" and the break are gone,
    // the rest is kept, and ".url" is added.
    EXPECT_EQ(filesBelow(folder.path()), std::vector<std::string>{"xURL=javascript:a.url"});
    root.Scan();
    ASSERT_EQ(root.ItemCount(), 1);
    EXPECT_EQ(QUrl(QString::fromStdString(root.GetItem(0)->URL)), address);
    const std::string text = test::readFile(folder.file("xURL=javascript:a.url"));
    // Two newlines mean the section header and one URL line; a break let through from the address
    // would add a third.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST(AddFavorite, ReplacesOnlyWhenTheUserAgreesAndWritesIntoTheChosenFolder)
{
    test::ScratchFolder folder;
    fs::create_directories(folder.file("Links"));
    test::writeFile(folder.file("Links/Page.url"), "[InternetShortcut]\nURL=http://old.example/\n");
    TFavorite root(folder.path());
    root.Scan();
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    TfrmAddFavorite dialog(root, QStringLiteral("Page"), QUrl(QStringLiteral("http://new.example/")));
    // The first top-level item stands for the root, and its first child is Links, the only
    // subfolder.
    dialog.treeFolders->setCurrentItem(dialog.treeFolders->topLevelItem(0)->child(0));
    hook.buttonAnswers = {DialogButton::No};
    dialog.accept();
    EXPECT_TRUE(dialog.writtenFile().empty());
    EXPECT_EQ(test::readFile(folder.file("Links/Page.url")), "[InternetShortcut]\nURL=http://old.example/\n");
    hook.buttonAnswers = {DialogButton::Yes};
    dialog.accept();
    EXPECT_EQ(dialog.writtenFile(), folder.file("Links/Page.url"));
    EXPECT_EQ(test::readFile(folder.file("Links/Page.url")), "[InternetShortcut]\nURL=http://new.example/\n");
    // One question for each accept(): the refused one left the dialog usable for the second.
    EXPECT_EQ(hook.messages.size(), 2u);
}

} // namespace
} // namespace zelicon::netpick
