#pragma once
// PNG images inside icon image blocks: decoding for drawing, and the 32-bit block that stands in for a
// PNG image before any pixel operation. Thread-safe.

#include "qvicon/DibLayout.h"

#include <QImage>

namespace qvicon {

// The decoded image as ARGB32 (straight alpha); a null image when the block is not a PNG of the size its
// header gives, 1..1024 pixels a side.
QImage decodePngBlock(ByteView bytes);

// An icon image block of the same image: 32 bits with its alpha, and a mask with bit 1 where alpha is 0.
ReadResult<Bytes> pngToBitmapBlock(ByteView bytes);

// An icon image block from an ARGB32 image of 1..1024 pixels a side, built as pngToBitmapBlock does.
Bytes argbImageToBlock(const QImage &image);

} // namespace qvicon
