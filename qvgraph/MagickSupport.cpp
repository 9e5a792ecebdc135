/*
 * Carries pictures between the program's own image bodies and GraphicsMagick's in-memory images,
 * in both directions. For loading, decodeBlob turns a file's bytes into images with one named
 * coder, and a read function then copies the first image, row by row, into a body as palette
 * indexes, grey or colour. For saving, makeImage builds an image from a body and encodeBlob turns
 * that into bytes. Both directions rely on the library's one-time set-up, whose limits on size,
 * memory and threads hold for the whole process.
 */
#include "qvgraph/MagickSupport.h"

#include "qvgraph/Pixels.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace qvgraph {

void initialiseMagick()
{
    // Later calls return at once, and a thread that arrives during the set-up waits for it to end,
    // so callers may call this freely before using the library.
    static std::once_flag once;
    std::call_once(once, [] {
        // No signal handlers: the programs decide themselves what a signal does.
        MagickException exception;
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, exception.get());
        // The limits follow the initialisation because that step puts the library's own defaults
        // in place.
        SetMagickResourceLimit(WidthResource, kMaxSide);
        SetMagickResourceLimit(HeightResource, kMaxSide);
        SetMagickResourceLimit(PixelsResource, kMaxPixels);
        SetMagickResourceLimit(MemoryResource, kMagickMemoryBytes);
        SetMagickResourceLimit(MapResource, kMagickMemoryBytes);
        SetMagickResourceLimit(ThreadsResource, 1);
        SetMagickResourceLimit(DiskResource, 0);  // no pixel cache on disk
    });
}

UniqueImageInfo infoFor(const char *coder)
{
    // A null source gives a fresh ImageInfo with default settings; the caller owns it.
    UniqueImageInfo info(CloneImageInfo(nullptr));
    if (info) {
        std::snprintf(info->magick, sizeof info->magick, "%s", coder);
        // The prefix names the coder a second time, for example "SGI:image", so the format follows
        // the caller's choice.
        std::snprintf(info->filename, sizeof info->filename, "%s:image", coder);
    }
    return info;
}

namespace {

// Counts attempts, failed ones included; atomic because decodes may run on several threads.
std::atomic<std::uint64_t> blobsDecoded {0};

// GraphicsMagick wants its set-up done on the process's first thread before other threads use it: this
// runs when the library is loaded with the program.
[[maybe_unused]] const bool setUpAtLoad = (initialiseMagick(), true);

// The smallest depth from 1 to 8 that can index this many colours: 2 gives 1, 5 gives 3, 200 gives
// 8.
int bitsForColours(unsigned colours)
{
    int bits = 1;
    while (bits < 8 && (1u << bits) < colours)
        ++bits;
    return bits;
}

} // namespace

int decodeBlob(zelicon::ByteView file, const char *coder, std::size_t maxImages, UniqueImage &images,
               const BlobOptions &options)
{
    initialiseMagick();
    ++blobsDecoded;
    UniqueImageInfo info = infoFor(coder);
    if (!info)
        return kOutOfResources;
    // The first image to read, counted from zero, and then how many to read.
    info->subimage = options.firstImage;
    info->subrange = static_cast<unsigned long>(maxImages);
    // The text is copied, so the info owns its density and frees it with itself.
    if (options.density)
        CloneString(&info->density, options.density);
    MagickException exception;
    images.reset(BlobToImage(info.get(), file.data(), file.size(), exception.get()));
    if (!images)
        return exception.failed() ? exception.code() : kBadImage;
    // An image can arrive together with an error, as from a truncated file. That counts as failure
    // although images still holds it, so callers must go by the result.
    if (exception.failed())
        return exception.code();
    return kOk;
}

// Needs a colour map with at least one entry, which readAnyImage checks first; with none, the
// index clamp below would give -1.
int readPaletteImage(const ::Image *image, ImageBody &body)
{
    const unsigned colours = std::min(image->colors, 256u);
    body.rowOrder = kTopRowFirst;
    if (!body.allocate(int(image->columns), int(image->rows), bitsForColours(colours)))
        return kOutOfResources;
    body.paletteCount = int(colours);
    int transparent = -1;
    for (unsigned i = 0; i < colours; ++i) {
        body.palette[i] = colourOf(image->colormap[i]);
        // Only the first fully transparent entry is remembered; partly transparent ones load as
        // opaque colours.
        if (image->matte && image->colormap[i].opacity == TransparentOpacity && transparent < 0)
            transparent = int(i);
    }
    MagickException exception;
    for (int y = 0; y < body.height; ++y) {
        if (!AcquireImagePixels(image, 0, y, image->columns, 1, exception.get()))
            return kBadImage;
        // The indexes belong to the row acquired last, so this must follow AcquireImagePixels.
        const IndexPacket *indexes = AccessImmutableIndexes(image);
        if (!indexes)
            return kBadImage;
        // Damaged files may hold indexes past the palette: with 5 colours, index 7 becomes 4.
        for (int x = 0; x < body.width; ++x)
            setIndex(body, x, y, std::min<int>(indexes[x], int(colours) - 1));
    }
    if (transparent >= 0)
        markTransparentEntry(body, transparent);
    return kOk;
}

int readColourImage(const ::Image *image, ImageBody &body)
{
    const bool alpha = image->matte != 0;
    body.rowOrder = kTopRowFirst;
    if (!body.allocate(int(image->columns), int(image->rows), alpha ? 32 : 24))
        return kOutOfResources;
    body.setStandardMasks(alpha);
    MagickException exception;
    // Each row is written directly in the body's layout (blue, green, red, then alpha at 32 bits): a
    // large photograph has millions of pixels, too many for a call per pixel.
    const int pixelBytes = alpha ? 4 : 3;
    for (int y = 0; y < body.height; ++y) {
        const PixelPacket *pixels = AcquireImagePixels(image, 0, y, image->columns, 1, exception.get());
        if (!pixels)
            return kBadImage;
        std::uint8_t *out = body.row(y);
        for (int x = 0; x < body.width; ++x, out += pixelBytes) {
            out[0] = channelOf(pixels[x].blue);
            out[1] = channelOf(pixels[x].green);
            out[2] = channelOf(pixels[x].red);
            // Opacity runs opposite to alpha: 0 is opaque and becomes 255.
            if (alpha)
                out[3] = std::uint8_t(255u - channelOf(pixels[x].opacity));
        }
    }
    return kOk;
}

// Takes the red channel alone as the grey level, so the image must already be grey; bits may be 8
// at most.
int readGreyImage(const ::Image *image, int bits, ImageBody &body)
{
    body.rowOrder = kTopRowFirst;
    if (!body.allocate(int(image->columns), int(image->rows), bits))
        return kOutOfResources;
    setGreyPalette(body, bits);
    const unsigned top = (1u << bits) - 1;
    MagickException exception;
    for (int y = 0; y < body.height; ++y) {
        const PixelPacket *pixels = AcquireImagePixels(image, 0, y, image->columns, 1, exception.get());
        if (!pixels)
            return kBadImage;
        // Scales 0..255 to 0..top, rounding to nearest: at 4 bits, red 128 gives (128 * 15 + 127)
        // / 255 = 8.
        for (int x = 0; x < body.width; ++x)
            setIndex(body, x, y, int((channelOf(pixels[x].red) * top + 127) / 255));
    }
    return kOk;
}

int readAnyImage(const ::Image *image, ImageBody &body)
{
    // Palette images stay indexed only if their map is present and fits 8 bits; the rest load as
    // direct colour.
    if (image->storage_class == PseudoClass && image->colors >= 1 && image->colors <= 256 && image->colormap)
        return readPaletteImage(image, body);
    return readColourImage(image, body);
}

std::uint64_t magickBlobsDecoded() { return blobsDecoded.load(); }

// Returns an image the caller owns, or null if any step fails. Alpha in the body is not carried
// over.
UniqueImage makeImage(const ImageBody &body, const ::ImageInfo *info)
{
    UniqueImage image(AllocateImage(info));
    if (!image)
        return nullptr;
    image->columns = static_cast<unsigned long>(body.width);
    image->rows = static_cast<unsigned long>(body.height);
    const bool indexed = body.bitCount <= 8;
    // Keeps the count within what the depth can index: a 1-bit body with a count of 0 gets 1
    // colour, a 4-bit one with 300 gets 16.
    const unsigned colours = indexed ? unsigned(std::clamp(body.paletteCount, 1, 1 << body.bitCount)) : 0;
    if (indexed && !AllocateImageColormap(image.get(), colours))
        return nullptr;
    for (unsigned i = 0; i < colours; ++i) {
        const std::uint32_t c = body.palette[i];
        image->colormap[i].red = ScaleCharToQuantum((c >> 16) & 0xFF);
        image->colormap[i].green = ScaleCharToQuantum((c >> 8) & 0xFF);
        image->colormap[i].blue = ScaleCharToQuantum(c & 0xFF);
        image->colormap[i].opacity = OpaqueOpacity;
    }
    const ColourReader colourReader(body);
    for (int y = 0; y < body.height; ++y) {
        PixelPacket *pixels = SetImagePixels(image.get(), 0, y, image->columns, 1);
        if (!pixels)
            return nullptr;
        // Valid only after SetImagePixels has selected the row; SyncImagePixels then stores both
        // pixels and indexes.
        IndexPacket *indexes = indexed ? AccessMutableIndexes(image.get()) : nullptr;
        for (int x = 0; x < body.width; ++x) {
            const Argb c = colourReader.at(x, y);
            if (indexes)
                indexes[x] = IndexPacket(std::min<unsigned>(unsigned(indexAt(body, x, y)), colours - 1));
            pixels[x].red = ScaleCharToQuantum((c >> 16) & 0xFF);
            pixels[x].green = ScaleCharToQuantum((c >> 8) & 0xFF);
            pixels[x].blue = ScaleCharToQuantum(c & 0xFF);
            pixels[x].opacity = OpaqueOpacity;
        }
        if (!SyncImagePixels(image.get()))
            return nullptr;
    }
    return image;
}

// On failure out may already hold bytes, because the exception is examined again after the copy.
int encodeBlob(::ImageInfo *info, ::Image *image, zelicon::Bytes &out)
{
    MagickException exception;
    std::size_t length = 0;
    void *blob = ImageToBlob(info, image, &length, exception.get());
    if (!blob)
        return exception.failed() ? exception.code() : kBadImage;
    const auto *bytes = static_cast<const std::byte *>(blob);
    out.assign(bytes, bytes + length);
    // The blob comes from the library's allocator, so it must go back through MagickFree once
    // copied.
    MagickFree(blob);
    return exception.failed() ? exception.code() : kOk;
}

} // namespace qvgraph
