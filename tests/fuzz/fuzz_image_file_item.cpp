// An image file list item's frames from any file: the bitmap decodes it through the row of the format
// table its first byte picks (as fuzz_isee_bitmap), then the frames are composed (GIF) and scaled to a
// thumbnail as the list makes them, under the per-item frame cap.
#include "FuzzGuiApp.h"
#include "FuzzInputFile.h"

#include "core/formats/ISee.h"
#include "netpick/views/uImgFileList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    zelicon::TISeeBitmap bitmap;
    const std::string ext = bitmap.Format(data[0] % bitmap.FormatCount()).Ext;
    const std::string path = fuzzing::inputAsFile(data + 1, size - 1, ext);
    if (path.empty())
        return 0;
    bitmap.LoadFromFile(path);
    const std::vector<QImage> frames = zelicon::netpick::thumbnailFrames(bitmap, ext, 128, 96);
    if (!bitmap.isEmpty() && frames.empty())
        __builtin_trap();
    return 0;
}
