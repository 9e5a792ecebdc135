// Image files come from anywhere: our own readers (bitmap, icon, cursor, animated cursor, Alias PIX,
// SoftImage PIC, the PSD composite) and the GraphicsMagick rows whose results we rework (one-channel SGI,
// RLA mattes, XPM colour names) must end cleanly on any bytes, and whatever they accept must survive
// normalisation and our own writers at every depth those write.
#include "qvgraph/Codecs.h"

#include <cstddef>
#include <cstdint>

namespace {

void writeEveryDepth(const qvgraph::INFOSTR &record)
{
    using Encoder = int (*)(const qvgraph::INFOSTR &, zelicon::Bytes &);
    struct Writer {
        Encoder encode;
        int depth;
    };
    static const Writer writers[] = {
        {qvgraph::encodeBmp, 4},  {qvgraph::encodeBmp, 16},     {qvgraph::encodePcx, 4}, {qvgraph::encodePcx, 8},
        {qvgraph::encodePcx, 24}, {qvgraph::encodeTga, 8},      {qvgraph::encodeTga, 16}, {qvgraph::encodeTga, 32},
        {qvgraph::encodePix, 24}, {qvgraph::encodeRla, 24},     {qvgraph::encodeUtahRle, 8},
        {qvgraph::encodeUtahRle, 24}, {qvgraph::encodePic, 24},   {qvgraph::encodeXpm, 8},
    };
    for (const Writer &w : writers) {
        qvgraph::INFOSTR converted = record;
        if (!qvgraph::convertBody(converted, w.depth))
            continue;
        zelicon::Bytes out;
        (void)w.encode(converted, out);
    }
    zelicon::Bytes out;
    (void)qvgraph::encodePnm(record, record.bitCount == 1, out);
}

void exercise(const qvgraph::INFOSTR &loaded)
{
    qvgraph::INFOSTR record = loaded;
    if (!qvgraph::normaliseBody(record))
        return;
    for (qvgraph::SUBIMGBLOCK &block : record.subImages)
        (void)qvgraph::normaliseBody(block);
    zelicon::Bytes out;
    (void)qvgraph::encodeBmp(record, out);
    // The writers walk every pixel: keep the fuzzer's pace on small pictures.
    if (std::int64_t(record.width) * record.height <= 64 * 64)
        writeEveryDepth(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView file = zelicon::asBytes(data, size);
    for (auto decode : {qvgraph::decodeBmp, qvgraph::decodeIco, qvgraph::decodeCur, qvgraph::decodeAni,
                        qvgraph::decodePix, qvgraph::decodePic, qvgraph::decodePsd, qvgraph::decodeSgi,
                        qvgraph::decodeRla, qvgraph::decodeXpm}) {
        qvgraph::INFOSTR record;
        if (decode(file, record) == qvgraph::kOk)
            exercise(record);
    }
    return 0;
}
