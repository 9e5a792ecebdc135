#pragma once
// Reading and writing single pixels of an image body, whatever its bit count and masks. Used by the
// converters and the writers; the readers fill rows directly.

#include "qvgraph/iseeirw.h"

#include <cstdint>

namespace qvgraph {

using Argb = std::uint32_t;  // 0xAARRGGBB

// The palette index at (x, y) of a body of 1 to 8 bits; y counted from the top.
int indexAt(const ImageBody &body, int x, int y);
void setIndex(ImageBody &body, int x, int y, int index);

// One mask's channel: where it sits and how wide it is, to scale it to 0-255.
struct MaskChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;  // mask >> shift
    explicit MaskChannel(std::uint32_t m);
    unsigned extract(std::uint32_t value) const;  // 0-255; 0 for an empty mask
};

// Reads colours of one body: palette colours or mask channels, alpha 0xFF unless the body has an alpha mask.
// A 16-bit body without usable masks is read as 5-5-5, a 24- or 32-bit body without masks as 8-8-8.
class ColourReader {
public:
    explicit ColourReader(const ImageBody &body);
    Argb at(int x, int y) const;
    bool hasAlpha() const { return m_alpha.mask != 0; }

private:
    std::uint32_t rawAt(int x, int y) const;
    const ImageBody &m_body;
    int m_storage;
    MaskChannel m_red, m_green, m_blue, m_alpha;
};

// Stores a colour into a 16 (5-5-5), 24 or 32-bit body with standard masks.
void setColour(ImageBody &body, int x, int y, Argb colour);

// Gives the transparent palette entry a colour no other entry has, so that the colour alone marks
// transparency and means the same after a save; sets the body's transparent colour to it.
void markTransparentEntry(ImageBody &body, int index);

// The grey palette of a bit count (2, 4, 16 or 256 evenly spaced levels).
void setGreyPalette(ImageBody &body, int bitCount);
bool isGreyPalette(const ImageBody &body);

} // namespace qvgraph
