#pragma once
// The list of icon images that a caller hands to the library: one entry per image, each referring to an
// icon image block in the caller's memory.
//
// The caller owns the list and every block; the library fills entries (H2) and reads or rewrites the
// blocks they refer to (H3, H8, H9, H11). A block must stay alive and unmoved while an entry refers to it.
// The one exception is an entry whose PNG image H8 has turned into a 32-bit block: that entry owns the
// new block (OwnedBits), and a copy of the entry shares it. A list is used by one thread at a time.

#include "qvicon/DibLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qvicon {

struct IconImageEntry {
    std::int32_t Width = 0;     // the header's width (PNG: the PNG header's)
    std::int32_t Height = 0;    // half the header's height: the image height
    std::int32_t BitCount = 0;  // planes × bit count (PNG: 32)
    std::byte *ImageBits = nullptr;
    std::uint32_t ImageSize = 0;
    // Into the block for a checked bitmap; null for a PNG image and for a block that failed the check.
    std::byte *Header = nullptr;
    std::byte *ColorBits = nullptr;
    std::byte *MaskBits = nullptr;
    BlockKind Kind = BlockKind::Invalid;
    std::shared_ptr<Bytes> OwnedBits;  // set only when H8 replaced a PNG image by its 32-bit block
};

struct IconImageList {
    std::vector<IconImageEntry> Entries;
    std::uint32_t Count() const { return static_cast<std::uint32_t>(Entries.size()); }
};

// Fills Header, Width, Height, BitCount, ColorBits, MaskBits and Kind of an entry from its ImageBits and
// ImageSize. A block that fails the check gets Kind Invalid, zero sizes and null pointers: it is kept and
// written out byte for byte, but never pixel-processed.
void FixupImageEntry(IconImageEntry &entry);
// The same from `head`, the block's first kBlockHeadBytes (the whole of a shorter block) read apart from
// it, so that the block's own bytes are not reached.
void FixupImageEntry(IconImageEntry &entry, ByteView head);

// The entry that H3 draws for a wanted size and depth: the first exact match; else the deepest image of
// the wanted size (the first among equals); else the image whose area is nearest the wanted area (the
// first among equals, and only when the difference is below 999999); else entry 0. The list must not be
// empty.
std::size_t chooseImage(const IconImageList &list, std::int32_t width, std::int32_t height, std::int32_t bitCount);

// The bytes an entry refers to.
inline ByteView entryBytes(const IconImageEntry &entry)
{
    return entry.ImageBits ? ByteView(entry.ImageBits, entry.ImageSize) : ByteView();
}

} // namespace qvicon
