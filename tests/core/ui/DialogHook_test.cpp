#include "core/ui/DialogHook.h"

#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

namespace zelicon {
namespace {

using test::ScriptedDialogHook;

TEST(DialogHooks, ScopedHookAnswersAndPutsThePreviousBack)
{
    DialogHook &real = dialogHook();
    ScriptedDialogHook outer;
    {
        const ScopedDialogHook installOuter(outer);
        ScriptedDialogHook inner;
        {
            const ScopedDialogHook installInner(inner);
            showMessage("inner");
        }
        EXPECT_EQ(&dialogHook(), &outer);
        showMessage("outer");
        ASSERT_EQ(inner.messages.size(), 1u);
        EXPECT_EQ(inner.messages[0].text, "inner");
    }
    EXPECT_EQ(&dialogHook(), &real);
    ASSERT_EQ(outer.messages.size(), 1u);
    EXPECT_EQ(outer.messages[0].text, "outer");
}

TEST(DialogHooks, ShortFormsCarryTheirRequestAndReturnTheAnswer)
{
    ScriptedDialogHook hook;
    const ScopedDialogHook install(hook);
    hook.buttonAnswers = {DialogButton::No};
    hook.fileAnswers = {FileAnswer{{"/tmp/a.ico", "/tmp/b.ico"}, 1}, FileAnswer{{"/tmp/c.ico"}, 0}};
    hook.folderAnswers = {QString("/tmp")};
    hook.colourAnswers = {QColor(Qt::red)};

    EXPECT_EQ(askQuestion("Save changes?", DialogButton::Yes | DialogButton::No | DialogButton::Cancel,
                          DialogButton::Cancel),
              DialogButton::No);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].kind, MessageKind::Question);
    EXPECT_EQ(hook.messages[0].defaultButton, DialogButton::Cancel);
    EXPECT_TRUE(hook.messages[0].buttons.testFlag(DialogButton::Cancel));

    EXPECT_EQ(chooseOpenFiles(nullptr, "Open", "/tmp", "Icons (*.ico)"), QStringList({"/tmp/a.ico", "/tmp/b.ico"}));
    EXPECT_EQ(chooseSaveFile(nullptr, "Save", "x.ico", "Icons (*.ico)"), "/tmp/c.ico");
    ASSERT_EQ(hook.fileRequests.size(), 2u);
    EXPECT_EQ(hook.fileRequests[0].kind, FileDialogKind::OpenMany);
    EXPECT_EQ(hook.fileRequests[1].kind, FileDialogKind::Save);
    EXPECT_EQ(hook.fileRequests[1].fileName, "x.ico");

    EXPECT_EQ(chooseFolder(nullptr, "Folder", "/"), QString("/tmp"));
    EXPECT_EQ(chooseColour(nullptr, "Colour", Qt::blue), QColor(Qt::red));

    // Once the script is used up, the user "cancels" and boxes close with their default button.
    EXPECT_EQ(chooseOpenFile(nullptr, "Open", "/tmp", "*"), QString());
    EXPECT_EQ(chooseFolder(nullptr, "Folder", "/"), std::nullopt);
    EXPECT_EQ(chooseColour(nullptr, "Colour", Qt::blue), std::nullopt);
    EXPECT_EQ(askQuestion("Again?"), DialogButton::Yes);
}

// The real hook shows a real box; a box shown while the program's other windows are hidden must not end
// the program when it closes.
TEST(DialogHooks, RealMessageBoxShowsTheRequestAndNeverEndsTheProgram)
{
    bool quitOnClose = true;
    QString text;
    QString caption;
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        quitOnClose = box->testAttribute(Qt::WA_QuitOnClose);
        text = box->text();
        caption = box->windowTitle();
        box->button(QMessageBox::No)->click();
    });
    const DialogButton answer =
        askQuestion("Replace the file?", DialogButton::Yes | DialogButton::No, DialogButton::Yes, nullptr, "Export");
    EXPECT_EQ(answer, DialogButton::No);
    EXPECT_FALSE(quitOnClose);
    EXPECT_EQ(text, "Replace the file?");
    EXPECT_EQ(caption, "Export");
}

TEST(DialogHooks, RealMessageBoxClosedWithoutAButtonAnswersCancel)
{
    test::onNextModal([](QWidget *modal) { modal->close(); });
    EXPECT_EQ(askQuestion("Go on?", DialogButton::Yes | DialogButton::Cancel, DialogButton::Yes), DialogButton::Cancel);
}

} // namespace
} // namespace zelicon
