/*
 * Runs real shell scripts as editors to check the wait that RunEditorAndWait puts up around an
 * external program. A test builds a command line and, where it has to act during the wait, sets a
 * handler for the next modal dialog first, because the call blocks until the editor ends or Abort
 * is pressed. The result is true when the editor has ended, and false after Abort or when the
 * program cannot be started, which is reported through the dialog hook. The notice is checked for
 * its wording and its blinking.
 */
#include "librarian/dialogs/fShellEditWait.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <csignal>
#include <filesystem>

using namespace zelicon;
using namespace zelicon::librarian;
using zelicon::test::ScratchFolder;
using zelicon::test::waitUntil;

namespace {

// The first line names the shell, and the permissions add the right to execute; without either the
// file could not be started directly as a program.
std::string makeScript(const ScratchFolder &dir, const std::string &name, const std::string &body)
{
    const std::string path = dir.file(name);
    test::writeFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// A stand-in editor that writes its pid and sleeps far longer than any test waits; the test ends it by that
// pid.
struct SleepingEditor {
    // The members below build on each other: the pid file and the script lie in this folder, and
    // the command line names the script.
    ScratchFolder dir;
    std::string pidFile = dir.file("pid");
    // The pid is written to a side file and then renamed, so whoever sees the pid file finds the
    // whole number in it. exec puts sleep in the shell's place under the same pid, so a signal to
    // that pid ends the sleep itself.
    std::string program = makeScript(dir, "sleepy editor", "echo $$ > \"$PIDFILE.part\"; mv \"$PIDFILE.part\" \"$PIDFILE\"; exec sleep 600\n");
    EditorCommandLine line{QString::fromStdString(program), {}};

    // Set before the editor is started, because the script inherits the variable from this process
    // and learns from it where to write.
    SleepingEditor() { qputenv("PIDFILE", QByteArray::fromStdString(pidFile)); }
    ~SleepingEditor()
    {
        // The test for a pid above 0 is needed: kill with pid 0 would signal the whole process
        // group, the test program included.
        if (const pid_t p = pid(); p > 0)
            ::kill(p, SIGTERM);
        qunsetenv("PIDFILE");
    }
    pid_t pid() const
    {
        // Returns 0 until the script has written its file, so callers can poll it.
        return std::filesystem::exists(pidFile) ? static_cast<pid_t>(std::stol(test::readFile(pidFile))) : 0;
    }
};

} // namespace

TEST(fShellEditWait, TrueOnceTheEditorHasEndedWithItsChanges)
{
    ZELICON_REQUIRE_TOOL("icotool");
    ZELICON_REQUIRE_TOOL("convert");
    const ScratchFolder dir;
    // Blanks, both kinds of quotes and a dollar sign: the name must reach the script unchanged as
    // one argument.
    const std::string icon = dir.file("Zel's \"blue\" $icon.ico");
    ASSERT_EQ(test::runTool("convert", {"-size", "16x16", "xc:blue", "PNG32:" + dir.file("16.png")}).exitCode, 0);
    ASSERT_EQ(test::runTool("icotool", {"-c", "-o", icon, dir.file("16.png")}).exitCode, 0);
    // Unpacks the icon next to a new 48x48 picture and packs everything back into the same file.
    // With set -e a failing step ends the script at once, so a half-done edit does not go on to
    // replace the icon.
    const std::string editor = makeScript(dir, "add 48",
                                          "set -e\n"
                                          "work=$(mktemp -d)\n"
                                          "convert -size 48x48 xc:red \"PNG32:$work/48.png\"\n"
                                          "icotool -x -o \"$work\" \"$1\"\n"
                                          "icotool -c -o \"$1\" \"$work\"/*.png\n"
                                          "rm -r \"$work\"\n");
    const EditorCommandLine line =
        BuildEditorCommandLine("\"" + QString::fromStdString(editor) + "\" %1", QString::fromStdString(icon));
    EXPECT_TRUE(RunEditorAndWait(line, "add 48", "Zel's icon"));
    // Read right after the wait. The 48x48 picture is there only if the wait lasted until the
    // script had packed the icon, and the 16x16 one shows that the old content was kept.
    const std::string listed = test::runTool("icotool", {"-l", icon}).output;
    EXPECT_NE(listed.find("--width=48 --height=48"), std::string::npos) << listed;
    EXPECT_NE(listed.find("--width=16 --height=16"), std::string::npos) << listed;
}

TEST(fShellEditWait, AbortEndsTheWaitAndLeavesTheEditorRunning)
{
    const SleepingEditor editor;
    test::onNextModal([&](QWidget *modal) {
        auto *wait = qobject_cast<TfrmShellEditWait *>(modal);
        ASSERT_NE(wait, nullptr);
        // Abort must not come before the script has written its pid, or the destructor could find
        // no pid and leave the sleeping editor behind.
        ASSERT_TRUE(waitUntil([&] { return editor.pid() > 0; }));
        EXPECT_EQ(wait->editorProcessId(), editor.pid());
        wait->btnCancel->click();
    });
    EXPECT_FALSE(RunEditorAndWait(editor.line, "sleepy editor", "icon"));
    // The wait ended while the editor still runs: it ended with Abort, not with the editor.
    ASSERT_GT(editor.pid(), 0);
    // Signal 0 delivers nothing and just tests whether the process exists.
    EXPECT_EQ(::kill(editor.pid(), 0), 0) << "the editor was ended with the wait";
}

TEST(fShellEditWait, ProgramThatCannotStartIsReportedThroughTheHook)
{
    test::ScriptedDialogHook hook;
    const ScopedDialogHook installed(hook);
    EXPECT_FALSE(RunEditorAndWait(BuildEditorCommandLine("no-such-editor %1", "/tmp/x.ico"), "no-such-editor", "x"));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "Create process [no-such-editor] failed");

    // The program path and the name differ here, which shows that the message uses the name passed
    // in and not the path.
    EXPECT_FALSE(RunEditorAndWait(BuildEditorCommandLine("\"/no/such/My Editor\" %1", "/tmp/x.ico"), "My Editor", "x"));
    ASSERT_EQ(hook.messages.size(), 2u);
    EXPECT_EQ(hook.messages[1].text, "Create process [My Editor] failed");
}

TEST(fShellEditWait, NoticeNamesProgramAndIconAsGiven)
{
    // The dialog is built without a run. The command line says ed, but the notice takes the given
    // names, and their quotes appear as they are.
    const TfrmShellEditWait wait({"ed", {}}, "my \"best\" ed", "it's \"big\"");
    EXPECT_EQ(wait.lbNotice->text(),
              "You had chosen my \"best\" ed to edit icon \"it's \"big\"\", Zel Icon will wait until you end my \"best\" ed");
    EXPECT_EQ(wait.windowTitle(), "Wait for");
    EXPECT_EQ(wait.btnCancel->text(), "&Abort");
}

TEST(fShellEditWait, NoticeBlinksEachInterval)
{
    const SleepingEditor editor;
    std::vector<QColor> seen;
    test::onNextModal([&](QWidget *modal) {
        auto *wait = qobject_cast<TfrmShellEditWait *>(modal);
        ASSERT_NE(wait, nullptr);
        // A short interval keeps the test quick, as it has to see four changes.
        wait->setBlinkIntervalMs(30);
        ASSERT_TRUE(waitUntil([&] { return editor.pid() > 0; }));
        const auto colour = [wait] { return wait->lbNotice->palette().color(QPalette::WindowText); };
        seen.push_back(colour());
        // The starting colour and four changes make the five entries checked below. Each wait
        // compares with the last colour seen, so no entry repeats the one before it.
        for (int change = 0; change < 4; ++change) {
            EXPECT_TRUE(waitUntil([&] { return colour() != seen.back(); }));
            seen.push_back(colour());
        }
        wait->btnCancel->click();
    });
    EXPECT_FALSE(RunEditorAndWait(editor.line, "sleepy editor", "icon"));
    ASSERT_EQ(seen.size(), 5u);
    // Black must be followed by red and red by black, so the check does not depend on the colour
    // the notice had when sampling began.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] == QColor(Qt::black) ? QColor(Qt::red) : QColor(Qt::black)) << i;
}
