#pragma once
// The format dialog hook: the dialogs the importers and exporters open, which are the screen capture of
// the capture importer and the save option of the JPEG, PBM and TIF exporters. The registry includes no
// widget header, so it asks through this hook; core/ui installs the one that shows the real dialogs
// (installFormatDialogs in core/ui/FormatDialogs.h). Until one is installed the hook answers as a user who
// cancels: no picture is taken and no option changes.
//
// A hook is owned by whoever installs it and must outlive its installation. The hook is used on the
// user-interface thread only.

#include "core/formats/CaptureRules.h"

#include <cstdint>

namespace zelicon {

class TBitmap;

class FormatDialogHook {
public:
    virtual ~FormatDialogHook() = default;
    // Lets the user choose and take a screen capture. True with the picture in `bitmap` and the chosen
    // style in `style`; false, and both unchanged, when the user cancelled or the capture failed.
    virtual bool captureScreen(TBitmap &bitmap, TCaptureStyle &style);
    // Each lets the user change one stored save option: true and the new value when the user confirms,
    // false and the value unchanged otherwise.
    virtual bool editJpegQuality(std::int32_t &quality);
    virtual bool editPnmStoreType(std::uint8_t &storeType);
    virtual bool editTiffCompression(std::uint8_t &compression);
};

// The installed hook: the cancelling default unless another is installed.
FormatDialogHook &formatDialogHook();
// Installs `hook` (null: the cancelling default again) and returns the one it replaces.
FormatDialogHook *setFormatDialogHook(FormatDialogHook *hook);

// Installs a hook for the life of the object, then puts the previous one back.
class ScopedFormatDialogHook {
public:
    explicit ScopedFormatDialogHook(FormatDialogHook &hook) : m_previous(setFormatDialogHook(&hook)) {}
    ~ScopedFormatDialogHook() { setFormatDialogHook(m_previous); }
    ScopedFormatDialogHook(const ScopedFormatDialogHook &) = delete;
    ScopedFormatDialogHook &operator=(const ScopedFormatDialogHook &) = delete;

private:
    FormatDialogHook *m_previous;
};

} // namespace zelicon
