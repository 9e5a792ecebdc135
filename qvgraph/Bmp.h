#pragma once
// The device-independent bitmap reader shared by bitmap files and the image blocks of icon files.

#include "qvgraph/iseeirw.h"

#include "base/ByteReader.h"
#include "base/DibRules.h"

#include <cstdint>

namespace qvgraph {

// What a bitmap header says, whichever of its versions the file uses.
struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top first
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    bool masksRead = false;
    int paletteEntrySize = 4;  // 3 in the 12-byte header of the oldest version
};

// Reads a bitmap header (with the masks that follow a 40-byte one) and checks bit count, compression and
// size: kOk, kBadImage, kOutOfResources or kFileTypeNotSupported.
int readDibHeader(zelicon::ByteReader &in, DibHeader &header);

using zelicon::kMaxIconSide;  // icon and cursor blocks

// Decodes the bitmap whose header starts at `headerOffset` of `file`; the pixels start at `pixelOffset`,
// or right after the colour table when it is 0. An icon block (`iconBlock`) is uncompressed, declares twice
// its height (colour rows and mask) and keeps to kMaxIconSide; only its colour rows are read, and
// `pixelsEnd` receives the offset where they end, which is where the mask begins.
int decodeDib(zelicon::ByteView file, std::size_t headerOffset, std::size_t pixelOffset, ImageBody &body,
              bool iconBlock = false, std::size_t *pixelsEnd = nullptr);

} // namespace qvgraph
