// The folder picker: where it opens, when OK may close it, and BrowseFolder through the dialog hook, both
// scripted and answered by Librarian's own hook with the picker.

#include "librarian/fDirectoryPas.h"

#include "librarian/LibrarianDialogHook.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>

namespace zelicon {
namespace {

using test::ScratchFolder;

TEST(FolderPicker, OpensAtAnExistingFolderWithOkEnabled)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Games/Old"));
    const QString folder = QString::fromStdString(dir.file("Games/Old"));
    TfrmDirectory form;
    EXPECT_EQ(form.windowTitle(), "Open Directory");
    EXPECT_FALSE(form.ckSub->isVisibleTo(&form));
    form.OpenAt(folder);
    EXPECT_EQ(form.Directory(), folder);
    EXPECT_TRUE(form.btnOK->isEnabled());
    const auto *model = static_cast<QFileSystemModel *>(form.shtreevDirectory->model());
    EXPECT_EQ(model->filePath(form.shtreevDirectory->currentIndex()), folder);
}

TEST(FolderPicker, AMissingFolderLeavesOkDisabledUntilOneIsChosen)
{
    ScratchFolder dir;
    TfrmDirectory form;
    form.OpenAt(QString::fromStdString(dir.file("gone")));
    EXPECT_TRUE(form.Directory().isEmpty());
    EXPECT_EQ(form.lbDirectory->text(), "Please select directory.");
    EXPECT_FALSE(form.btnOK->isEnabled());
    const auto *model = static_cast<QFileSystemModel *>(form.shtreevDirectory->model());
    form.shtreevDirectory->setCurrentIndex(model->index(QString::fromStdString(dir.path())));
    EXPECT_EQ(form.Directory(), QString::fromStdString(dir.path()));
    EXPECT_EQ(form.lbDirectory->text(), QString::fromStdString(dir.path()));
    EXPECT_TRUE(form.btnOK->isEnabled());
}

TEST(FolderPicker, BrowseFolderAsksTheHook)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    QString folder = "/start";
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
    LibrarianDialogHook hook(others);
    ScopedDialogHook installed(hook);
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Out"));
    QString folder = QString::fromStdString(dir.file("Out"));
    const QString start = folder;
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
} // namespace zelicon
