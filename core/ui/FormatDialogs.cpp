/*
 * Connects the format code's dialog requests to the functions that run the real dialogs, handing
 * on the caller's references and the returned bool.
 */
#include "core/ui/FormatDialogs.h"

#include "core/formats/FormatDialogHook.h"
#include "core/ui/fCapture.h"
#include "core/ui/fPlugInOpt.h"

namespace zelicon {

namespace {

class WidgetFormatDialogs final : public FormatDialogHook {
public:
    bool captureScreen(TBitmap &bitmap, TCaptureStyle &style) override { return RunCaptureDialog(bitmap, style); }
    bool editJpegQuality(std::int32_t &quality) override { return EditJpegQuality(quality); }
    bool editPnmStoreType(std::uint8_t &storeType) override { return EditPnmStoreType(storeType); }
    bool editTiffCompression(std::uint8_t &compression) override { return EditTiffCompression(compression); }
};

} // namespace

void installFormatDialogs()
{
    // Static because the hook is installed by address; a second call installs the same object
    // again.
    static WidgetFormatDialogs dialogs;
    setFormatDialogHook(&dialogs);
}

} // namespace zelicon
