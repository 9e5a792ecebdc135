#pragma once
// The alpha channel of 32-bit icon images, and its agreement with the mask.
//
// Readers that go by alpha (the desktop, Qt, icotool) ignore a 32-bit image's mask; readers that go by
// the mask ignore its alpha. Where the suite makes or changes an image, these rules keep both kinds of
// reader seeing one shape. Images read from files are never passed through them on the way in. Pure
// and thread-safe; rows and blocks are the caller's, already checked.

#include "qvicon/DibLayout.h"

#include <cstdint>
#include <span>

namespace qvicon {

// How a 32-bit image uses its fourth byte. None: every alpha is 0, so the mask alone says what shows
// (what images converted from other depths and many older files hold). Opaque: every alpha is 255.
// InUse: anything else. Any other depth: None.
enum class AlphaUse { None, Opaque, InUse };
AlphaUse alphaUse(const std::byte *rows, const DibLayout &layout);

// The raw value that stands for black in the rows: at 4 and 8 bits the table entry nearest to black, at 1
// bit index 0 whatever colour it has, else 0 (at 32 bits transparent black, alpha 0 included).
std::uint32_t blackRaw(const DibLayout &layout);

// Sets the mask of an icon image block from the alpha of 32-bit rows of the same size (`alphaRows`,
// `alphaLayout`): alpha below 128 is transparent. Below 32 bits a pixel that turns transparent also
// turns black, as the mask rebuild makes it, so that it does not invert what lies under it.
void maskFromAlpha(std::span<std::byte> block, const DibLayout &layout, const std::byte *alphaRows,
                   const DibLayout &alphaLayout);

// Gives a 32-bit icon image block the alpha of its mask: 255 where the colour shows, 0 where the mask
// makes the pixel transparent.
void alphaFromMask(std::span<std::byte> block, const DibLayout &layout);

} // namespace qvicon
