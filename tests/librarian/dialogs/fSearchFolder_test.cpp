// The folder choice offscreen: browsing through the dialog hook, the ten-folder history and its
// settings, and what PickExtractFolder returns.

#include "librarian/dialogs/fSearchFolder.h"

#include "core/config/uConf.h"
#include "core/ui/DialogHook.h"

#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

using test::ScriptedDialogHook;

// Writes all ten entries every time and fills the unused ones with empty strings, so a longer list
// from before leaves nothing behind: two folders set entries 1 and 2 and blank 3 to 10. Folders
// past the tenth are ignored.
void storeHistory(const std::vector<std::string> &folders)
{
    for (std::size_t n = 1; n <= 10; ++n)
        Config().SetString("SearchFolder", "HistFolder" + std::to_string(n), n <= folders.size() ? folders[n - 1] : "");
}

// Returns ten strings whatever is stored, with empty ones for unused entries, so a comparison
// checks each folder's position as well.
std::vector<std::string> storedHistory()
{
    std::vector<std::string> folders;
    for (int n = 1; n <= 10; ++n)
        folders.push_back(Config().GetString("SearchFolder", "HistFolder" + std::to_string(n)));
    return folders;
}

std::vector<QString> items(const QComboBox *combo)
{
    std::vector<QString> out;
    for (int i = 0; i < combo->count(); ++i)
        out.push_back(combo->itemText(i));
    return out;
}

TEST(SearchFolderDialog, EleventhBrowsedFolderComesFirstAndTypedOnesAreNotKept)
{
    ScriptedDialogHook hook;
    const ScopedDialogHook install(hook);
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back("/f" + std::to_string(i));
    // The first folder is stored with blanks around it but expected as /f1 below, which shows that
    // the history is trimmed on its way through the dialog.
    storeHistory({" /f1 ", "/f2", "/f3", "/f4", "/f5", "/f6", "/f7", "/f8", "/f9", "/f10"});
    Config().SetBool("SearchFolder", "IncludeSub", false);

    hook.folderAnswers = {QString("/new")};
    QString folder = "unchanged";
    bool includeSub = false;
    std::vector<QString> shown;
    // The handler has to be set before PickExtractFolder, which does not return until the dialog
    // is closed. It fills locals of this test by reference, and these outlive the call.
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSearchFolder *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->ckSub->isChecked());
        EXPECT_FALSE(dialog->btnSearch->isEnabled()) << "nothing typed yet";
        dialog->sbtnBrow->click();
        // Copied while the dialog still exists; the checks on the list come after it has closed.
        shown = items(dialog->combFolder);
        EXPECT_EQ(dialog->combFolder->currentText(), "/new");
        // The blanks around the typed folder are expected to be gone from the result, and the
        // typed text must not enter the history.
        dialog->combFolder->setEditText(QStringLiteral("  /typed  "));
        dialog->ckSub->click();
        EXPECT_TRUE(dialog->btnSearch->isEnabled());
        dialog->btnSearch->click();
    });
    ASSERT_TRUE(PickExtractFolder(folder, includeSub));
    EXPECT_EQ(folder, "/typed");
    EXPECT_TRUE(includeSub);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "/new");
    EXPECT_EQ(shown.back(), "/f9") << "the last of the ten is dropped";
    std::vector<std::string> expected = {"/new"};
    // Nine of the old ten follow the new folder: /new and /f1 to /f9 make ten again, and /f10
    // falls off the end.
    expected.insert(expected.end(), ten.begin(), ten.begin() + 9);
    EXPECT_EQ(storedHistory(), expected) << "the typed folder is not kept";
    EXPECT_TRUE(Config().GetBool("SearchFolder", "IncludeSub"));

    // The next time the list is there again; Cancel leaves the caller's values.
    std::vector<QString> again;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmSearchFolder *>(modal);
        ASSERT_TRUE(dialog);
        again = items(dialog->combFolder);
        dialog->btnCancel->click();
    });
    // Both values differ from what the dialog would give back, since IncludeSub is now stored as
    // true. A cancelled dialog that still wrote to them would be noticed.
    folder = "kept";
    includeSub = false;
    EXPECT_FALSE(PickExtractFolder(folder, includeSub));
    EXPECT_EQ(folder, "kept");
    EXPECT_FALSE(includeSub);
    ASSERT_EQ(again.size(), 10u);
    EXPECT_EQ(again.front(), "/new");
    // The configuration outlives the test, so the history is emptied for whatever runs next.
    storeHistory({});
}

TEST(SearchFolderDialog, BrowsingAListedFolderKeepsItsPlace)
{
    ScriptedDialogHook hook;
    const ScopedDialogHook install(hook);
    storeHistory({"/a", "/b"});
    // Two Browse clicks are scripted: the first picks /b, and the empty optional stands for a
    // cancelled browser.
    hook.folderAnswers = {QString("/b"), std::nullopt};
    TfrmSearchFolder dialog;
    dialog.sbtnBrow->click();
    // /b is already in the list, so it is selected where it stands and not moved to the front as a
    // new folder would be.
    EXPECT_EQ(items(dialog.combFolder), (std::vector<QString> {"/a", "/b"}));
    EXPECT_EQ(dialog.combFolder->currentText(), "/b");
    dialog.sbtnBrow->click();  // cancelled: nothing changes
    EXPECT_EQ(dialog.combFolder->currentText(), "/b");
    ASSERT_EQ(hook.folderRequests.size(), 2u);
    EXPECT_EQ(hook.folderRequests[1].folder, "/b") << "the browser starts at the folder shown";
    storeHistory({});
}

} // namespace
} // namespace zelicon::librarian
