// The library finder offscreen over a Libraries pane in a scratch data folder: the "Add to" list, the
// counts it reports, where the libraries are filed, the list file read back and a second run.

#include "librarian/dialogs/fSearchICL.h"

#include "librarian/panes/fLibs.h"

#include "ScriptedDialogHook.h"
#include "ScopedOverrides.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogHook;

QString q(const std::string &text) { return QString::fromStdString(text); }

struct Finder {
    // The order of the members matters: the environment variable and the dialog hook are in place
    // before the pane is built, and the pane is destroyed before them.
    test::ScratchFolder data, disk;
    test::ScopedEnv home {"ZELICON_HOME", data.path().c_str()};
    ScriptedDialogHook hook;
    ScopedDialogHook install {hook};
    TfrmLibs pane;

    Finder()
    {
        fs::create_directories(data.file("Library"));
        pane.LoadLibraryList();
        LibraryNode *games = pane.LibraryItems().AddFolder(pane.LibraryItems().Root(), "Games");
        pane.LibraryItems().AddFolder(games, "Old");
        fs::create_directories(disk.file("deep/er"));
        // Three libraries at three depths, one with its extension in capitals, and a text file
        // that the search must not count.
        for (const char *name : {"a.icl", "deep/B.ICL", "deep/er/listed.icl", "deep/note.txt"})
            test::writeFile(disk.file(name), "icl");
        // Filed before any search, so the first run has one library to report as already there.
        pane.AddLibrary(q(disk.file("deep/er/listed.icl")), QString());
    }

    // One run over the scratch disk into the item at `addTo`; the message it ends with.
    QString run(TfrmSearchICL &dialog, int addTo)
    {
        // Cleared so that the message returned at the end belongs to this run and not to an
        // earlier one.
        hook.messages.clear();
        dialog.editFolder->setText(q(disk.path()));
        // Item 0 is the root, 1 is Games and 2 is Old, in the order the constructor added them.
        dialog.combFolder->setCurrentIndex(addTo);
        dialog.ckSub->setChecked(true);
        EXPECT_TRUE(dialog.btnSearch->isEnabled());
        dialog.btnSearch->click();
        // The search is still under way when the click returns, which is why the button already
        // reads Stop and the end has to be waited for.
        EXPECT_EQ(dialog.btnCancel->text(), "&Stop");
        EXPECT_TRUE(test::waitUntil([&] { return !dialog.Running(); }));
        EXPECT_EQ(dialog.btnCancel->text(), "&Close");
        // An empty string means the run ended without a message, which then fails the caller's
        // comparison.
        return hook.messages.empty() ? QString() : hook.messages.back().text;
    }
};

TEST(LibraryFinderDialog, AddsNewLibrariesUnderTheChosenFolderOnce)
{
    Finder f;
    TfrmSearchICL dialog(f.pane);
    dialog.show();
    ASSERT_EQ(dialog.combFolder->count(), 3);
    EXPECT_EQ(dialog.combFolder->currentIndex(), 0);
    EXPECT_EQ(dialog.combFolder->itemText(1).trimmed(), "Games");
    // Old lies two levels below the root and is shown with eight blanks in front.
    EXPECT_EQ(dialog.combFolder->itemText(2), "        Old") << "indented by depth";
    EXPECT_FALSE(dialog.progressPart->isVisible()) << "idle: the progress part is hidden";

    // Three libraries are on the disk and listed.icl is already filed, so 3 - 1 = 2 are added.
    EXPECT_EQ(f.run(dialog, 1), "Find 3 icon libraries, 1 libraries already in folder, add 2 libraries");
    QString category;
    f.pane.GetCategory(q(f.disk.file("a.icl")), category);
    EXPECT_EQ(category, "\\Games");
    f.pane.GetCategory(q(f.disk.file("deep/B.ICL")), category);
    EXPECT_EQ(category, "\\Games");

    // A fresh tree reads the list file again, so this shows that the new libraries were saved and
    // not just shown in the pane.
    TLibraryTree reread;
    ASSERT_TRUE(reread.LoadLibraryList());
    EXPECT_TRUE(reread.FindLibrary(f.disk.file("a.icl")));
    EXPECT_TRUE(reread.FindLibrary(f.disk.file("deep/B.ICL")));

    // The second run aims at Old, but all three libraries are already filed elsewhere. A library
    // counts as present whichever folder holds it, so none is added again.
    EXPECT_EQ(f.run(dialog, 2), "Find 3 icon libraries, 3 libraries already in folder, add 0 libraries");
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
}

TEST(LibraryFinderDialog, SearchNeedsAFolderAndTheCheckBoxPersists)
{
    Finder f;
    {
        // The inner block ends this dialog before the next one is built, so the second dialog can
        // know the state of the box from the stored setting alone.
        TfrmSearchICL dialog(f.pane);
        // A folder made up of blanks counts as no folder.
        dialog.editFolder->setText(QStringLiteral("   "));
        EXPECT_FALSE(dialog.atSearch->isEnabled());
        dialog.editFolder->setText(q(f.disk.path()));
        EXPECT_TRUE(dialog.atSearch->isEnabled());
        dialog.ckSub->setChecked(false);
    }
    TfrmSearchICL again(f.pane);
    EXPECT_FALSE(again.ckSub->isChecked());
    // The state of the box outlives the dialog, so it is put back to checked.
    again.ckSub->setChecked(true);
}

} // namespace
} // namespace zelicon::librarian
