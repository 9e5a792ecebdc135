// The format registry's dialogs once core/ui installed them: the exporters' Options open the export options
// dialog on the stored value and store what the user confirms, and the capture importer runs the capture
// dialog.

#include "core/ui/FormatDialogs.h"

#include "core/formats/FormatDialogHook.h"
#include "core/formats/ScrnCap.h"
#include "core/formats/uIconIO.h"
#include "core/ui/fCapture.h"
#include "core/ui/fPlugInOpt.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include "core/bitmap/uBitmap.h"
#include "core/config/IniFile.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

// Installs the dialogs for each test and clears the hook afterwards, because it is set through
// free functions and would otherwise stay in place for later tests. The exporters keep their
// options in an ini file in the scratch folder, which the tests also edit directly.
class InstalledFormatDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        installFormatDialogs();
        io.Init(dir.file("options.ini"));
    }
    void TearDown() override { setFormatDialogHook(nullptr); }

    int stored(const char *section, const char *key) const
    {
        // Opens the file anew on each call, so the answer is what is on disk. A missing key gives
        // -1, which no row below expects.
        return IniFile(dir.file("options.ini")).readInt(section, key, -1);
    }

    test::ScratchFolder dir;
    TIconIO io;
};

TEST_F(InstalledFormatDialogs, OptionsShowTheStoredValueAndStoreWhatIsConfirmed)
{
    struct Case {
        const char *ext;
        const char *section;
        const char *key;
        TPlugInOptMode mode;
        int stored;
        std::function<int(TfrmPlugInOpt *)> shown;
        std::function<void(TfrmPlugInOpt *)> change;
        int confirmed;
    };
    const Case cases[] = {
        {"jpg", "PlugIn_Jpeg_SavePara", "Quality", TPlugInOptMode::Jpeg, 60,
         [](TfrmPlugInOpt *form) { return form->GetQuality(); },
         [](TfrmPlugInOpt *form) { form->editQuality->setValue(33); }, 33},
        {"pbm", "PlugIn_Pnm_SavePara", "StoredType", TPlugInOptMode::Pnm, 1,
         [](TfrmPlugInOpt *form) { return form->GetStoreType(); },
         [](TfrmPlugInOpt *form) { form->combCompress->setCurrentIndex(0); }, 0},
        {"tif", "PlugIn_Tiff_SavePara", "Compress", TPlugInOptMode::Tiff, 0,
         [](TfrmPlugInOpt *form) { return form->GetTifCompression(); },
         [](TfrmPlugInOpt *form) { form->combTifComp->setCurrentIndex(1); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        IniFile options(dir.file("options.ini"));
        options.writeInt(c.section, c.key, c.stored);
        ASSERT_TRUE(options.save());
        // Cancel comes first because it must leave the file alone, so the confirmed pass still
        // opens on the stored value. For jpg both passes show 60 and set 33; the file holds 60
        // after Cancel and 33 after OK.
        for (const bool confirm : {false, true}) {
            // Stays -1 if no dialog opens, which fails the check on the shown value even for jpg,
            // where the initial mode already matches.
            int shown = -1;
            TPlugInOptMode mode = TPlugInOptMode::Jpeg;
            test::onNextModal([&](QWidget *modal) {
                auto *form = qobject_cast<TfrmPlugInOpt *>(modal);
                ASSERT_NE(form, nullptr);
                mode = form->mode();
                shown = c.shown(form);
                c.change(form);
                (confirm ? form->btnOK : form->btnCancel)->click();
            });
            // The handler is armed before this call because the modal dialog opens and closes
            // inside it.
            io.FindExporter(c.ext)->Options();
            EXPECT_EQ(mode, c.mode);
            EXPECT_EQ(shown, c.stored);
            EXPECT_EQ(stored(c.section, c.key), confirm ? c.confirmed : c.stored) << "confirmed: " << confirm;
            if (!confirm)
                continue;
            options.writeInt(c.section, c.key, c.stored);
            ASSERT_TRUE(options.save());
        }
    }
}

TEST_F(InstalledFormatDialogs, TheCaptureImporterRunsTheCaptureDialog)
{
    TIconImport *capture = io.Importer(0);
    TBitmap bitmap(3, 2);
    // A value to recognise: a cancelled run must leave it at 7, a finished one replaces it with
    // the number of the capture style.
    int page = 7;
    // btnAbout ends the dialog without a capture, so the importer reports a cancel.
    test::onNextModal([](QWidget *modal) {
        auto *form = qobject_cast<TfrmCapture *>(modal);
        ASSERT_NE(form, nullptr);
        form->btnAbout->click();
    });
    EXPECT_FALSE(capture->LoadPage({}, page, &bitmap));
    EXPECT_EQ(capture->LastError, "User canceled.");
    EXPECT_EQ(page, 7);
    EXPECT_EQ(bitmap.width(), 3);

    // No style is chosen before Capture is pressed, so this also pins Desktop as the style the
    // dialog opens with.
    test::onNextModal([](QWidget *modal) { qobject_cast<TfrmCapture *>(modal)->btnCapture->click(); });
    ASSERT_TRUE(capture->LoadPage({}, page, &bitmap));
    EXPECT_EQ(page, int(TCaptureStyle::Desktop));
    EXPECT_EQ(bitmap.width(), desktopRect().width());
    EXPECT_EQ(bitmap.height(), desktopRect().height());
}

} // namespace
} // namespace zelicon
