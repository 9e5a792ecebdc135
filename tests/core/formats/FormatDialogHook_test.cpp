// The registry's dialogs through the format dialog hook: without an installed hook the capture importer
// fails as cancelled and the options keep their stored values, with no window opened; an installed hook's
// answers reach the importer's page and the options file.

#include "core/formats/FormatDialogHook.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"

#include "TestSupport.h"

#include "core/bitmap/uBitmap.h"
#include "core/config/IniFile.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

// Answers every dialog as a user who confirms these values; counts what was asked.
struct ConfirmingHook final : FormatDialogHook {
    bool captureScreen(TBitmap &bitmap, TCaptureStyle &style) override
    {
        ++asked;
        bitmap = TBitmap(5, 3);
        style = TCaptureStyle::Icon;
        return true;
    }
    bool editJpegQuality(std::int32_t &quality) override { return confirm(quality, 42); }
    bool editPnmStoreType(std::uint8_t &storeType) override { return confirm(storeType, 1); }
    bool editTiffCompression(std::uint8_t &compression) override { return confirm(compression, 1); }

    // The value is noted before it is overwritten, so shown holds what each dialog opened with.
    // The conversion to int lets byte options and the 32-bit quality share one list.
    template <typename T> bool confirm(T &value, int chosen)
    {
        ++asked;
        shown.push_back(int(value));
        value = T(chosen);
        return true;
    }
    int asked = 0;
    std::vector<int> shown;
};

struct OptionCase {
    const char *ext;
    const char *section;
    const char *key;
    int stored;
    int confirmed;
};
// In each row the stored and the confirmed value differ; otherwise an ignored answer could not be
// told from one that was saved.
constexpr OptionCase kOptions[] = {
    {"jpg", "PlugIn_Jpeg_SavePara", "Quality", 60, 42},
    {"pbm", "PlugIn_Pnm_SavePara", "StoredType", 0, 1},
    {"tif", "PlugIn_Tiff_SavePara", "Compress", 0, 1},
};

class FormatDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // The stored values are written after Init, yet the dialogs later open on them, so the
        // exporters must read the options file later than Init.
        io.Init(dir.file("options.ini"));
        IniFile options(dir.file("options.ini"));
        for (const OptionCase &c : kOptions)
            options.writeInt(c.section, c.key, c.stored);
        ASSERT_TRUE(options.save());
    }
    // A new IniFile is opened for each call, so the value comes from the file on disk. A missing
    // key gives -1, which matches no row of kOptions.
    int stored(const OptionCase &c) const { return IniFile(dir.file("options.ini")).readInt(c.section, c.key, -1); }

    test::ScratchFolder dir;
    TIconIO io;
};

TEST_F(FormatDialogs, WithoutAnInstalledHookCaptureIsCancelledAndOptionsStay)
{
    TBitmap bitmap(2, 2);
    // The fill colour and page 7 are marks: a cancelled capture must leave both the caller's
    // bitmap and its page number untouched.
    bitmap.fill(0x123456);
    int page = 7;
    TIconImport *capture = io.Importer(0);
    EXPECT_FALSE(capture->LoadPage({}, page, &bitmap));
    EXPECT_EQ(capture->LastError, "User canceled.");
    EXPECT_EQ(page, 7);
    EXPECT_EQ(bitmap.pixel(1, 1), 0x123456u);

    for (const OptionCase &c : kOptions) {
        SCOPED_TRACE(c.ext);
        io.FindExporter(c.ext)->Options();
        EXPECT_EQ(stored(c), c.stored);
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "the registry opened a window";
}

TEST_F(FormatDialogs, AnInstalledHooksAnswersReachThePageAndTheOptionsFile)
{
    ConfirmingHook hook;
    {
        const ScopedFormatDialogHook install(hook);
        TBitmap bitmap;
        int page = 0;
        ASSERT_TRUE(io.Importer(0)->LoadPage({}, page, &bitmap));
        // The importer hands the chosen style back through the page number, so a caller learns
        // from page how the picture was captured.
        EXPECT_EQ(page, int(TCaptureStyle::Icon));
        EXPECT_EQ(bitmap.width(), 5);
        EXPECT_EQ(bitmap.height(), 3);

        for (const OptionCase &c : kOptions) {
            SCOPED_TRACE(c.ext);
            io.FindExporter(c.ext)->Options();
            EXPECT_EQ(stored(c), c.confirmed);
        }
        // The list follows the order of kOptions: jpg, pbm, tif. The capture dialog adds to asked
        // but not to shown, so there are three entries after four questions.
        EXPECT_EQ(hook.shown, (std::vector<int>{60, 0, 0})) << "each dialog opens on the stored value";
    }
    // The hook is declared outside the installation's scope, so it outlives it and its count can
    // still be compared here.
    const int asked = hook.asked;
    io.FindExporter("jpg")->Options();
    EXPECT_EQ(hook.asked, asked) << "the hook is no longer asked once its installation ends";
}

} // namespace
} // namespace zelicon
