#pragma once
// Pictures as plain ARGB arrays, read from netpbm's output or from a decoded image body, to compare the
// pixels our codecs produce with those an independent tool sees.

#include "qvgraph/iseeirw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zelicon::test {

struct Picture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint32_t> argb;  // top row first; alpha 0xFF when the source has none
    std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Parses PBM, PGM, PPM (plain and raw) and PAM (GRAYSCALE, RGB and their _ALPHA forms); an empty picture
// when the text is not one of them.
Picture parseNetpbm(const std::string &content);
Picture readNetpbm(const std::string &path);

// The colours of an image body as a reader sees them (palette looked up, masks applied).
Picture pictureOf(const qvgraph::ImageBody &body);

// An empty string when both pictures have the same size and, per channel, differ by at most `tolerance`
// (alpha compared only when `compareAlpha`, and colour only where the expected alpha is not 0); else a
// description of the first difference.
std::string comparePictures(const Picture &expected, const Picture &actual, int tolerance = 0, bool compareAlpha = false);

} // namespace zelicon::test
