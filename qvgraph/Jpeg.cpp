// JPEG files through GraphicsMagick: grey files as 8-bit grey palettes, the others as 24 bits; saved with
// a quality, palette images in colour unless their palette is all grey.
#include "qvgraph/MagickSupport.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <cstring>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

struct JpegFrame {
    int width = 0, height = 0, components = 0;
};

// Walks the markers up to the first frame header.
int readJpegFrame(ByteView file, JpegFrame &frame)
{
    ByteReader in(file);
    std::uint8_t a = 0, b = 0, c = 0;
    if (!in.u8(a) || !in.u8(b) || !in.u8(c) || a != 0xFF || b != 0xD8 || c != 0xFF)
        return kNotThisFormat;
    in.seek(2);
    for (;;) {
        std::uint8_t marker = 0;
        if (!in.u8(a) || a != 0xFF)
            return kBadImage;
        do {
            if (!in.u8(marker))
                return kBadImage;
        } while (marker == 0xFF);
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        std::uint16_t length = 0;
        if (marker == 0xD9 || marker == 0xDA || !in.u16be(length) || length < 2)
            return kBadImage;  // the image data or the end before any frame header
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            std::uint8_t precision = 0, components = 0;
            std::uint16_t height = 0, width = 0;
            if (!in.u8(precision) || !in.u16be(height) || !in.u16be(width) || !in.u8(components))
                return kBadImage;
            frame = {width, height, components};
            return checkImageSize(width, height);
        }
        if (!in.skip(length - 2u))
            return kBadImage;
    }
}

} // namespace

int decodeJpeg(ByteView file, INFOSTR &record)
{
    JpegFrame frame;
    if (const int result = readJpegFrame(file, frame); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "JPEG", 1, images); result != kOk)
        return result;
    ::Image *image = images.get();
    if (image->colorspace == CMYKColorspace)
        TransformColorspace(image, RGBColorspace);
    INFOSTR loaded;
    if (frame.components == 1) {
        loaded.rowOrder = kTopRowFirst;
        if (!loaded.allocate(int(image->columns), int(image->rows), 8))
            return kOutOfResources;
        setGreyPalette(loaded, 8);
        MagickException exception;
        for (int y = 0; y < loaded.height; ++y) {
            const PixelPacket *pixels = AcquireImagePixels(image, 0, y, image->columns, 1, exception.get());
            if (!pixels)
                return kBadImage;
            for (int x = 0; x < loaded.width; ++x)
                loaded.row(y)[x] = channelOf(pixels[x].red);
        }
    } else {
        image->matte = 0;
        if (const int result = readColourImage(image, loaded); result != kOk)
            return result;
    }
    record = std::move(loaded);
    return kOk;
}


int encodeJpeg(const INFOSTR &record, int quality, zelicon::Bytes &out)
{
    if (record.bitCount != 8 && record.bitCount != 24)
        return kCommandNotSupported;
    initialiseMagick();
    UniqueImageInfo info = infoFor("JPEG");
    if (!info)
        return kOutOfResources;
    info->quality = unsigned(std::clamp(quality, 1, 100));  // libjpeg scales 0 as 1, its smallest file
    // A palette image is written in colour unless every entry of its palette is grey.
    const bool grey = record.bitCount == 8 && isGreyPalette(record);
    info->type = grey ? GrayscaleType : TrueColorType;
    UniqueImage image = makeImage(record, info.get());
    if (!image)
        return kOutOfResources;
    if (grey)
        image->colorspace = GRAYColorspace;
    std::snprintf(image->magick, sizeof image->magick, "JPEG");
    return encodeBlob(info.get(), image.get(), out);
}

} // namespace qvgraph
