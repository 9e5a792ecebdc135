// TIFF files come from anywhere: our check of the first directory must end cleanly on any bytes, and only
// what it passes reaches GraphicsMagick, under the library's limits.
#include "qvgraph/Codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qvgraph::INFOSTR record;
    (void)qvgraph::decodeTiff(zelicon::asBytes(data, size), record);
    return 0;
}
