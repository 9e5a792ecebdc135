/*
 * Checks how a program for editing icons is found, chosen and remembered. TFileAssign reads the
 * applications registered for an extension, which come here from an XdgFixture that has to be in
 * place first. TIconShellEdit takes the remembered editor from the configuration, falls back on
 * the default application when there is none, and has written its values back by the time it is
 * gone, so the configuration must outlive it. TfrmShellEdit lists the registered programs together
 * with the remembered one, and ChooseEditor runs that form as a modal dialog and hands back the
 * chosen command.
 */
#include "librarian/dialogs/fShellEdit.h"
#include "librarian/model/uFileAssign.h"

#include "core/config/uConf.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"
#include "XdgFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

using namespace zelicon;
using namespace zelicon::librarian;
using zelicon::test::ScratchFolder;
using zelicon::test::XdgFixture;

namespace {

QStringList captions(const TfrmShellEdit &form)
{
    QStringList out;
    for (int i = 0; i < form.listbShell->count(); ++i)
        out << form.listbShell->item(i)->text();
    return out;
}

// An executable file the user can pick through "&Other...".
std::string makeProgram(const ScratchFolder &dir, const std::string &name)
{
    // The callers pass a name with a blank in it, so the quoting of the path is tested along with
    // the choice.
    const std::string path = dir.file(name);
    test::writeFile(path, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

} // namespace

TEST(uFileAssign, OpenCommandIsTheDefaultApplicationAndVerbsTheOthers)
{
    const XdgFixture fixture;
    // Given without the dot, which Read is expected to have added; the next test passes the
    // extension with it.
    TFileAssign assign("ico");
    ASSERT_TRUE(assign.Read()) << assign.ErrorText.toStdString();
    EXPECT_EQ(assign.Extension, ".ico");
    EXPECT_EQ(assign.FileType, XdgFixture::kIconType);
    EXPECT_FALSE(assign.Description.isEmpty());
    EXPECT_FALSE(assign.DefaultIcon.isEmpty());
    // true and cat are ordinary system commands, so the fixture's applications can be found on a
    // machine without any icon editor.
    EXPECT_EQ(assign.OpenCommand, "true --paint %1");
    EXPECT_EQ(assign.OpenIcon, "zel-painter");
    // The default application is left out of the commands, so the viewer is the one that remains.
    ASSERT_EQ(assign.CommandCount(), 1);
    EXPECT_EQ(assign.Command(0).Verb, "zel-viewer.desktop");
    EXPECT_EQ(assign.Command(0).Caption, "Zel Viewer");
    EXPECT_EQ(assign.Command(0).Command, "cat --view=%1");

    // Required this late so that the checks above still count where xdg-mime is not installed. The
    // tool then confirms the default independently of TFileAssign.
    ZELICON_REQUIRE_TOOL("xdg-mime");
    const std::string named = test::runTool("xdg-mime", {"query", "default", XdgFixture::kIconType}).output;
    EXPECT_EQ(named, "zel-painter.desktop\n");
}

TEST(uFileAssign, NoApplicationFailsWithOpenKeyFailed)
{
    // Passing false sets up the fixture without any application for icons.
    const XdgFixture fixture(false);
    TFileAssign assign(".ico");
    EXPECT_FALSE(assign.Read());
    EXPECT_EQ(assign.ErrorText, "Open key failed");
    EXPECT_TRUE(assign.OpenCommand.isEmpty());
    EXPECT_EQ(assign.CommandCount(), 0);
}

TEST(TIconShellEdit, DefaultsToTheOpenCommandAndWritesBack)
{
    const XdgFixture fixture;
    const ScratchFolder dir;
    TConfig config(dir.file("zeliconpro.ini"));
    {
        // The configuration is still empty, so the command comes from the default application and
        // the caption from the name of its program.
        TIconShellEdit shellEdit(config);
        EXPECT_EQ(shellEdit.Command, "true --paint %1");
        EXPECT_EQ(shellEdit.Caption, "true");
        // The path contains a blank, so it carries quotes, and these must survive being stored.
        shellEdit.Command = "\"/opt/My Editor/ed\"";
        shellEdit.Caption = "ed";
    }
    EXPECT_EQ(config.GetString("Shell", "EditWith"), "\"/opt/My Editor/ed\"");
    EXPECT_EQ(config.GetString("Shell", "EditWithCaption"), "ed");

    // Stored with blanks at the ends, which must be gone when the values are read again.
    config.SetString("Shell", "EditWith", "  sh %1 ");
    config.SetString("Shell", "EditWithCaption", " Shell ");
    const TIconShellEdit remembered(config);
    EXPECT_EQ(remembered.Command, "sh %1");
    EXPECT_EQ(remembered.Caption, "Shell");
}

TEST(TfrmShellEdit, ListsDefaultThenOthersThenTheRememberedEditor)
{
    const XdgFixture fixture;
    const ScratchFolder dir;
    TConfig config(dir.file("zeliconpro.ini"));
    // No caption is stored with the command, so the list shows the program's name, sh.
    config.SetString("Shell", "EditWith", "sh %1");
    TIconShellEdit shellEdit(config);
    TfrmShellEdit form(shellEdit);
    // Row 0 is the default application, row 1 the other registered one. sh matches neither, so it
    // is added as row 2 and selected.
    EXPECT_EQ(captions(form), (QStringList{"true", "Zel Viewer", "sh"}));
    EXPECT_EQ(form.listbShell->currentRow(), 2);
    EXPECT_TRUE(form.Button2->isEnabled());
    for (int i = 0; i < form.listbShell->count(); ++i)
        EXPECT_FALSE(form.listbShell->item(i)->icon().pixmap(32).isNull()) << i;  // every program has a picture

    // The search ignores case and outer blanks, so this finds the viewer's "cat --view=%1" in row
    // 1.
    EXPECT_EQ(form.FindEditor("  CAT --VIEW=%1 "), 1);
    // A program that cannot be found is refused with -1, and the list keeps its three rows.
    EXPECT_EQ(form.AddEditor("no-such-editor %1", "missing"), -1);
    EXPECT_EQ(form.listbShell->count(), 3);
    EXPECT_EQ(form.windowTitle(), "Edit icon with");
    EXPECT_EQ(form.btnOther->text(), "&Other...");
    EXPECT_EQ(form.ckAlways->text(), "Always &use this program to Edit icon");
}

TEST(TfrmShellEdit, RememberedEditorAlreadyListedIsSelectedNotAdded)
{
    const XdgFixture fixture;
    const ScratchFolder dir;
    TConfig config(dir.file("zeliconpro.ini"));
    // Differs from the viewer's command in case alone, so it counts as the same editor: row 1 is
    // selected and no third row appears.
    config.SetString("Shell", "EditWith", "CAT --view=%1");
    TIconShellEdit shellEdit(config);
    const TfrmShellEdit form(shellEdit);
    EXPECT_EQ(captions(form), (QStringList{"true", "Zel Viewer"}));
    EXPECT_EQ(form.listbShell->currentRow(), 1);
}

TEST(TfrmShellEdit, WithoutAssociationsOnlyOtherAddsAndTwiceListsTwice)
{
    const XdgFixture fixture(false);
    const ScratchFolder dir;
    const std::string program = makeProgram(dir, "My Editor.sh");
    test::writeFile(dir.file("notes.txt"), "");
    TConfig config(dir.file("zeliconpro.ini"));
    TIconShellEdit shellEdit(config);
    TfrmShellEdit form(shellEdit);
    EXPECT_EQ(form.listbShell->count(), 0);
    EXPECT_FALSE(form.Button2->isEnabled());

    test::ScriptedDialogHook hook;
    const ScopedDialogHook installed(hook);
    // The answers are used in order, one for each click on Other: first a text file, which must
    // leave the list empty, then the same program twice.
    hook.fileAnswers.push_back({{QString::fromStdString(dir.file("notes.txt"))}, 0});  // not a program
    hook.fileAnswers.push_back({{QString::fromStdString(program)}, 0});
    hook.fileAnswers.push_back({{QString::fromStdString(program)}, 0});
    form.btnOther->click();
    EXPECT_EQ(form.listbShell->count(), 0);
    form.btnOther->click();
    form.btnOther->click();
    ASSERT_EQ(hook.fileRequests.size(), 3u);
    EXPECT_EQ(hook.fileRequests[0].caption, "Select program");
    // Unlike the remembered editor, a program picked by hand is added even when it is already
    // listed. The caption is the file name without its extension.
    EXPECT_EQ(captions(form), (QStringList{"My Editor", "My Editor"}));
    // The command is the path in quotes, needed because of the blank in the name, with no %1 after
    // it.
    EXPECT_EQ(form.Items()[0].Command, QString::fromStdString("\"" + program + "\""));
    // The program added last becomes the selected one.
    EXPECT_EQ(form.listbShell->currentRow(), 1);
    EXPECT_TRUE(form.Button2->isEnabled());
}

TEST(TfrmShellEdit, ChooseEditorKeepsTheRememberedEditorUnlessAlwaysIsChecked)
{
    const XdgFixture fixture;
    const ScratchFolder dir;
    TConfig config(dir.file("zeliconpro.ini"));
    config.SetString("Shell", "EditWith", "sh %1");
    config.SetString("Shell", "EditWithCaption", "sh");
    // The order matters: the round without the box must leave "sh %1" remembered, so that the
    // second round starts from the same state. The round with it then replaces the editor for
    // good.
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "always" : "once");
        TIconShellEdit shellEdit(config);
        QString command = "unchanged";
        test::onNextModal([always](QWidget *modal) {
            auto *form = qobject_cast<TfrmShellEdit *>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->ckAlways->isVisible());
            // Row 1 is the viewer. The remembered sh is in row 2, so the choice differs from what
            // was stored.
            form->listbShell->setCurrentRow(1);
            form->ckAlways->setChecked(always);
            form->Button2->click();
            // ChooseEditor returns only once the dialog has closed. If OK failed to close it the
            // test would hang, so the failure is recorded and the dialog ended by hand.
            if (form->isVisible()) {
                ADD_FAILURE() << "OK did not close the dialog";
                form->reject();
            }
        });
        EXPECT_TRUE(ChooseEditor(command, shellEdit));
        EXPECT_EQ(command, "cat --view=%1");
        // The caller gets the chosen command in both rounds; the remembered command and caption
        // change only when the box was checked.
        EXPECT_EQ(shellEdit.Command, always ? "cat --view=%1" : "sh %1");
        EXPECT_EQ(shellEdit.Caption, always ? "Zel Viewer" : "sh");

        QString cancelled = "unchanged";
        // Cancelled in both rounds, with the variable expected to keep the text it started with.
        test::onNextModal([](QWidget *modal) { qobject_cast<TfrmShellEdit *>(modal)->Button3->click(); });
        EXPECT_FALSE(ChooseEditor(cancelled, shellEdit));
        EXPECT_EQ(cancelled, "unchanged");
    }
    // Read after the loop, when the last TIconShellEdit is gone and the choice from the checked
    // round has reached the configuration.
    EXPECT_EQ(config.GetString("Shell", "EditWith"), "cat --view=%1");
}
