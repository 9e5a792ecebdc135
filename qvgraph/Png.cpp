// PNG files through libpng, at their exact depths: palette and grey images of 1, 2, 4 and 8 bits stay
// palette images of that depth, colour images become 24 bits, images with an alpha channel 32 bits. A
// single fully transparent palette entry or a tRNS colour becomes the transparent colour (a colour value);
// any other palette transparency becomes an alpha channel. The writer produces 1, 2, 4 and 8-bit palette
// images and 24-bit colour images.
//
// libpng reports errors with longjmp, which skips destructors: each setjmp sits in a small function that
// holds no C++ object with a destructor, and every buffer it fills is made by its caller. Its errors and
// warnings are never printed: the read keeps them (base/PngRead.h), the writer drops them. The library's
// load functions answer with an error code alone, so a failed read ends as "The file is bad image.".
#include "qvgraph/Png.h"

#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include "base/PngRead.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace qvgraph {

namespace {

// The writer's callbacks: nothing is printed, and an error ends the write.
[[noreturn]] void onWriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWriteWarning(png_structp, png_const_charp) {}

struct WriteHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteHandles() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// What the header says and what we make of it.
struct PngLayout {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    int outBits = 0;            // bit count of the record
    bool expandPalette = false;  // palette with partial transparency: decode to RGBA
    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
};

// Reads the chunks up to the image data. No C++ object with a destructor lives in this frame.
bool readHeader(png_structp png, png_infop info, PngLayout *layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &layout->width, &layout->height, &layout->bitDepth, &layout->colourType,
                 &layout->interlace, nullptr, nullptr);
    if (png_get_valid(png, info, PNG_INFO_PLTE))
        png_get_PLTE(png, info, &layout->palette, &layout->paletteCount);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &layout->transAlpha, &layout->transCount, &layout->transColour);
    return true;
}

// Sets up the transformations and reads the rows into the caller's row pointers.
bool readRows(png_structp png, png_infop info, const PngLayout *layout, png_bytep *rows, std::size_t rowSize)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int type = layout->colourType;
    if (layout->bitDepth == 16)
        png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE && layout->expandPalette) {
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (layout->outBits >= 24)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > rowSize)
        return false;
    png_read_image(png, rows);
    return true;
}

// A palette whose only transparency is one fully transparent entry: that entry's index, else -1.
int singleTransparentEntry(const PngLayout &layout)
{
    int found = -1;
    for (int i = 0; i < layout.transCount && i < layout.paletteCount; ++i) {
        if (layout.transAlpha[i] == 255)
            continue;
        if (layout.transAlpha[i] != 0 || found >= 0)
            return -2;
        found = i;
    }
    return found;
}

std::uint32_t paletteColour(const png_color &c) { return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue; }

// Chooses the record's form and fills palette and transparent colour from the header.
int planBody(PngLayout &layout, ImageBody &body)
{
    const int depth = layout.bitDepth;
    switch (layout.colourType) {
    case PNG_COLOR_TYPE_PALETTE: {
        if (layout.palette == nullptr || layout.paletteCount <= 0)
            return kBadImage;
        body.paletteCount = layout.paletteCount;
        for (int i = 0; i < layout.paletteCount && i < 256; ++i)
            body.palette[std::size_t(i)] = paletteColour(layout.palette[i]);
        const int single = singleTransparentEntry(layout);
        layout.expandPalette = single == -2;
        if (single >= 0)
            markTransparentEntry(body, single);
        layout.outBits = layout.expandPalette ? 32 : depth;
        break;
    }
    case PNG_COLOR_TYPE_GRAY: {
        const int bits = depth == 16 ? 8 : depth;
        setGreyPalette(body, bits);
        if (layout.transColour) {
            const unsigned level = depth == 16 ? layout.transColour->gray >> 8 : layout.transColour->gray * 255u / ((1u << depth) - 1);
            body.transparentColour = std::int32_t(level << 16 | level << 8 | level);
        }
        layout.outBits = bits;
        break;
    }
    case PNG_COLOR_TYPE_RGB:
        layout.outBits = 24;
        if (layout.transColour) {
            const int shift = depth == 16 ? 8 : 0;
            const png_color_16 &t = *layout.transColour;
            body.transparentColour = std::int32_t(unsigned(t.red >> shift) << 16 | unsigned(t.green >> shift) << 8 | unsigned(t.blue >> shift));
        }
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
    case PNG_COLOR_TYPE_GRAY_ALPHA: layout.outBits = 32; break;
    default: return kBadImage;
    }
    if (layout.outBits >= 24) {
        body.setStandardMasks(layout.outBits == 32);
        if (layout.outBits == 32)
            body.paletteCount = 0;
    }
    return kOk;
}

} // namespace

bool pngDimensions(zelicon::ByteView data, std::uint32_t &width, std::uint32_t &height)
{
    // Any header chunk long enough to hold the two sides will do here; libpng checks the rest of it.
    const auto fields = zelicon::readPngHeaderFields(data);
    if (!fields || fields->chunkType != zelicon::kPngHeaderChunkType || fields->chunkLength < 8)
        return false;
    width = fields->width;
    height = fields->height;
    return true;
}

int decodePng(zelicon::ByteView file, INFOSTR &record)
{
    std::uint32_t declaredWidth = 0, declaredHeight = 0;
    if (!isPngSignature(file))
        return kNotThisFormat;
    if (!pngDimensions(file, declaredWidth, declaredHeight))
        return kBadImage;
    if (const int size = checkImageSize(declaredWidth, declaredHeight); size != kOk)
        return size;

    zelicon::PngRead read(file, std::uint32_t(kMaxSide));
    if (!read.ready())
        return kOutOfResources;

    PngLayout layout;
    if (!readHeader(read.png(), read.info(), &layout))
        return kBadImage;
    INFOSTR loaded;
    if (const int planned = planBody(layout, loaded); planned != kOk)
        return planned;
    loaded.rowOrder = kTopRowFirst;
    if (!loaded.allocate(int(layout.width), int(layout.height), layout.outBits))
        return kOutOfResources;
    std::vector<png_bytep> rows(layout.height);
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = loaded.row(int(y));
    if (!readRows(read.png(), read.info(), &layout, rows.data(), loaded.stride()))
        return kBadImage;
    record = std::move(loaded);
    return kOk;
}

namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t count)
{
    auto *out = static_cast<zelicon::Bytes *>(png_get_io_ptr(png));
    const auto *bytes = reinterpret_cast<const std::byte *>(data);
    out->insert(out->end(), bytes, bytes + count);
}

void flushNothing(png_structp) {}

struct PngWritePlan {
    int width = 0, height = 0, bitDepth = 0, colourType = 0;
    png_color palette[256] {};
    int paletteCount = 0;
    png_byte transAlpha[256] {};
    int transCount = 0;
    png_color_16 transColour {};
    bool hasTransColour = false;
};

bool writeAll(png_structp png, png_infop info, const PngWritePlan *plan, png_bytep *rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(plan->width), png_uint_32(plan->height), plan->bitDepth, plan->colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (plan->colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, plan->palette, plan->paletteCount);
    if (plan->transCount > 0)
        png_set_tRNS(png, info, plan->transAlpha, plan->transCount, nullptr);
    if (plan->hasTransColour)
        png_set_tRNS(png, info, nullptr, 0, &plan->transColour);
    png_write_info(png, info);
    if (plan->colourType == PNG_COLOR_TYPE_RGB)
        png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

int planPaletteWrite(const ImageBody &body, PngWritePlan &plan)
{
    const int full = 1 << body.bitCount;
    plan.colourType = PNG_COLOR_TYPE_PALETTE;
    plan.paletteCount = body.paletteCount >= 1 && body.paletteCount <= full ? body.paletteCount : full;
    for (int i = 0; i < plan.paletteCount; ++i) {
        const std::uint32_t c = body.palette[std::size_t(i)];
        plan.palette[i] = png_color {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
    }
    if (body.transparentColour != kNoTransparentColour) {
        for (int i = 0; i < plan.paletteCount; ++i) {
            if ((body.palette[std::size_t(i)] & 0xFFFFFF) == (std::uint32_t(body.transparentColour) & 0xFFFFFF)) {
                std::memset(plan.transAlpha, 255, sizeof plan.transAlpha);
                plan.transAlpha[i] = 0;
                plan.transCount = i + 1;
                break;
            }
        }
    }
    return kOk;
}

} // namespace

int encodePng(const INFOSTR &record, zelicon::Bytes &out)
{
    const int bits = record.bitCount;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 24)
        return kCommandNotSupported;
    ImageBody body = record;
    if (bits == 24 && !(body.redMask == kStandardRedMask && body.greenMask == kStandardGreenMask &&
                        body.blueMask == kStandardBlueMask) && !convertBody(body, 24))
        return kBadImage;
    PngWritePlan plan;
    plan.width = body.width;
    plan.height = body.height;
    plan.bitDepth = bits == 24 ? 8 : bits;
    if (bits == 24) {
        plan.colourType = PNG_COLOR_TYPE_RGB;
        if (body.transparentColour != kNoTransparentColour) {
            const auto c = std::uint32_t(body.transparentColour);
            plan.transColour.red = png_uint_16((c >> 16) & 0xFF);
            plan.transColour.green = png_uint_16((c >> 8) & 0xFF);
            plan.transColour.blue = png_uint_16(c & 0xFF);
            plan.hasTransColour = true;
        }
    } else {
        planPaletteWrite(body, plan);
    }

    WriteHandles handles;
    handles.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onWriteError, onWriteWarning);
    if (!handles.png)
        return kOutOfResources;
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info)
        return kOutOfResources;
    zelicon::Bytes encoded;
    png_set_write_fn(handles.png, &encoded, writeBytes, flushNothing);
    std::vector<png_bytep> rows(std::size_t(body.height));
    for (int y = 0; y < body.height; ++y)
        rows[std::size_t(y)] = body.row(y);
    if (!writeAll(handles.png, handles.info, &plan, rows.data()))
        return kBadImage;
    out = std::move(encoded);
    return kOk;
}

} // namespace qvgraph
