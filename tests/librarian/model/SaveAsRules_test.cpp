// The save-as panel's decisions without its widgets.

#include "librarian/model/SaveAsRules.h"

#include "librarian/model/LibraryTree.h"

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

TEST(SaveAsRules, FolderListIsDepthFirstWithCaptionDepthAndPath)
{
    TLibraryTree tree;
    // A null parent puts the folder directly under the root, which is why Games is expected at
    // depth 1, just as Tools is with the root passed explicitly.
    LibraryNode *games = tree.AddFolder(nullptr, "Games");
    ASSERT_NE(games, nullptr);
    ASSERT_NE(tree.AddLibraryNode("/data/Library/space.icl", games, 3, 0), nullptr);
    tree.AddFolder(games, "Old");
    tree.AddFolder(tree.Root(), "Tools");
    ASSERT_NE(tree.AddLibraryNode("/data/Library/top.icl", tree.Root(), 1, 0), nullptr);
    // A folder's subfolders come before its next sibling, so Old precedes Tools. The root's path
    // is empty, so paths below it start with a backslash and leave out its caption.
    const std::vector<LibraryFolderEntry> expected = {
        {"Libraries", 0, ""},
        {"Games", 1, "\\Games"},
        {"Old", 2, "\\Games\\Old"},
        {"Tools", 1, "\\Tools"},
    };
    EXPECT_EQ(libraryFolders(tree.Root()), expected) << "libraries are left out";
    EXPECT_TRUE(libraryFolders(nullptr).empty());
}

TEST(SaveAsRules, AddToFolderFollowsTheFolders)
{
    const AddToFolderState none = addToFolderState(0);
    EXPECT_FALSE(none.enabled);
    EXPECT_FALSE(none.checked);
    // The index -1 means no folder is chosen; once folders exist, the first one, index 0, is
    // preselected.
    EXPECT_EQ(none.folder, -1);
    const AddToFolderState some = addToFolderState(3);
    EXPECT_TRUE(some.enabled);
    EXPECT_TRUE(some.checked);
    EXPECT_EQ(some.folder, 0);
}

TEST(SaveAsRules, ATypedNameStandsForTheFileWithTheSuffix)
{
    // The suffix is added only when the file name has none. Thus .bak and .ICL stay as typed, and
    // the dot in the directory lib.d does not count.
    const std::pair<QString, QString> cases[] = {
        {"/lib/lib", "/lib/lib.icl"},
        {"/lib/lib.icl", "/lib/lib.icl"},
        {"/lib/lib.ICL", "/lib/lib.ICL"},
        {"/lib/old.bak", "/lib/old.bak"},
        {"/lib.d/lib", "/lib.d/lib.icl"},
        {"", ""},
    };
    for (const auto &[typed, file] : cases)
        EXPECT_EQ(fileWithSuffix(typed, "icl"), file) << typed.toStdString();
}

TEST(SaveAsRules, ReplaceQuestionNamesTheFileAndBreaksTheLine)
{
    EXPECT_EQ(replaceQuestion("/data/Library/lib.icl"), "lib.icl already exists, \rdo you want to replace it?");
}

} // namespace
} // namespace zelicon::librarian
