#pragma once
// PNG helpers shared with the icon reader (icon blocks may be whole PNG files).

#include "base/ByteReader.h"
#include "base/DibRules.h"

#include <cstdint>

namespace qvgraph {

using zelicon::isPngSignature;
// The size from the header chunk, without decoding anything; false when there is no valid header.
bool pngDimensions(zelicon::ByteView data, std::uint32_t &width, std::uint32_t &height);

} // namespace qvgraph
