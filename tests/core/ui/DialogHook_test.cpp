/*
 * Checks the one place through which the program shows message boxes and file, folder, colour and
 * text dialogs. The first tests install a scripted hook that records each request and hands out
 * prepared answers, so no window opens. The filter test covers the translation of file patterns
 * for the file dialog. The last tests use the real hook: they register a callback for the next
 * modal window before the call, because the call does not return until that window is closed.
 */
#include "core/ui/DialogHook.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPushButton>

namespace zelicon {
namespace {

using test::ScriptedDialogHook;

TEST(DialogHooks, ScopedHookAnswersAndPutsThePreviousBack)
{
    // Kept by reference so that the end of the test can compare addresses: the very same hook must
    // be back, not an equal one.
    DialogHook &real = dialogHook();
    ScriptedDialogHook outer;
    {
        const ScopedDialogHook installOuter(outer);
        ScriptedDialogHook inner;
        {
            // The inner block exists to end this object's life. Its destructor puts the outer hook
            // back, so the guards must end in the reverse order of their creation.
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
    // File answers are used up in order by whichever file request comes next: the first goes to
    // the open dialog below, the second to the save dialog.
    hook.fileAnswers = {FileAnswer{{"/tmp/a.ico", "/tmp/b.ico"}, 1}, FileAnswer{{"/tmp/c.ico"}, 0}};
    hook.folderAnswers = {QString("/tmp")};
    hook.colourAnswers = {QColor(Qt::red)};

    // The scripted No differs from the default Cancel, so the result can be told apart from a box
    // that closes with its default.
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
    hook.textAnswers = {QString("Games")};
    EXPECT_EQ(askText(nullptr, "Input!", "Folder name:", "New folder"), QString("Games"));
    ASSERT_EQ(hook.textRequests.size(), 1u);
    EXPECT_EQ(hook.textRequests[0].caption, "Input!");
    EXPECT_EQ(hook.textRequests[0].prompt, "Folder name:");
    EXPECT_EQ(hook.textRequests[0].text, "New folder");

    // Once the script is used up, the user "cancels" and boxes close with their default button.
    EXPECT_EQ(chooseOpenFile(nullptr, "Open", "/tmp", "*"), QString());
    // The folder, colour and text forms report a cancel as nullopt, while the file form just above
    // answers an empty string.
    EXPECT_EQ(chooseFolder(nullptr, "Folder", "/"), std::nullopt);
    EXPECT_EQ(chooseColour(nullptr, "Colour", Qt::blue), std::nullopt);
    EXPECT_EQ(askQuestion("Again?"), DialogButton::Yes);
    EXPECT_EQ(askText(nullptr, "Input!", "Name:", "x"), std::nullopt);
}

TEST(DialogHooks, SuiteFiltersBecomeTheHooksEntriesInOrder)
{
    // The suite's form alternates descriptions and patterns between bars, with semicolons between
    // patterns. The hook's form puts the patterns in brackets after the description and two
    // semicolons between entries. Each letter becomes a class of both cases, so "*.P2" turns into
    // "*.[pP]2". "*.*" becomes "*", which also matches names without a dot.
    struct Case { const char *fault; QString suite; QString hook; };
    const Case cases[] = {
        {"one pair", "Icon (*.ICO)|*.ICO", "Icon (*.ICO) (*.[iI][cC][oO])"},
        {"several patterns and pairs keep their order",
         "All support files|*.ICO;*.CUR|Brightmark Library (*.ILB)|*.ILB",
         "All support files (*.[iI][cC][oO] *.[cC][uU][rR]);;Brightmark Library (*.ILB) (*.[iI][lL][bB])"},
        {"every file", "All files|*.*", "All files (*)"},
        {"digits and signs stay", "Bitmap|*.B?P;*.P2", "Bitmap (*.[bB]?[pP] *.[pP]2)"},
        {"blanks around patterns, an empty pattern", "Icons| *.ico ;;|", "Icons (*.[iI][cC][oO])"},
        {"a description without a pattern", "Icons|*.ico|Dangling", "Icons (*.[iI][cC][oO])"},
        {"nothing", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(dialogFilter(c.suite), c.hook);
    }

    // What the patterns match, read the way the file dialog reads them.
    const QString entry = dialogFilter("Icon|*.ICO");
    // Searches for the last bracket because a description may contain one of its own, as in "Icon
    // (*.ICO)". For this entry the result is "*.[iI][cC][oO]".
    const QString pattern = entry.mid(entry.lastIndexOf('(') + 1).chopped(1);
    // Matching is case sensitive on purpose, so the letter classes alone must accept "Star.Ico".
    const QRegularExpression match = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);
    for (const char *name : {"star.ico", "STAR.ICO", "Star.Ico"})
        EXPECT_TRUE(match.match(name).hasMatch()) << name;
    // The pattern has to cover the whole name, which rules out "star.icon", and its dot stands for
    // a dot alone, which rules out "star_ico".
    for (const char *name : {"star.icon", "star.cur", "star_ico"})
        EXPECT_FALSE(match.match(name).hasMatch()) << name;
}

TEST(DialogHooks, RealTextBoxStartsWithTheTextAndAnswersWhatWasTyped)
{
    QString prompt;
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QInputDialog *>(modal);
        // A failed ASSERT leaves just this callback, not the test around it.
        ASSERT_NE(box, nullptr);
        prompt = box->labelText();
        EXPECT_EQ(box->textValue(), "New folder");
        EXPECT_FALSE(box->testAttribute(Qt::WA_QuitOnClose));
        box->setTextValue("Games");
        box->accept();
    });
    EXPECT_EQ(askText(nullptr, "Input!", "Folder name:", "New folder"), QString("Games"));
    EXPECT_EQ(prompt, "Folder name:");
    // Closing the window counts as a cancel, so the text already in the box is not returned.
    test::onNextModal([](QWidget *modal) { modal->close(); });
    EXPECT_EQ(askText(nullptr, "Input!", "Folder name:", "x"), std::nullopt);
}

// A name typed without an extension stands for the file with the default suffix: the dialog asks about
// that file and returns it, so "lib" never replaces lib.icl unasked.
TEST(DialogHooks, RealSaveDialogAppliesTheDefaultSuffixBeforeAsking)
{
    test::ScratchFolder dir;
    test::writeFile(dir.file("lib.icl"), "old");
    QString asked;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->defaultSuffix(), "icl");
        // The object names "fileNameEdit" and "buttonBox" belong to Qt's own file dialog widgets,
        // so this works with that dialog and not with a native one.
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText("lib");
        // Registered before Save is clicked, because the question about replacing the file opens
        // inside that click and blocks it until answered.
        test::onNextModal([&](QWidget *box) {
            auto *question = qobject_cast<QMessageBox *>(box);
            ASSERT_NE(question, nullptr);
            asked = question->text();
            question->button(QMessageBox::Yes)->click();
        });
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Save)->click();
    });
    FileRequest request{FileDialogKind::Save, "Save", QString::fromStdString(dir.path()), {},
                        dialogFilter("Icon Library (*.ICL)|*.icl"), 0, "icl"};
    const FileAnswer answer = dialogHook().chooseFiles(nullptr, request);
    EXPECT_EQ(answer.files, QStringList{QString::fromStdString(dir.file("lib.icl"))});
    // The question names lib.icl although "lib" was typed, so the suffix was added before the
    // check for an existing file.
    EXPECT_TRUE(asked.contains("lib.icl")) << asked.toStdString();
}

// The real hook shows a real box; a box shown while the program's other windows are hidden must not end
// the program when it closes.
TEST(DialogHooks, RealMessageBoxShowsTheRequestAndNeverEndsTheProgram)
{
    // Starts as the opposite of what is expected, so the test also fails if the callback never
    // ran.
    bool quitOnClose = true;
    QString text;
    QString caption;
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        quitOnClose = box->testAttribute(Qt::WA_QuitOnClose);
        text = box->text();
        caption = box->windowTitle();
        // Clicks the button that is not the default, so the answer must come from the click.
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
    // Yes is the default here, so the answer Cancel shows that closing the window does not count
    // as pressing the default button.
    EXPECT_EQ(askQuestion("Go on?", DialogButton::Yes | DialogButton::Cancel, DialogButton::Yes), DialogButton::Cancel);
}

} // namespace
} // namespace zelicon
