// Packed bitmaps arrive from outside (image files, the clipboard): any bytes must read or fail cleanly,
// and whatever reads must convert, paint and write back without touching memory it does not own.
#include "core/bitmap/uBitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto read = zelicon::TBitmap::fromDib(zelicon::asBytes(data, size));
    if (!read.ok())
        return 0;
    zelicon::TBitmap bitmap = read.value();
    if (zelicon::TBitmap::fromDib(bitmap.toDib()).value().toDib() != bitmap.toDib())
        std::abort();  // what we write must read back to the same bytes
    // Keep the expensive steps to small pictures so the fuzzer spends its time on headers.
    if (std::int64_t(bitmap.width()) * bitmap.height() > 4096)
        return 0;
    (void)bitmap.toImage();
    zelicon::TBitmap canvasBitmap(17, 9, zelicon::PixelFormat::Bits8);
    {
        zelicon::BitmapCanvas canvas(canvasBitmap);
        bitmap.setTransparent(true);
        canvas.stretchDraw(QRect(-3, 2, 23, 5), bitmap);
    }
    bitmap.setPixelFormat(bitmap.bitCount() <= 8 ? zelicon::PixelFormat::Bits16 : zelicon::PixelFormat::Bits4);
    (void)bitmap.toDib();
    return 0;
}
