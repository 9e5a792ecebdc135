// Enhanced metafiles come from anywhere: the header check must end cleanly on any bytes, and what passes it
// goes through libemf2svg (in its own namespace) and Qt Svg to pixels.
#include "FuzzGuiApp.h"
#include "qvgraph/Codecs.h"

#include "base/ByteReader.h"

#include <cstddef>
#include <cstdint>

namespace {

// The picture frame of the header in 0.01 mm, at 96 dots per inch as the reader draws it. Pictures of more
// than a million pixels that the reader would draw are left out: filling a few hundred megabytes per input
// would stall the fuzzer without reaching more of the reader. Headers too short to say, and pictures past
// the side limit, go to the reader, which refuses them itself.
bool worthDrawing(zelicon::ByteView file)
{
    zelicon::ByteReader in(file);
    std::int32_t frame[4] = {};
    if (!in.seek(24))
        return true;
    for (std::int32_t &v : frame)
        if (!in.i32le(v))
            return true;
    const double w = (double(frame[2]) - frame[0]) / 2540.0 * 96;
    const double h = (double(frame[3]) - frame[1]) / 2540.0 * 96;
    return w * h <= 1024.0 * 1024.0 || w > qvgraph::kMaxSide || h > qvgraph::kMaxSide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView file = zelicon::asBytes(data, size);
    if (!worthDrawing(file))
        return 0;
    qvgraph::INFOSTR record;
    (void)qvgraph::drawEmf(file, record);
    return 0;
}
