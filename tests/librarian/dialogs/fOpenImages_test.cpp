// The save-as panel: the folders it offers, the "Add to folder" box, the question before a library is
// replaced (scripted through the dialog hook), the file it returns and the setting it leaves as it was.

#include "librarian/dialogs/fOpenImages.h"

#include "librarian/model/LibraryTree.h"

#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include "core/config/uConf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;

// A data folder with a Library holding lib.icl, and a configuration file beside it.
struct SavePanelTest : ::testing::Test {
    // Members are built from top to bottom and destroyed in reverse: the folder has to exist
    // before the environment variable and the configuration take paths in it, and the hook before
    // it is installed. The folder outlives everything that points into it.
    ScratchFolder data;
    test::ScopedEnv home{"ZELICON_HOME", data.path().c_str()};
    TConfig config{data.file("zeliconpro.ini")};
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed{hook};

    void SetUp() override
    {
        // The folder must exist before the file is written. The text "old library" is read back
        // later to show that accepting a replacement leaves the file as it was.
        std::filesystem::create_directories(data.file("Library"));
        test::writeFile(data.file("Library/lib.icl"), "old library");
    }

    // The root counts as a folder too, so this tree gives three entries: the root, Games and Old.
    // The tree ends with this function, and the panels work from the entries alone.
    static std::vector<LibraryFolderEntry> gamesAndOld()
    {
        TLibraryTree tree;
        LibraryNode *games = tree.AddFolder(nullptr, "Games");
        tree.AddFolder(games, "Old");
        return libraryFolders(tree.Root());
    }

    // Types `name` into the panel's file name field and presses its Save button.
    static void typeAndSave(TfrmOpenImages &form, const QString &name)
    {
        auto *edit = form.StDialogPanel1->findChild<QLineEdit *>("fileNameEdit");
        // A failed ASSERT returns from this helper, not from the test that called it, so the test
        // goes on to its own checks.
        ASSERT_NE(edit, nullptr);
        // The typed keys would otherwise be added to a name already in the field.
        edit->clear();
        QTest::keyClicks(edit, name);
        auto *buttons = form.StDialogPanel1->findChild<QDialogButtonBox *>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        QPushButton *save = nullptr;
        // The button is looked up by its role, so a wrong caption fails the text check below and
        // not the search.
        for (QAbstractButton *button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                save = qobject_cast<QPushButton *>(button);
        }
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), "&Save");
        // The click runs the whole save step before it returns, question included, so callers can
        // look at the hook's messages and the form's result straight away.
        save->click();
    }
};

TEST_F(SavePanelTest, OffersTheLibrariesFoldersIndentedWithTheirPaths)
{
    TfrmOpenImages form(gamesAndOld(), config);
    EXPECT_EQ(form.windowTitle(), "Open images");
    EXPECT_EQ(form.minimumSize(), QSize(498, 302));
    // Canonical paths resolve symbolic links, so a scratch folder reached through a link still
    // compares equal.
    EXPECT_EQ(QFileInfo(form.StDialogPanel1->directory().absolutePath()).canonicalFilePath(),
              QFileInfo(QString::fromStdString(data.file("Library"))).canonicalFilePath());
    EXPECT_EQ(form.StDialogPanel1->nameFilters(), QStringList{"Icon Library (*.ICL) (*.[iI][cC][lL])"});
    ASSERT_EQ(form.combFolder->count(), 3);
    // Each folder lies inside the one before it, so the row number is also the expected indent:
    // row 2 is Old, two levels down, with the path \Games\Old. The root has an empty path.
    const QString paths[] = {"", "\\Games", "\\Games\\Old"};
    const QString captions[] = {"Libraries", "Games", "Old"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form.combFolder->itemText(i), captions[i]);
        EXPECT_EQ(form.combFolder->itemData(i, Qt::UserRole).toInt(), i) << "indent";
        // FolderPath follows the selected row, so the row has to be made current before it is
        // read.
        form.combFolder->setCurrentIndex(i);
        EXPECT_EQ(form.FolderPath(), paths[i]);
    }
    EXPECT_TRUE(form.ckAdd->isChecked());
    EXPECT_TRUE(form.ckAdd->isEnabled());
    EXPECT_TRUE(form.combFolder->isEnabled());
    form.ckAdd->click();
    EXPECT_FALSE(form.combFolder->isEnabled()) << "the folder follows the box";
}

TEST_F(SavePanelTest, NoFolderClearsAndDisablesAddToFolder)
{
    TfrmOpenImages form({}, config);
    EXPECT_FALSE(form.ckAdd->isChecked());
    EXPECT_FALSE(form.ckAdd->isEnabled());
    EXPECT_FALSE(form.combFolder->isEnabled());
    EXPECT_EQ(form.FolderPath(), "");
}

TEST_F(SavePanelTest, ReplacingAsksOnceAndNoKeepsThePanelOpen)
{
    // Set before the panel is built, so that this is the value the panel finds and has to leave
    // behind.
    config.SetBool("GraphForm", "IsDialog", true);
    TfrmOpenImages form(gamesAndOld(), config);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The answers are used in order: the first Save gets No, the second gets Yes.
    hook.buttonAnswers = {DialogButton::No, DialogButton::Yes};

    // The name is typed without an extension, yet the question names lib.icl: the panel completes
    // the name before it looks for an existing file.
    typeAndSave(form, "lib");
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "lib.icl already exists, \rdo you want to replace it?");
    EXPECT_EQ(hook.messages[0].buttons, DialogButton::Yes | DialogButton::No | DialogButton::Cancel);
    EXPECT_TRUE(form.isVisible()) << "No keeps the panel open";
    // Rejected is also the result of a dialog that has not finished, so this check means something
    // only together with the visibility check above.
    EXPECT_EQ(form.result(), QDialog::Rejected);

    typeAndSave(form, "lib");
    // The messages add up over both attempts, so two in all means one question for each press of
    // Save.
    EXPECT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FileName(), QString::fromStdString(data.file("Library/lib.icl")));
    EXPECT_EQ(test::readFile(data.file("Library/lib.icl")), "old library") << "the panel writes nothing";
    EXPECT_TRUE(config.GetBool("GraphForm", "IsDialog")) << "the hidden box goes back unchanged";
    // The same check with the opposite value and the other way out, reject instead of accept, so a
    // panel that stored a fixed value would fail one of the two.
    config.SetBool("GraphForm", "IsDialog", false);
    TfrmOpenImages again({}, config);
    again.reject();
    EXPECT_FALSE(config.GetBool("GraphForm", "IsDialog"));
}

TEST_F(SavePanelTest, ANewNameIsNotAskedAbout)
{
    TfrmOpenImages form(gamesAndOld(), config);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Library holds no fresh.icl, so nothing is asked, and the name still comes back with its
    // extension added.
    typeAndSave(form, "fresh");
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FileName(), QString::fromStdString(data.file("Library/fresh.icl")));
    EXPECT_TRUE(form.AddToFolder());
    // An empty path here means the root folder. It is the same string the panel gives when it has
    // no folders at all, and AddToFolder is what tells the two cases apart.
    EXPECT_EQ(form.FolderPath(), "");
}

} // namespace
} // namespace zelicon::librarian
