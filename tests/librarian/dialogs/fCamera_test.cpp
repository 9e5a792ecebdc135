// The camera dialog on the offscreen platform: a picture saved at another size, the target and its format.

#include "librarian/dialogs/fCamera.h"

#include "core/config/uConf.h"

#include "RecordingUrlStarter.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;

// 200 x 100 in four quadrants: red, green / blue, yellow.
TBitmap fourColours()
{
    TBitmap picture(200, 100, PixelFormat::Bits24);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, y < 50 ? (x < 100 ? 0xFF0000 : 0x00FF00) : (x < 100 ? 0x0000FF : 0xFFFF00));
    return picture;
}

class CameraTest : public ::testing::Test {
protected:
    // Config() outlives a single test, so both settings are written again here. By this point the
    // members are built and ZELICON_HOME already names the scratch folder.
    void SetUp() override
    {
        Config().SetString("Camera", "Format", "bmp");
        Config().SetBool("Camera", "Openwhendone", true);
    }

    // Picks a row as a user would. QComboBox emits activated for user input but not for
    // setCurrentIndex, so the signal is sent by hand. A missing entry ends this helper, not the
    // calling test.
    void choose(TfrmCamera &form, const QString &entry)
    {
        const int index = form.combFormat->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        form.combFormat->setCurrentIndex(index);
        emit form.combFormat->activated(index);
    }

    // Declaration order matters: zeliconHome takes its path from home, installed refers to hook,
    // and opened is a reference into starter. Members are built from top to bottom and destroyed
    // in reverse.
    ScratchFolder home;
    test::ScopedEnv zeliconHome{"ZELICON_HOME", home.path().c_str()};
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed{hook};
    TBitmap picture = fourColours();
    test::RecordingUrlStarter starter;
    const std::vector<std::string> &opened = starter.started;
};

TEST_F(CameraTest, SavesTheStretchedPictureInEachFormat)
{
    ZELICON_REQUIRE_TOOL("identify");
    struct Case { QString entry; std::string ext; };
    for (const Case &c : {Case{"Windows Bitmap (*.BMP)", "bmp"}, Case{"Portable Network Graphics (*.PNG)", "png"}}) {
        SCOPED_TRACE(c.ext);
        // opened is a reference to this vector, so clearing it here lets the comparison below
        // expect exactly one entry in the second round too.
        starter.started.clear();
        TfrmCamera form(picture, "/libraries/Shots.icl");
        EXPECT_EQ(form.windowTitle(), "Activity -- Camera");
        EXPECT_EQ(form.editWidth->value(), 200);
        EXPECT_EQ(form.editHeight->value(), 100);
        choose(form, c.entry);
        // The library's path gives the base name but not the folder: /libraries/Shots.icl with png
        // becomes Shots.png in the scratch home.
        const std::string target = home.file("Shots." + c.ext);
        EXPECT_EQ(form.editTarget->text().toStdString(), target);
        form.editWidth->setValue(64);
        form.editHeight->setValue(32);
        form.show();
        form.btnOK->click();
        // The streamed text is evaluated only when the expectation fails, that is when messages is
        // not empty, so indexing element 0 is valid there.
        EXPECT_TRUE(hook.messages.empty()) << hook.messages[0].text.toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(opened, std::vector<std::string>{target}) << "ckOpen hands the file over";
        // Both axes shrink by 3.125 (200 to 64, 100 to 32), so the quadrant borders move from 100
        // and 50 to 32 and 16. Pixel 31,15 is the last one of the red quadrant and 32,16 the first
        // of the yellow one, which shows that the corners keep their places and the borders stay
        // sharp.
        const auto info = test::runTool("identify", {"-format",
                                                     "%m %w %h %[pixel:p{0,0}] %[pixel:p{63,0}] %[pixel:p{0,31}] "
                                                     "%[pixel:p{63,31}] %[pixel:p{31,15}] %[pixel:p{32,16}]",
                                                     target});
        // The parentheses around the conditional are needed because + binds tighter than ?:. The
        // std::string on the right then makes the sum a string rather than pointer arithmetic.
        EXPECT_EQ(info.output, (c.ext == "bmp" ? "BMP3" : "PNG") +
                                   std::string(" 64 32 srgb(255,0,0) srgb(0,255,0) srgb(0,0,255) srgb(255,255,0) "
                                               "srgb(255,0,0) srgb(255,255,0)"))
            << info.errors;
        EXPECT_EQ(Config().GetString("Camera", "Format"), c.ext);
    }
}

TEST_F(CameraTest, TheTargetFollowsTheFormat)
{
    TfrmCamera form(picture, "Untitled");
    EXPECT_EQ(form.editTarget->text().toStdString(), home.file("Untitled.bmp"));
    EXPECT_EQ(form.combFormat->currentText(), "Windows Bitmap (*.BMP)");
    choose(form, "JPEG (*.JPG)");
    EXPECT_EQ(form.editTarget->text().toStdString(), home.file("Untitled.jpg"));
    EXPECT_EQ(form.CurrentFormat(), "jpg");

    // Browse offers the current format and takes the chosen file.
    hook.fileAnswers.push_back(FileAnswer{{QString::fromStdString(home.file("pick.jpg"))}, 0});
    form.btnBrow->click();
    ASSERT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_EQ(hook.fileRequests[0].kind, FileDialogKind::Save);
    EXPECT_EQ(hook.fileRequests[0].caption, "Save image to file");
    EXPECT_TRUE(hook.fileRequests[0].filter.startsWith("JPEG (*.jpg")) << hook.fileRequests[0].filter.toStdString();
    EXPECT_EQ(form.editTarget->text().toStdString(), home.file("pick.jpg"));
    // Cancel stores the settings as well. SetUp wrote bmp and true, so the jpg and false read back
    // below come from this dialog.
    form.ckOpen->setChecked(false);
    form.btnCancel->click();
    EXPECT_EQ(Config().GetString("Camera", "Format"), "jpg");
    EXPECT_FALSE(Config().GetBool("Camera", "Openwhendone"));
    // A lone space counts as no target, so OK is turned off.
    form.editTarget->setText(" ");
    EXPECT_FALSE(form.btnOK->isEnabled());
}

TEST_F(CameraTest, AnUnknownStoredFormatRefusesUntilARowIsPicked)
{
    // The combo box falls back to row 0, but the dialog still holds xyz as its format: the target
    // ends in .xyz and OK refuses with a message while the dialog stays open.
    Config().SetString("Camera", "Format", "xyz");
    TfrmCamera form(picture, "Untitled");
    EXPECT_EQ(form.combFormat->currentIndex(), 0);
    EXPECT_EQ(form.editTarget->text().toStdString(), home.file("Untitled.xyz"));
    form.show();
    form.btnOK->click();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, "Save not support this format");
    EXPECT_TRUE(form.isVisible());
    // Row 0 is already current, so setCurrentIndex changes nothing here. It is the activated
    // signal sent by choose that replaces xyz with the format of the row.
    choose(form, form.combFormat->itemText(0));
    form.ckOpen->setChecked(false);
    form.btnOK->click();
    EXPECT_EQ(hook.messages.size(), 1u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(std::filesystem::exists(home.file("Untitled.bmp")));
    EXPECT_TRUE(opened.empty());
}

TEST_F(CameraTest, AFailedSaveShowsTheBitmapsTextAndStaysOpen)
{
    // A regular file stands where the target's parent folder would have to be, so the save cannot
    // succeed.
    test::writeFile(home.file("file"), "not a folder");
    const std::string target = home.file("file/shot.bmp");
    // The same save is made directly first, with the same picture, format and path, to learn the
    // error text. The dialog has to show that text unchanged, whatever wording the system gives
    // it.
    TISeeBitmap expected;
    expected.Assign(&picture);
    ASSERT_FALSE(expected.SaveToFile("bmp", target));
    TfrmCamera form(picture, "Untitled");
    form.editTarget->setText(QString::fromStdString(target));
    form.show();
    form.btnOK->click();
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text.toStdString(), expected.LastError());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace zelicon::librarian
