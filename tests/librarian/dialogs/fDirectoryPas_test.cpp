// The folder picker: where it opens, when OK may close it, and BrowseFolder through the dialog hook, both
// scripted and answered by Librarian's own hook with the picker.

#include "librarian/dialogs/fDirectoryPas.h"

#include "librarian/dialogs/LibrarianDialogHook.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;

TEST(FolderPicker, OpensAtAnExistingFolderWithOkEnabled)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Games/Old"));
    const QString folder = QString::fromStdString(dir.file("Games/Old"));
    TfrmDirectory form;
    EXPECT_EQ(form.windowTitle(), "Open Directory");
    // isVisibleTo tells whether the box would show if the form were shown. Plain isVisible would
    // be false for any child here, since the form is not on screen.
    EXPECT_FALSE(form.ckSub->isVisibleTo(&form));
    form.OpenAt(folder);
    EXPECT_EQ(form.Directory(), folder);
    EXPECT_TRUE(form.btnOK->isEnabled());
    // The cast is unchecked and holds as long as the tree works directly on a QFileSystemModel.
    // With a proxy model in between, this line and the same cast in the tests below would have to
    // change.
    const auto *model = static_cast<QFileSystemModel *>(form.shtreevDirectory->model());
    EXPECT_EQ(model->filePath(form.shtreevDirectory->currentIndex()), folder);
}

TEST(FolderPicker, AMissingFolderLeavesOkDisabledUntilOneIsChosen)
{
    ScratchFolder dir;
    TfrmDirectory form;
    // The folder "gone" is not created, so OpenAt finds nothing to select: Directory stays empty,
    // the label asks for a choice and OK is off.
    form.OpenAt(QString::fromStdString(dir.file("gone")));
    EXPECT_TRUE(form.Directory().isEmpty());
    EXPECT_EQ(form.lbDirectory->text(), "Please select directory.");
    EXPECT_FALSE(form.btnOK->isEnabled());
    const auto *model = static_cast<QFileSystemModel *>(form.shtreevDirectory->model());
    // Moving the tree's current index stands for the user's choice. Directory, the label and OK
    // must all follow from that one change.
    form.shtreevDirectory->setCurrentIndex(model->index(QString::fromStdString(dir.path())));
    EXPECT_EQ(form.Directory(), QString::fromStdString(dir.path()));
    EXPECT_EQ(form.lbDirectory->text(), QString::fromStdString(dir.path()));
    EXPECT_TRUE(form.btnOK->isEnabled());
}

TEST(FolderPicker, NewFolderIsNamedInPlaceAndChosen)
{
    ScratchFolder dir;
    // "New Folder" is taken beforehand, so the button has to make "New Folder (2)".
    std::filesystem::create_directories(dir.file("Out/New Folder"));
    const QString out = QString::fromStdString(dir.file("Out"));
    TfrmDirectory form;
    form.show();
    EXPECT_FALSE(form.atNewFolder->isEnabled()) << "nowhere to make it yet";
    form.OpenAt(out);
    ASSERT_TRUE(form.atNewFolder->isEnabled());
    EXPECT_TRUE(form.btnNewFolder->isEnabled());
    EXPECT_TRUE(form.shtreevDirectory->actions().contains(form.atNewFolder)) << "in the tree's context menu";

    form.btnNewFolder->click();
    const QString made = out + "/New Folder (2)";
    EXPECT_TRUE(QFileInfo(made).isDir()) << "the first free name";
    EXPECT_EQ(form.Directory(), made);
    const auto *model = static_cast<QFileSystemModel *>(form.shtreevDirectory->model());
    EXPECT_EQ(model->filePath(form.shtreevDirectory->currentIndex()), made);
    // While an item is edited, the view returns its editor as the index widget. A null pointer
    // here means that no edit was started on the new folder.
    auto *editor = qobject_cast<QLineEdit *>(form.shtreevDirectory->indexWidget(form.shtreevDirectory->currentIndex()));
    ASSERT_NE(editor, nullptr) << "the name is open for editing in place";
    EXPECT_EQ(editor->text(), "New Folder (2)");
    // Selecting the text first makes the typed word replace the whole name instead of adding to
    // it. Return then commits the edit, which renames the folder on disk.
    editor->selectAll();
    QTest::keyClicks(editor, "Icons");
    QTest::keyClick(editor, Qt::Key_Return);

    const QString renamed = out + "/Icons";
    // The picker's folder may follow the rename only after events have run, so the test polls for
    // it rather than checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return form.Directory() == renamed; }, 120000));
    EXPECT_TRUE(QFileInfo(renamed).isDir());
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(form.lbDirectory->text(), renamed);
    EXPECT_TRUE(form.btnOK->isEnabled());
}

TEST(FolderPicker, AFolderThatCannotBeMadeIsReported)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Gone"));
    TfrmDirectory form;
    form.OpenAt(QString::fromStdString(dir.file("Gone")));
    // The folder disappears after the picker has opened at it, so making a folder inside it fails
    // with the system's text for a missing path. The picker keeps its old folder afterwards.
    std::filesystem::remove(dir.file("Gone"));
    form.atNewFolder->trigger();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text.toStdString(),
              "Cannot make the folder " + dir.file("Gone/New Folder") + ": No such file or directory");
    EXPECT_EQ(form.Directory().toStdString(), dir.file("Gone"));
}

TEST(FolderPicker, FreeFolderNamesCountFromTwo)
{
    ScratchFolder dir;
    const QString parent = QString::fromStdString(dir.path());
    EXPECT_EQ(freeFolderName(parent, "New Folder"), "New Folder");
    std::filesystem::create_directories(dir.file("New Folder"));
    test::writeFile(dir.file("New Folder (2)"), "a file takes the name too");
    // The link's target does not exist. A test that follows links would call this name free,
    // although a folder could not be made under it.
    std::filesystem::create_symlink(dir.file("missing"), dir.file("New Folder (3)"));
    EXPECT_EQ(freeFolderName(parent, "New Folder"), "New Folder (4)") << "folders, files and dangling links";
}

TEST(FolderPicker, BrowseFolderAsksTheHook)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    QString folder = "/start";
    // The answers are used up in order: the empty one is a cancel, the second a choice.
    hook.folderAnswers = {std::nullopt, QString("/chosen")};
    EXPECT_FALSE(BrowseFolder(folder));
    EXPECT_EQ(folder, "/start") << "a cancel leaves the folder";
    EXPECT_TRUE(BrowseFolder(folder));
    EXPECT_EQ(folder, "/chosen");
    ASSERT_EQ(hook.folderRequests.size(), 2u);
    EXPECT_EQ(hook.folderRequests[0].folder, "/start");
}

TEST(FolderPicker, LibrariansHookAnswersWithThePicker)
{
    test::ScriptedDialogHook others;
    ScopedDialogHook scripted(others);
    // The Librarian hook wraps the scripted one and is installed on top of it. Folder requests are
    // answered by its own picker, while message boxes are passed on to others, as the last two
    // checks show.
    LibrarianDialogHook hook(others);
    ScopedDialogHook installed(hook);
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Out"));
    QString folder = QString::fromStdString(dir.file("Out"));
    const QString start = folder;
    // The callback has to be set before BrowseFolder, which does not return until the picker
    // closes. Pressing OK without moving returns the folder the picker opened at.
    test::onNextModal([](QWidget *modal) {
        auto *picker = qobject_cast<TfrmDirectory *>(modal);
        ASSERT_NE(picker, nullptr);
        picker->btnOK->click();
    });
    EXPECT_TRUE(BrowseFolder(folder));
    EXPECT_EQ(folder, start);
    EXPECT_TRUE(others.folderRequests.empty()) << "folders are Librarian's own";
    showMessage("still the standard boxes");
    EXPECT_EQ(others.messages.size(), 1u);
}

} // namespace
} // namespace zelicon::librarian
