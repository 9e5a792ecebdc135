// The launchers: a program of the program folder that cannot be started is reported to the user, one that
// can is started without a word; a launcher is shown only for a runnable program other than the one
// running.

#include "core/app/Launchers.h"

#include "core/ui/DialogHook.h"
#include "core/ui/Product.h"

#include "RecordingProgramStarter.h"
#include "ScopedLanguage.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"

#include <QAction>
#include <QWidget>

#include <filesystem>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

namespace fs = std::filesystem;

// Member order matters: the folder exists before the override that takes its path, and the hook
// before its installation. Destruction runs backwards, so both overrides are lifted before what
// they point to goes away.
class LaunchersTest : public ::testing::Test {
protected:
    test::ScratchFolder programs;
    test::ScopedProgramFolder programFolder{programs.path()};
    test::ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    test::RecordingProgramStarter starter;
    QWidget owner;

    // Writes the file first and then replaces its permissions with `mode`, so passing read and
    // write alone gives a file that exists but may not be run.
    void runnable(const std::string &name, fs::perms mode = fs::perms::owner_all)
    {
        test::writeFile(programs.file(name), "#!/bin/sh\nexit 0\n");
        fs::permissions(programs.file(name), mode);
    }
    // Also checks that the recorded messages are errors, so comparing the texts covers the kind as
    // well.
    std::vector<QString> messages() const
    {
        EXPECT_TRUE(hook.allMessagesOf(MessageKind::Error));
        return hook.messageTexts();
    }
};

TEST_F(LaunchersTest, AProgramThatCannotStartIsReportedWithItsFile)
{
    // `started` is what the starter is expected to have been asked for, and `reported` gives both
    // the message and the return value, which is false when something is reported.
    struct Case {
        const char *fault;
        std::function<void()> prepare;
        std::vector<std::string> started;
        bool reported;
    };
    // The first three cases expect an empty `started`: an unusable file is caught before the
    // starter is asked. In the fourth the file is fine, so the starter is asked and then refuses.
    const Case cases[] = {
        {"a program file that is missing must be reported", [] {}, {}, true},
        {"a program file that may not be run must be reported",
         [&] { runnable(kLibrarianProgram, fs::perms::owner_read | fs::perms::owner_write); }, {}, true},
        {"a folder in the program's place must be reported",
         [&] { fs::create_directory(programs.file(kLibrarianProgram)); }, {}, true},
        {"a program the system refuses to start must be reported",
         [&] {
             runnable(kLibrarianProgram);
             // The starter's own reason does not reach the user: the message expected below is the
             // same "Create process" text as for a missing file.
             starter.refusal = "\"Librarian\" could not be started: Exec format error";
         },
         {"Librarian -o /a b.ico"}, true},
        {"a program that starts must be started without a word", [&] { runnable(kLibrarianProgram); },
         {"Librarian -o /a b.ico"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Removes whatever the previous case left, which may be a folder, and the lines after it
        // empty the records, so each case starts from nothing.
        fs::remove_all(programs.file(kLibrarianProgram));
        starter.started.clear();
        starter.refusal.clear();
        hook.messages.clear();
        c.prepare();
        // "/a b.ico" is one argument with a space in it; the recorded line joins the arguments
        // with spaces and without quotes, giving "Librarian -o /a b.ico".
        EXPECT_EQ(startCompanion(&owner, kLibrarianProgram, {"-o", "/a b.ico"}), !c.reported);
        EXPECT_EQ(starter.started, c.started);
        if (c.reported)
            EXPECT_EQ(messages(), std::vector<QString>{QString::fromStdString("Create process [" + programs.file("Librarian") + "] failed")});
        else
            EXPECT_TRUE(messages().empty());
    }
}

TEST_F(LaunchersTest, TheReportIsInTheUsersLanguage)
{
    const test::ScopedLanguage language("Create process [%s] failed=Prozess [%s] nicht gestartet\n");
    // No Convertor file was written to the scratch folder, so the start fails and the report
    // appears.
    EXPECT_FALSE(startCompanion(&owner, kConvertorProgram));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_TRUE(hook.messages[0].text.startsWith("Prozess [/")) << hook.messages[0].text.toStdString();
    EXPECT_TRUE(hook.messages[0].text.endsWith("/Convertor] nicht gestartet")) << hook.messages[0].text.toStdString();
}

TEST_F(LaunchersTest, LaunchersShowRunnableCompanionsOnlyAndStartThem)
{
    runnable(kLibrarianProgram);
    // Runnable like the Librarian, so the only reason left for hiding its launcher is that it is
    // named as the running program.
    runnable(kExplorerProgram);
    runnable(kEditorProgram, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(programs.file(kNetpickProgram));
    QAction librarian(&owner), explorer(&owner), editor(&owner), convertor(&owner), netpick(&owner);
    const Launcher launchers[] = {{&librarian, kLibrarianProgram}, {&explorer, kExplorerProgram},
                                  {&editor, kEditorProgram},       {&convertor, kConvertorProgram},
                                  {&netpick, kNetpickProgram}};
    showPresentLaunchers(launchers, kExplorerProgram);
    EXPECT_TRUE(librarian.isVisible());
    EXPECT_FALSE(explorer.isVisible()) << "the running program's own launcher";
    EXPECT_FALSE(editor.isVisible()) << "a file that may not be run";
    EXPECT_FALSE(convertor.isVisible()) << "a missing file";
    EXPECT_FALSE(netpick.isVisible()) << "a folder";

    connectLaunchers(&owner, launchers);
    librarian.trigger();
    EXPECT_EQ(starter.started, std::vector<std::string>{"Librarian"});
    EXPECT_TRUE(hook.messages.empty());
    // A launcher shown at the start whose program has gone since says so.
    fs::remove(programs.file(kLibrarianProgram));
    // The file is looked at again on every trigger; having been visible and having started once
    // does not spare the launcher the check.
    librarian.trigger();
    EXPECT_EQ(messages(), std::vector<QString>{QString::fromStdString("Create process [" + programs.file("Librarian") + "] failed")});
}

} // namespace
} // namespace zelicon
