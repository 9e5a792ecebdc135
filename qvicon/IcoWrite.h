#pragma once
// The pieces of the .ico file that H11 writes.

#include "qvicon/IconImageList.h"

namespace qvicon {

// The three 16-bit words of the file header: reserved 0, type 1 (icon), the image count.
void WriteIcoHeader(zelicon::ByteWriter &out, std::uint16_t count);
// File offset of image n: 6 + 16 × Count + the ImageSize of every earlier entry, in 64 bits.
std::uint64_t IcoImageOffset(const IconImageList &list, std::size_t n);

} // namespace qvicon
