#pragma once
// The conversion rules of H4 that callers and tests may want on their own.

#include "qvicon/DibLayout.h"

#include <vector>

namespace qvicon {

// The colour table of a bitmap converted to `targetBitCount` from `source`: black and white at 1 bit; at 4
// and 8 bits the source's own table when it has the same depth (entries it lacks are black), else the
// standard 16-colour or the halftone table; empty above 8 bits.
std::vector<Rgb> FillTargetColorTable(int targetBitCount, const DibLayout &source);

} // namespace qvicon
