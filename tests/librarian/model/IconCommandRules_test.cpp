// The icon commands' decisions without widgets: their states, the selection text, the popup menu's items
// and the drag-out names.

#include "librarian/model/IconCommandRules.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

// Each row fills in the few inputs it is about and leaves the others at their defaults, then runs
// its own check on the resulting states. A row therefore says nothing about the commands it does
// not mention.
TEST(IconCommandRules, StatesFollowCountsSelectionClipboardAndMode)
{
    struct Case {
        const char *fault;
        IconCommandState state;
        std::function<void(const IconCommandStates &)> check;
    };
    // Designated initialisers must follow the order in which the fields are declared, so a new
    // field in a row has to be put in its proper place.
    const Case cases[] = {
        {"an empty library enables nothing that needs icons", {},
         [](const IconCommandStates &s) {
             // One joined expression covers the whole group, so a failure shows that some command
             // is on but not which one.
             EXPECT_FALSE(s.deleteIcons || s.undelete || s.selectAll || s.rename || s.clipboardOut || s.paste ||
                          s.addFavorites || s.transparent || s.clean || s.saveAs || s.exportIcons || s.camera ||
                          s.htmlGenerator || s.sortFormat);
             EXPECT_FALSE(s.favDelete || s.favSelectAll || s.favRename || s.favClean || s.favSaveAs || s.favExport ||
                          s.favCopyTo || s.favDeleteAll);
         }},
        {"items without a selection allow select, export, gallery and camera",
         {.count = 3, .iconCount = 3, .hasPaintBitmap = true},
         [](const IconCommandStates &s) {
             // Clean is on here with three icons and no selection, while the row with a single
             // icon expects it off.
             EXPECT_TRUE(s.selectAll && s.exportIcons && s.htmlGenerator && s.camera && s.clean);
             EXPECT_FALSE(s.deleteIcons || s.clipboardOut || s.addFavorites || s.transparent || s.saveAs || s.rename);
         }},
        {"a camera needs the view on the screen", {.count = 3, .iconCount = 3, .hasPaintBitmap = false},
         [](const IconCommandStates &s) { EXPECT_FALSE(s.camera); }},
        {"one icon is nothing to clean", {.count = 1, .iconCount = 1},
         [](const IconCommandStates &s) { EXPECT_FALSE(s.clean); }},
        {"a selection enables delete, cut, copy, favourites, transparency and save as",
         {.count = 3, .iconCount = 3, .selectedCount = 2},
         [](const IconCommandStates &s) {
             EXPECT_TRUE(s.deleteIcons && s.clipboardOut && s.addFavorites && s.transparent && s.saveAs);
             // Rename acts on exactly one icon, so it goes off again as the selection grows,
             // unlike the commands in the line above.
             EXPECT_FALSE(s.rename) << "two selected";
         }},
        {"rename and properties need the one selected icon in view",
         {.count = 3, .iconCount = 3, .selectedCount = 1, .selectedVisible = true},
         [](const IconCommandStates &s) { EXPECT_TRUE(s.rename); }},
        {"a scrolled-out selection cannot be renamed",
         {.count = 3, .iconCount = 3, .selectedCount = 1, .selectedVisible = false},
         [](const IconCommandStates &s) { EXPECT_FALSE(s.rename); }},
        {"undelete and paste follow their lists", {.undeleteCount = 2, .clipboardCount = 1},
         [](const IconCommandStates &s) { EXPECT_TRUE(s.undelete && s.paste); }},
        {"sort by format only in mode 3", {.viewMode = 3},
         [](const IconCommandStates &s) {
             EXPECT_TRUE(s.sortFormat);
             // The checked mode repeats the view mode that was passed in; mode 3 is also the one
             // that turns on sorting by format.
             EXPECT_EQ(s.checkedMode, 3);
         }},
        {"mode 2 checks raw and leaves sort by format off", {.viewMode = 2},
         [](const IconCommandStates &s) {
             EXPECT_FALSE(s.sortFormat);
             EXPECT_EQ(s.checkedMode, 2);
         }},
        {"without an editor the shell command keeps its state and says so",
         {.selectedCount = 1, .selectedHasPaletteImage = true},
         [](const IconCommandStates &s) {
             // The empty optional means that the command is to be left as it is. That differs from
             // false, which turns it off, so a caller has to test for a value first.
             EXPECT_FALSE(s.userShell.has_value());
             EXPECT_EQ(s.userShellCaption, "Shell Edit with ...");
             EXPECT_EQ(s.userShellHint, "Edit the currently selected icon with ...");
         }},
        {"an editor edits one selected icon with a palette image",
         {.selectedCount = 1, .selectedHasPaletteImage = true, .editorCommand = "gimp %1", .editorCaption = "GIMP"},
         [](const IconCommandStates &s) {
             // The comparison with a filled optional fails for an empty one as well. With an
             // editor command set the answer is true or false: true for one selected icon that has
             // a palette image, false if there are two or the image is missing.
             EXPECT_EQ(s.userShell, std::optional<bool>(true));
             // The name shown comes from the editor's caption and not from its command line, which
             // holds "gimp %1" here.
             EXPECT_EQ(s.userShellCaption, "Shell Edit with GIMP");
             EXPECT_EQ(s.userShellHint, "Edit the currently selected icon with GIMP");
         }},
        {"an editor does not take a true-colour-only icon",
         {.selectedCount = 1, .selectedHasPaletteImage = false, .editorCommand = "gimp"},
         [](const IconCommandStates &s) { EXPECT_EQ(s.userShell, std::optional<bool>(false)); }},
        {"an editor does not take two icons",
         {.selectedCount = 2, .selectedHasPaletteImage = true, .editorCommand = "gimp"},
         [](const IconCommandStates &s) { EXPECT_EQ(s.userShell, std::optional<bool>(false)); }},
        {"favourites follow their own view",
         {.libraryPath = "/data/Library/a.icl", .favCount = 2, .favIconCount = 2, .favSelectedCount = 1, .favSelectedVisible = true},
         [](const IconCommandStates &s) {
             EXPECT_TRUE(s.favDelete && s.favSelectAll && s.favRename && s.favClean && s.favSaveAs && s.favExport &&
                         s.favCopyTo && s.favDeleteAll);
             // The counts of the main view are left at zero, so a favourites count that leaked
             // into the main commands would turn these on.
             EXPECT_FALSE(s.deleteIcons || s.selectAll) << "the main view has nothing";
             // The caption shows the file name without its folders.
             EXPECT_EQ(s.copyToCaption, "Copy selected icons to a.icl");
         }},
        {"favourites copy to an untitled library", {.libraryPath = "  ", .favCount = 1, .favIconCount = 1},
         [](const IconCommandStates &s) {
             // Copying needs a selected favourite and cleaning needs more than one icon, and this
             // row has neither. Deleting all of them needs no selection and stays on.
             EXPECT_FALSE(s.favCopyTo || s.favClean);
             EXPECT_TRUE(s.favDeleteAll);
             // A path made of blanks counts as no path, so the library is called Untitled.
             EXPECT_EQ(s.copyToCaption, "Copy selected icons to Untitled");
         }},
        {"while a document is read the main view's commands wait and the favourites' own stay",
         {.loading = true, .count = 3, .iconCount = 3, .selectedCount = 1, .selectedVisible = true,
          .selectedHasPaletteImage = true, .undeleteCount = 1, .clipboardCount = 1, .hasPaintBitmap = true,
          .editorCommand = "gimp", .libraryPath = "/a.icl", .favCount = 2, .favIconCount = 2, .favSelectedCount = 1,
          .favSelectedVisible = true},
         [](const IconCommandStates &s) {
             // The inputs of this row would turn on all of these commands if nothing were loading,
             // so loading is the one reason they are off.
             EXPECT_FALSE(s.deleteIcons || s.undelete || s.selectAll || s.rename || s.clipboardOut || s.paste ||
                          s.addFavorites || s.transparent || s.clean || s.saveAs || s.exportIcons || s.camera ||
                          s.htmlGenerator);
             // With an editor set, loading gives a definite false and not the empty value, so the
             // command is really switched off.
             EXPECT_EQ(s.userShell, std::optional<bool>(false));
             EXPECT_TRUE(s.favDelete && s.favSelectAll && s.favRename && s.favClean && s.favSaveAs && s.favExport &&
                         s.favDeleteAll);
             // This favourites command is the exception in its group, as its target is the main
             // document.
             EXPECT_FALSE(s.favCopyTo) << "copying into the document waits for it";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        c.check(iconCommandStates(c.state));
    }
}

TEST(IconCommandRules, SelectionTextByCount)
{
    // A single icon shows its name, the number of images and the size with thousands separators.
    // From two icons on the text is just the count, and with none it is empty.
    EXPECT_EQ(selectionText(1, "Sun", 3, 1234567), "Sun   - images(3) size(1,234,567)");
    EXPECT_EQ(selectionText(0, {}, 0, 0), "");
    EXPECT_EQ(selectionText(3, {}, 0, 0), "3 icons selected");
}

TEST(IconCommandRules, PopupItemsByTagWithSeparatorsCollapsed)
{
    // The number is the menu tag: items with 1 appear on an icon, those with 2 elsewhere.
    // Separators carry 0 and are candidates in both menus.
    const PopupItem items[] = {
        {"edit", 1, false}, {"", 0, true}, {"delete", 1, false}, {"", 0, true}, {"", 0, true},
        {"rename", 1, false}, {"", 0, true}, {"colour", 2, false}, {"", 0, true}, {"props", 2, false}, {"", 0, true},
    };
    // The function returns pointers to the items it was given, so the array has to outlive the
    // result.
    const auto names = [&](bool onIcon) {
        std::vector<std::string> out;
        for (const PopupItem *item : shownPopupItems(items, onIcon))
            out.push_back(item->separator ? "-" : item->name);
        return out;
    };
    // With the tag 2 items gone, the two separators between delete and rename become one, and
    // those behind rename are dropped because nothing follows them.
    EXPECT_EQ(names(true), (std::vector<std::string>{"edit", "-", "delete", "-", "rename"}));
    // Here the separators before colour are dropped, since a menu must not begin with one.
    EXPECT_EQ(names(false), (std::vector<std::string>{"colour", "-", "props"}));
}

TEST(IconCommandRules, DragOutNames)
{
    struct Case {
        const char *fault;
        std::vector<DragOutEntry> entries;
        std::set<std::string> present;
        std::vector<std::string> expected;
    };
    // Names are trimmed and then checked against both the folder and the names already given out.
    // In the second row "/t/sun.ico" exists, so the first icon takes sun1; the second finds sun
    // and sun1 both used and takes sun2. A blank name becomes its position padded to three digits,
    // so 7 gives 007. In "a b/c" both the space and the slash go, leaving abc.
    const Case cases[] = {
        {"two suns must not share a file", {{"sun", 1}, {"sun", 2}}, {}, {"/t/sun.ico", "/t/sun1.ico"}},
        {"a file already there must not be reused", {{"sun", 1}, {" sun ", 2}}, {"/t/sun.ico"}, {"/t/sun1.ico", "/t/sun2.ico"}},
        {"a blank name takes its position", {{"  ", 7}}, {}, {"/t/007.ico"}},
        {"unsafe characters are left out", {{"a b/c", 1}}, {}, {"/t/abc.ico"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The set takes the place of the disk, so the test can claim that a file exists without
        // creating it.
        const auto taken = [&](const std::string &file) { return c.present.contains(file); };
        EXPECT_EQ(dragOutFileNames("/t", c.entries, taken), c.expected);
    }
    std::vector<DragOutEntry> many;
    // 1001 distinct names are one more than the limit, so exactly the last must be missing from
    // the result.
    for (int i = 1; i <= 1001; ++i)
        many.push_back({"icon" + std::to_string(i), i});
    // The folder is given with a slash at its end this time, and the path checked below must not
    // contain a double one.
    const std::vector<std::string> names = dragOutFileNames("/t/", many, [](const std::string &) { return false; });
    ASSERT_EQ(names.size(), 1000u) << "a drag carries at most 1,000 files";
    EXPECT_EQ(names.back(), "/t/icon1000.ico");
}

} // namespace
} // namespace zelicon::librarian
