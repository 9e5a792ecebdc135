// PNG files and PNG icon images come from anywhere: the signature and header check must end cleanly on any
// bytes, libpng's errors and warnings must end the read without a word on standard error, and whatever is
// read must survive our writer. Both PNG readers run: the image-format library's and the icon library's.
#include "qvgraph/Codecs.h"
#include "qvicon/PngImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView file = zelicon::asBytes(data, size);
    qvgraph::INFOSTR record;
    if (qvgraph::decodePng(file, record) == qvgraph::kOk && std::int64_t(record.width) * record.height <= 256 * 256) {
        zelicon::Bytes out;
        (void)qvgraph::encodePng(record, out);
    }
    (void)qvicon::pngToBitmapBlock(file);
    return 0;
}
