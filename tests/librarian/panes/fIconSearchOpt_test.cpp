// The Search pane offscreen: its boxes clicked as a user clicks them, its checks answered through the
// scripted dialog hook, and the search it keeps.

#include "librarian/panes/fIconSearchOpt.h"

#include "core/ui/DialogHook.h"

#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

using test::ScriptedDialogHook;

// The tests click the pane's check boxes and its search button, then read the hook's messages and
// the search the pane keeps. An All box drives its items, while unchecking an item clears All and
// checking items never sets it. A search is stored and signalled only after the keyword, colour
// and size checks pass in that order, so a refusal leaves the earlier one in place.
TEST(SearchPane, BoxesAreCoupledAsClicked)
{
    TfrmIconSearchOpt pane;
    EXPECT_TRUE(pane.ckcAll->isChecked());
    for (QCheckBox *box : pane.ckcItems)
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(pane.LastSearch().colorMask, 0xFF) << "the masks of the boxes as they start";
    EXPECT_EQ(pane.cksItems[0]->text(), "16 X 16");
    EXPECT_EQ(pane.cksItems[8]->text(), "Other sizes");
    EXPECT_EQ(pane.ckcItems[6]->text(), "Windows XP");

    pane.ckcAll->click();  // off: every item follows
    for (QCheckBox *box : pane.ckcItems)
        EXPECT_FALSE(box->isChecked());
    pane.ckcItems[0]->click();
    pane.ckcItems[2]->click();
    EXPECT_FALSE(pane.ckcAll->isChecked()) << "checking items never checks All";
    EXPECT_TRUE(pane.ckcItems[2]->isChecked());
    EXPECT_FALSE(pane.ckcItems[1]->isChecked());

    pane.cksItems[3]->click();  // one size off: All goes, the others stay
    EXPECT_FALSE(pane.cksAll->isChecked());
    EXPECT_TRUE(pane.cksItems[2]->isChecked());
    EXPECT_FALSE(pane.cksItems[3]->isChecked());
}

TEST(SearchPane, ChecksInOrderThenKeepsTheSearch)
{
    ScriptedDialogHook hook;
    const ScopedDialogHook install(hook);
    TfrmIconSearchOpt pane;
    pane.show();
    pane.activateWindow();
    int calls = 0;
    QObject::connect(&pane, &TfrmIconSearchOpt::searchAccepted, [&] { ++calls; });

    pane.btnSearch->setFocus();
    // Blanks alone count as no keyword, although a real keyword keeps its blanks when it is
    // stored.
    pane.editKey->setText(QStringLiteral("   "));
    pane.btnSearch->click();
    pane.editKey->setText(QStringLiteral(" dis "));
    pane.ckcAll->click();
    pane.cksAll->click();
    // Colours and sizes are both empty now, yet only the colour message appears, because the first
    // failed check ends the attempt.
    pane.btnSearch->click();
    pane.ckcItems[0]->click();  // Mono
    pane.ckcItems[2]->click();  // 256 Colors
    pane.btnSearch->click();
    EXPECT_EQ(hook.messageTexts(), (std::vector<QString> {"You must input keyword", "You must select one color at least",
                                            "You must select one size at least"}));
    EXPECT_EQ(calls, 0) << "nothing is stored after a refusal";
    EXPECT_EQ(pane.LastSearch().keyword, "");

    pane.cksItems[8]->click();  // Other sizes
    pane.btnSearch->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pane.LastSearch().keyword, " dis ") << "kept as typed";
    // An item sets the bit one above its index: items 0 and 2 give 0x02 + 0x08 = 0x0A, and size
    // item 8 gives 0x200.
    EXPECT_EQ(pane.LastSearch().colorMask, 0x0A);
    EXPECT_EQ(pane.LastSearch().sizeMask, 0x200);
}

TEST(SearchPane, BlankKeywordFocusesTheKeywordBox)
{
    ScriptedDialogHook hook;
    const ScopedDialogHook install(hook);
    TfrmIconSearchOpt pane;
    pane.show();
    QApplication::setActiveWindow(&pane);
    // The focus starts on the button, so finding it in the keyword box later proves that the
    // refusal moved it.
    pane.btnSearch->setFocus();
    pane.atSearchExecute();
    EXPECT_TRUE(test::waitUntil([&] { return pane.editKey->hasFocus(); }));
}

} // namespace
} // namespace zelicon::librarian
