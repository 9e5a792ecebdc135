// The Help command's help file: opened when it is in the program folder, and otherwise the user is told
// that it is not installed.

#include "core/app/HelpLinks.h"

#include "RecordingUrlStarter.h"
#include "ScopedLanguage.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"

#include "base/AppPaths.h"

#include <gtest/gtest.h>

namespace zelicon {
namespace {

TEST(HelpLinks, AMissingHelpFileIsToldAndAPresentOneOpened)
{
    test::ScriptedDialogHook dialogs;
    const ScopedDialogHook installed(dialogs);
    test::RecordingUrlStarter opener;
    const test::ScratchFolder program;
    // Makes the still empty scratch folder the program folder, so the first call finds no help
    // file.
    const test::ScopedProgramFolder programFolder(program.path());

    openHelp(nullptr);
    EXPECT_TRUE(opener.started.empty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "The help file " + program.file("brill35.chm") + " is not installed.");

    test::writeFile(program.file("brill35.chm"), "help");
    openHelp(nullptr);
    EXPECT_EQ(opener.started, (std::vector<std::string>{program.file("brill35.chm")}));
    // The list is not cleared between the calls, so a count still at 1 means the second call added
    // nothing.
    EXPECT_EQ(dialogs.messages.size(), 1u) << "no message when the file opens";
}

TEST(HelpLinks, TheMissingHelpMessageIsTranslated)
{
    test::ScriptedDialogHook dialogs;
    const ScopedDialogHook installed(dialogs);
    test::RecordingUrlStarter opener;
    // The key keeps its %s: the text is looked up first and the path is put in afterwards, into
    // the translated sentence.
    const test::ScopedLanguage language("The help file %s is not installed.=Die Hilfedatei %s fehlt.\n");

    openHelp(nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // No folder override here, so the expected path is built from the current program folder,
    // which must not hold a brill35.chm for this test to pass.
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Die Hilfedatei " + AppPaths::programFolder() + "/brill35.chm fehlt.");
    EXPECT_TRUE(opener.started.empty());
}

} // namespace
} // namespace zelicon
