// TIFF files through GraphicsMagick: the first image, grey and palette images at their depth, the others
// as 24 or 32 bits; saved at 1, 4, 8 or 24 bits, uncompressed or JPEG-compressed.
#include "qvgraph/MagickSupport.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <cstring>
#include <cstdio>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

// The starting values stand for tags the directory omits: one bit and one sample are TIFF's own
// defaults, and a missing photometric tag leaves 0, which decodeTiff treats as grey.
struct TiffIfd {
    std::uint32_t width = 0, height = 0;
    std::uint32_t bitsPerSample = 1, samplesPerPixel = 1, photometric = 0;
};

// Reads the first directory's size and sample layout, in either byte order.
int readTiffIfd(ByteView file, TiffIfd &ifd)
{
    if (file.size() < 8)
        return kNotThisFormat;
    const bool little = std::memcmp(file.data(), "II*\0", 4) == 0;
    const bool big = std::memcmp(file.data(), "MM\0*", 4) == 0;
    if (!little && !big)
        return kNotThisFormat;
    ByteReader in(file);
    auto u16 = [&](std::uint16_t &v) { return little ? in.u16le(v) : in.u16be(v); };
    auto u32 = [&](std::uint32_t &v) { return little ? in.u32le(v) : in.u32be(v); };
    std::uint32_t offset = 0;
    std::uint16_t count = 0;
    // The offset at byte 4 counts from the start of the file and leads to the entry count, which
    // the entries follow directly.
    if (!in.seek(4) || !u32(offset) || !in.seek(offset) || !u16(count))
        return kBadImage;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t tag = 0, type = 0;
        std::uint32_t values = 0, value = 0;
        if (!u16(tag) || !u16(type) || !u32(values))
            return kBadImage;
        // Up to two 16-bit values sit in the entry's four-byte field, first value first. Read as
        // one big-endian 32-bit number, a depth of 8 (00 08 00 00) would come out as 524288. Both
        // halves are consumed so that the next entry starts 12 bytes after this one.
        if (type == 3 && values <= 2) {
            std::uint16_t shortValue = 0, unused = 0;
            if (!u16(shortValue) || !u16(unused))
                return kBadImage;
            value = shortValue;
        } else if (!u32(value)) {
            return kBadImage;
        }
        switch (tag) {
        case 256: ifd.width = value; break;
        case 257: ifd.height = value; break;
        // With three or more samples the field holds a file offset instead of a depth, so it can't
        // be used here.
        case 258: ifd.bitsPerSample = values <= 2 ? value : 8; break;  // several samples: 8 bits each in practice
        case 262: ifd.photometric = value; break;
        case 277: ifd.samplesPerPixel = value; break;
        default: break;
        }
    }
    return checkImageSize(ifd.width, ifd.height);
}

} // namespace

int decodeTiff(ByteView file, INFOSTR &record)
{
    TiffIfd ifd;
    // Runs before the decode, so a size that checkImageSize refuses never reaches GraphicsMagick.
    if (const int result = readTiffIfd(file, ifd); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "TIFF", 1, images); result != kOk)
        return result;
    ::Image *image = images.get();
    if (image->colorspace != RGBColorspace && image->colorspace != GRAYColorspace)
        TransformColorspace(image, RGBColorspace);
    INFOSTR loaded;
    // Decides whether the depth can be kept: 4-bit grey qualifies, while 16-bit grey or RGB goes
    // to readColourImage.
    const bool oneSample = ifd.samplesPerPixel == 1 && ifd.bitsPerSample >= 1 && ifd.bitsPerSample <= 8;
    int result = kOk;
    // Photometric 3 is a palette image. If GraphicsMagick did not return it as PseudoClass, it
    // fails the grey test too and is read as colour.
    if (oneSample && ifd.photometric == 3 && image->storage_class == PseudoClass)
        result = readPaletteImage(image, loaded);
    else if (oneSample && ifd.photometric <= 1)
        result = readGreyImage(image, int(ifd.bitsPerSample), loaded);
    else
        result = readColourImage(image, loaded);
    if (result != kOk)
        return result;
    // Moved only after success, so a failed load leaves the caller's record as it was.
    record = std::move(loaded);
    return kOk;
}


int encodeTiff(const INFOSTR &record, bool jpegCompression, zelicon::Bytes &out)
{
    const int bits = record.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return kCommandNotSupported;
    initialiseMagick();
    UniqueImageInfo info = infoFor("TIFF");
    if (!info)
        return kOutOfResources;
    // TIFF has JPEG compression for grey and full colour only: palette images (1, 4 and 8 bits with
    // colours) keep their exact depth and are written uncompressed.
    const bool grey = bits == 8 && isGreyPalette(record);
    const bool jpeg = jpegCompression && (bits == 24 || grey);
    info->compression = jpeg ? JPEGCompression : NoCompression;
    char depth[4];
    // The tag counts bits per sample, not per pixel: 24-bit colour is three samples of 8.
    std::snprintf(depth, sizeof depth, "%d", bits == 24 ? 8 : bits);
    if (!AddDefinition(info.get(), "tiff", "bits-per-sample", depth, nullptr))
        return kOutOfResources;
    // JPEG needs grey samples, not palette indexes; uncompressed 8-bit grey still goes out as a
    // palette image.
    info->type = bits == 24 ? TrueColorType : (jpeg ? GrayscaleType : PaletteType);
    UniqueImage image = makeImage(record, info.get());
    if (!image)
        return kOutOfResources;
    image->compression = info->compression;
    std::snprintf(image->magick, sizeof image->magick, "TIFF");
    return encodeBlob(info.get(), image.get(), out);
}

} // namespace qvgraph
