// Bitmap, icon, cursor and animated cursor files come from anywhere: our own readers must end cleanly on
// any bytes, and whatever they accept must survive normalisation and the bitmap writer.
#include "qvgraph/Codecs.h"

#include <cstddef>
#include <cstdint>

namespace {

void exercise(const qvgraph::INFOSTR &loaded)
{
    qvgraph::INFOSTR record = loaded;
    if (!qvgraph::normaliseBody(record))
        return;
    for (qvgraph::SUBIMGBLOCK &block : record.subImages)
        (void)qvgraph::normaliseBody(block);
    zelicon::Bytes out;
    (void)qvgraph::encodeBmp(record, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView file = zelicon::asBytes(data, size);
    for (auto decode : {qvgraph::decodeBmp, qvgraph::decodeIco, qvgraph::decodeCur, qvgraph::decodeAni}) {
        qvgraph::INFOSTR record;
        if (decode(file, record) == qvgraph::kOk)
            exercise(record);
    }
    return 0;
}
