/*
 * Keeps the installed hook in one global pointer without a lock, and answers with a cancelling
 * hook while that pointer is null.
 */
#include "core/formats/FormatDialogHook.h"

namespace zelicon {

bool FormatDialogHook::captureScreen(TBitmap &, TCaptureStyle &) { return false; }
bool FormatDialogHook::editJpegQuality(std::int32_t &) { return false; }
bool FormatDialogHook::editPnmStoreType(std::uint8_t &) { return false; }
bool FormatDialogHook::editTiffCompression(std::uint8_t &) { return false; }

namespace {

FormatDialogHook *g_hook = nullptr;

} // namespace

FormatDialogHook &formatDialogHook()
{
    static FormatDialogHook cancelling;
    return g_hook ? *g_hook : cancelling;
}

FormatDialogHook *setFormatDialogHook(FormatDialogHook *hook)
{
    // The old pointer may be null; passing it back in later restores the cancelling default.
    FormatDialogHook *previous = g_hook;
    g_hook = hook;
    return previous;
}

} // namespace zelicon
