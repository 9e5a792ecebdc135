#pragma once
// The pieces of the .ico file that H11 writes; the directory fields serve icon group resources too.

#include "qvicon/IconImageList.h"

namespace qvicon {

struct PlanesAndDepth {
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
};
// The planes and bit count an entry's block declares: a PNG image 1 and 32; a block that fails the
// check 0 and 0.
PlanesAndDepth planesAndDepth(const IconImageEntry &entry);

// The fields an .ico directory entry and an icon group entry share: width and height (low bytes, so 256
// is 0), colour count (2^bits below 8 bits, else 0), reserved, planes, bit count, bytes of the image.
void WriteIconDirFields(zelicon::ByteWriter &out, int width, int height, std::uint16_t planes,
                        std::uint16_t bitCount, std::uint32_t bytes);

// The three 16-bit words of the file header: reserved 0, type 1 (icon), the image count.
void WriteIcoHeader(zelicon::ByteWriter &out, std::uint16_t count);
// File offset of image n: 6 + 16 × Count + the ImageSize of every earlier entry, in 64 bits.
std::uint64_t IcoImageOffset(const IconImageList &list, std::size_t n);

} // namespace qvicon
