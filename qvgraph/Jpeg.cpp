// JPEG files: grey files as 8-bit grey palettes, the others as 24 bits, turned upright by their EXIF
// orientation. Files of one or three 8-bit components are decoded by libjpeg directly, straight into the
// record's rows (GraphicsMagick costs a second copy and a colour pass over every pixel); other files (CMYK,
// 12 bits) go through GraphicsMagick. Saved through GraphicsMagick with a quality, palette images in colour
// unless their palette is all grey.
//
// libjpeg reports errors with longjmp, which skips destructors: each setjmp sits in a small function that
// holds no C++ object with a destructor, and every buffer it fills is made by its caller. Its warnings are
// never printed.
#include "qvgraph/MagickSupport.h"
#include "qvgraph/ExifOrientation.h"
#include "qvgraph/Pixels.h"

#include <cstdio>
#include <csetjmp>

#include <jpeglib.h>

#include <algorithm>
#include <cstring>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

struct JpegFrame {
    int width = 0, height = 0, components = 0, precision = 0;
    int orientation = 1;  // from the first EXIF segment before the frame header that names one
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
            frame.width = width;
            frame.height = height;
            frame.components = components;
            frame.precision = precision;
            return checkImageSize(width, height);
        }
        ByteView segment;
        if (!in.bytes(length - 2u, segment))
            return kBadImage;
        if (marker == 0xE1 && frame.orientation == 1)
            frame.orientation = exifOrientation(segment);
    }
}

// libjpeg's error manager with the place to jump back to.
struct JpegErrors {
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
};

[[noreturn]] void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1); }
void onJpegMessage(j_common_ptr, int) {}
void onJpegOutput(j_common_ptr) {}

struct JpegRead {
    jpeg_decompress_struct info {};
    JpegErrors errors;
    bool created = false;
    ~JpegRead()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// Reads the header. No C++ object with a destructor lives in
// this frame.
bool readJpegHeader(JpegRead *read, const unsigned char *data, unsigned long size)
{
    read->info.err = jpeg_std_error(&read->errors.manager);
    read->errors.manager.error_exit = onJpegError;
    read->errors.manager.emit_message = onJpegMessage;
    read->errors.manager.output_message = onJpegOutput;
    if (setjmp(read->errors.jump))
        return false;
    jpeg_create_decompress(&read->info);
    read->created = true;
    jpeg_mem_src(&read->info, data, size);
    return jpeg_read_header(&read->info, TRUE) == JPEG_HEADER_OK;
}

// Decodes every row into the caller's row pointers: grey as bytes, colour as blue, green, red.
bool readJpegRows(JpegRead *read, unsigned char **rows, unsigned height)
{
    if (setjmp(read->errors.jump))
        return false;
    jpeg_decompress_struct *info = &read->info;
    info->out_color_space = info->num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(info);
    if (info->output_height != height)
        return false;
    while (info->output_scanline < info->output_height)
        jpeg_read_scanlines(info, rows + info->output_scanline, info->output_height - info->output_scanline);
    jpeg_finish_decompress(info);
    return true;
}

int decodeDirectly(ByteView file, const JpegFrame &frame, INFOSTR &record)
{
    JpegRead read;
    if (!readJpegHeader(&read, reinterpret_cast<const unsigned char *>(file.data()), file.size()))
        return kBadImage;
    if (int(read.info.image_width) != frame.width || int(read.info.image_height) != frame.height
        || read.info.num_components != frame.components)
        return kBadImage;
    INFOSTR loaded;
    loaded.rowOrder = kTopRowFirst;
    if (!loaded.allocate(frame.width, frame.height, frame.components == 1 ? 8 : 24))
        return kOutOfResources;
    if (frame.components == 1)
        setGreyPalette(loaded, 8);
    else
        loaded.setStandardMasks(false);
    std::vector<unsigned char *> rows(std::size_t(loaded.height));
    for (int y = 0; y < loaded.height; ++y)
        rows[std::size_t(y)] = loaded.row(y);
    if (!readJpegRows(&read, rows.data(), unsigned(loaded.height)))
        return kBadImage;
    record = std::move(loaded);
    return kOk;
}

int decodeThroughMagick(ByteView file, const JpegFrame &frame, INFOSTR &record)
{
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

} // namespace

int decodeJpeg(ByteView file, INFOSTR &record)
{
    JpegFrame frame;
    if (const int result = readJpegFrame(file, frame); result != kOk)
        return result;
    INFOSTR loaded;
    const bool direct = frame.precision == 8 && (frame.components == 1 || frame.components == 3);
    if (const int result = direct ? decodeDirectly(file, frame, loaded)
                                  : decodeThroughMagick(file, frame, loaded);
        result != kOk)
        return result;
    if (!orientBody(loaded, frame.orientation))
        return kOutOfResources;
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
