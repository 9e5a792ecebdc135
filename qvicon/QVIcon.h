#pragma once
// The exports of the icon image library: build an image list, choose and draw its best image, convert
// bitmaps, make icon image blocks, read BMP files, rebuild masks, use the clipboard and write .ico files.
//
// The library owns no image memory. Where an export has an output buffer and a size pointer, a null buffer
// asks only for the size; the caller then allocates that many bytes and calls again, with *Size the room
// in the buffer: a result larger than that fails with kBufferTooSmall and nothing is written to the
// buffer. Results are 1 for success and 0 for failure (a null image for H3); a failure leaves its text
// for H1. Every block and bitmap from outside is checked before a pixel of it is touched. Exports on
// different lists and blocks may run on different threads at once; the failure text is kept per thread.
// H9 and H10 use the clipboard and so run on the GUI thread only.

#include "qvicon/DrawableIcon.h"
#include "qvicon/IconImageList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qvicon {

// The last failure text of this thread; empty until a failure.
const char *H1();

// Appends an entry for the block (Bits, Size), which stays the caller's; a null block changes nothing.
int H2(IconImageList *List, std::byte *Bits, std::uint32_t Size);

// Chooses the image nearest to *Width × *Height at *BitCount, writes its size and depth back and returns
// a drawable copy of it; null (nothing written) for a null or empty list, null after writing the size
// back when the chosen block cannot be drawn.
std::unique_ptr<DrawableIcon> H3(const IconImageList *List, std::int32_t *Width, std::int32_t *Height,
                                 std::int32_t *BitCount);

// Converts the packed bitmap Src to Width × Height (1..4096) at BitCount bits: stretched when Stretch is
// non-zero, else copied from the top-left corner. *Size = 1068 + row bytes × Height, written by both calls.
int H4(ByteView Src, std::byte *Dst, std::int32_t Width, std::int32_t Height, std::uint16_t BitCount,
       int Stretch, std::uint32_t *Size);

// Reads a .bmp file (H5) or a whole .bmp file in memory (H7) into a packed bitmap. H5 writes *Size in the
// size query only; H7 sets it to 0 first and to the size on success.
int H5(const std::string &Path, std::byte *Dst, std::uint32_t *Size);
int H7(ByteView Bmp, std::byte *Dst, std::uint32_t *Size);

// Makes an icon image block of the packed bitmap Src with an all-opaque mask; an empty Src fails with no text.
// *Size is written by both calls.
int H6(std::byte *Dst, ByteView Src, std::uint32_t *Size);

// Rebuilds the mask of the entry's block from the colour at (X, Y), counted from the top-left: pixels of
// that colour become transparent black, all others opaque. At 32 bits readers that go by alpha see the
// same shape: an image whose alpha is all 0 takes the new mask into its alpha (255 opaque, 0 transparent);
// in any other the matching pixels get alpha 0, the others keep theirs, and the mask is made from the
// alpha (qvicon/IconAlpha.h). A PNG image is first replaced, in the entry only, by its 32-bit block
// (Entry->OwnedBits).
int H8(IconImageEntry *Entry, std::int32_t X, std::int32_t Y);

// Puts the entry's image on the clipboard as a device-independent bitmap (the block, height halved).
int H9(const IconImageEntry *Entry);
// Copies the clipboard's device-independent bitmap into Dst with room for a mask after its rows; *Size is
// written by both calls. Nothing usable on the clipboard: 1, *Size unchanged.
int H10(std::byte *Dst, std::uint32_t *Size);

// Writes the list as an .ico file, atomically; the blocks are left exactly as they were.
int H11(const IconImageList *List, const std::string &Path);

// The clipboard format of H9 and H10: Qt's name for the device-independent bitmap.
inline constexpr const char *kDibMimeType = "application/x-qt-windows-mime;value=\"DeviceIndependentBitmap\"";

} // namespace qvicon
