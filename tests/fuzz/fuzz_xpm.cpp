// X pixmaps come from anywhere: our header and colour-line reading and the X11 colour rewrite must end
// cleanly on any bytes, and only what they pass reaches GraphicsMagick, under the library's limits.
#include "qvgraph/Codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qvgraph::INFOSTR record;
    (void)qvgraph::decodeXpm(zelicon::asBytes(data, size), record);
    return 0;
}
