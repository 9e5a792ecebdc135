// GIF, JPEG and TIFF through GraphicsMagick.
//
// GraphicsMagick guesses formats from content and was seen to run PostScript through Ghostscript even with
// a coder named, so every decoder here checks the signature and the declared size itself first, and only
// then hands the bytes over, as one blob with the coder named. The library is set up once per process with
// width, height and pixel limits and a single worker thread.
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"

#include <magick/api.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

// Turns GIF, JPEG and TIFF bytes into records and writes JPEG and TIFF, with GraphicsMagick doing
// the coding. A decoder first walks the header itself to check the signature and size, then calls
// decodeBlob, and one of the readers copies the library's pixels into an ImageBody. The encoders
// go the other way: infoFor, makeImage, then encodeBlob. This setup must run before other library
// calls, so decodeBlob and both encoders start with it. Records are filled locally and moved to
// the caller last, so a failed decode leaves the caller's record alone.
void initialiseMagick()
{
    static std::once_flag once;
    // Threads that arrive during the first setup wait here until it is done, so none goes on with
    // the limits half set.
    std::call_once(once, [] {
        InitializeMagick(nullptr);
        // These are the limits checkImageSize uses. They still hold when the library finds another
        // size in the data than the header walk did.
        SetMagickResourceLimit(WidthResource, kMaxSide);
        SetMagickResourceLimit(HeightResource, kMaxSide);
        SetMagickResourceLimit(PixelsResource, kMaxPixels);
        SetMagickResourceLimit(ThreadsResource, 1);
        SetMagickResourceLimit(DiskResource, 0);  // no pixel cache on disk
    });
}

struct ImageInfoDeleter { void operator()(::ImageInfo *p) const { DestroyImageInfo(p); } };
// Frees the whole chain linked through next, which matters for a GIF with several frames.
struct ImageListDeleter { void operator()(::Image *p) const { DestroyImageList(p); } };
using UniqueImageInfo = std::unique_ptr<::ImageInfo, ImageInfoDeleter>;
using UniqueImage = std::unique_ptr<::Image, ImageListDeleter>;

// Pairs GetExceptionInfo with DestroyExceptionInfo on every return path. Copying is deleted
// because two copies would release the same contents twice.
class Exception {
public:
    Exception() { GetExceptionInfo(&m_info); }
    ~Exception() { DestroyExceptionInfo(&m_info); }
    Exception(const Exception &) = delete;
    Exception &operator=(const Exception &) = delete;
    ExceptionInfo *get() { return &m_info; }
    // Warnings rank below ErrorException, so an image that decoded with a warning is accepted.
    bool failed() const { return m_info.severity >= ErrorException; }
    int code() const
    {
        // A severity is a class in whole hundreds plus a cause below 100, so the remainder finds a
        // resource limit among errors and fatal errors alike.
        return m_info.severity % 100 == ResourceLimitBase ? kOutOfResources : kBadImage;
    }

private:
    ExceptionInfo m_info;
};

UniqueImageInfo infoFor(const char *coder)
{
    // A null source gives an info with default settings. The result can be empty, and the callers
    // turn that into kOutOfResources.
    UniqueImageInfo info(CloneImageInfo(nullptr));
    if (info) {
        // The coder is named twice, in magick and as a filename prefix such as "GIF:image", so
        // that the library has it in both places it looks for a format.
        std::snprintf(info->magick, sizeof info->magick, "%s", coder);
        std::snprintf(info->filename, sizeof info->filename, "%s:image", coder);
    }
    return info;
}

// Atomic because decoders can run on several threads at once. It counts attempts, as it goes up
// before the outcome is known.
std::atomic<std::uint64_t> blobsDecoded {0};

// Decodes a blob with the named coder; `firstOnly` stops after the first image.
int decodeBlob(ByteView file, const char *coder, bool firstOnly, UniqueImage &images)
{
    initialiseMagick();
    ++blobsDecoded;
    UniqueImageInfo info = infoFor(coder);
    if (!info)
        return kOutOfResources;
    if (firstOnly) {
        // Start at image 0 and take one image, so later images of the file are not asked for.
        info->subimage = 0;
        info->subrange = 1;
    }
    Exception exception;
    images.reset(BlobToImage(info.get(), file.data(), file.size(), exception.get()));
    // No image and no recorded error still has to be a failure, hence the kBadImage.
    if (!images)
        return exception.failed() ? exception.code() : kBadImage;
    // An image can come back together with an error when only part of it was decoded; it is
    // refused, though `images` still owns it and frees it.
    if (exception.failed())
        return exception.code();
    return kOk;
}

unsigned char channel(Quantum q) { return ScaleQuantumToChar(q); }
// Packs a pixel as 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456. The top byte
// stays 0 for the caller to put alpha in.
std::uint32_t colourOf(const PixelPacket &p) { return std::uint32_t(channel(p.red)) << 16 | std::uint32_t(channel(p.green)) << 8 | channel(p.blue); }

// Finds the smallest depth that can index the colours: 5 colours need 3 bits, as 2 and 4 are too
// few and 8 is enough. The result stays within 1 to 8, even for 0 colours.
int bitsForColours(unsigned colours)
{
    int bits = 1;
    while (bits < 8 && (1u << bits) < colours)
        ++bits;
    return bits;
}

// Gives the transparent palette entry a colour no other entry has, so that the colour alone marks
// transparency and means the same after a save.
void markTransparentEntry(ImageBody &body, int index)
{
    std::uint32_t colour = body.palette[std::size_t(index)] & 0xFFFFFF;
    // Skips the entry itself and compares only the low 24 bits, so a set top byte does not hide a
    // duplicate.
    auto usedElsewhere = [&](std::uint32_t c) {
        for (int i = 0; i < body.paletteCount; ++i)
            if (i != index && (body.palette[std::size_t(i)] & 0xFFFFFF) == c)
                return true;
        return false;
    };
    // A colour that is already unique is kept. Otherwise candidates run down from 0xFF00FF: if
    // that one is taken too, the next is 0xFF00FE. At most 255 other entries exist, so a free
    // colour turns up long before 0.
    for (std::uint32_t candidate = 0xFF00FF; usedElsewhere(colour) && candidate > 0; --candidate)
        colour = candidate;
    // Palette and transparentColour must hold the same value, because placeOnScreen finds the
    // entry by comparing the two.
    body.palette[std::size_t(index)] = colour;
    body.transparentColour = std::int32_t(colour);
}

// A colour-mapped image as a palette body of as many bits as its colour map needs; the entry marked fully
// transparent (if any) becomes the transparent colour.
int readPaletteImage(const ::Image *image, ImageBody &body)
{
    // The cap at 256 keeps the colours within what an 8-bit index can reach.
    const unsigned colours = std::min(image->colors, 256u);
    body.rowOrder = kTopRowFirst;
    if (!body.allocate(int(image->columns), int(image->rows), bitsForColours(colours)))
        return kOutOfResources;
    body.paletteCount = int(colours);
    int transparent = -1;
    for (unsigned i = 0; i < colours; ++i) {
        body.palette[i] = colourOf(image->colormap[i]);
        // Only the first fully transparent entry is remembered, as the body has room for a single
        // transparent colour.
        if (image->matte && image->colormap[i].opacity == TransparentOpacity && transparent < 0)
            transparent = int(i);
    }
    Exception exception;
    for (int y = 0; y < body.height; ++y) {
        if (!AcquireImagePixels(image, 0, y, image->columns, 1, exception.get()))
            return kBadImage;
        // The indexes belong to the row acquired last, so this call has to follow
        // AcquireImagePixels.
        const IndexPacket *indexes = AccessImmutableIndexes(image);
        if (!indexes)
            return kBadImage;
        // Indexes beyond the colour map are pulled back to its last entry, so no pixel points
        // outside the palette.
        for (int x = 0; x < body.width; ++x)
            setIndex(body, x, y, std::min<int>(indexes[x], int(colours) - 1));
    }
    // Done after the palette is complete, since the search for an unused colour has to see all the
    // entries.
    if (transparent >= 0)
        markTransparentEntry(body, transparent);
    return kOk;
}

// Any image as 24 bits, or 32 bits with alpha when it has an alpha channel.
int readColourImage(const ::Image *image, ImageBody &body)
{
    // The matte flag alone decides the depth, so a caller that wants 24 bits clears it first, as
    // decodeJpeg does.
    const bool alpha = image->matte != 0;
    body.rowOrder = kTopRowFirst;
    if (!body.allocate(int(image->columns), int(image->rows), alpha ? 32 : 24))
        return kOutOfResources;
    body.setStandardMasks(alpha);
    Exception exception;
    for (int y = 0; y < body.height; ++y) {
        const PixelPacket *pixels = AcquireImagePixels(image, 0, y, image->columns, 1, exception.get());
        if (!pixels)
            return kBadImage;
        for (int x = 0; x < body.width; ++x) {
            // The library stores opacity the other way round from alpha: opacity 0 is fully opaque
            // and becomes alpha 255.
            const std::uint32_t a = alpha ? 255u - channel(pixels[x].opacity) : 255u;
            setColour(body, x, y, a << 24 | colourOf(pixels[x]));
        }
    }
    return kOk;
}

// Keeps the palette when the image has a usable one. An image without a colour map, or with more
// than 256 colours, is read as direct colour instead.
int readAnyImage(const ::Image *image, ImageBody &body)
{
    if (image->storage_class == PseudoClass && image->colors >= 1 && image->colors <= 256 && image->colormap)
        return readPaletteImage(image, body);
    return readColourImage(image, body);
}

// --- GIF ----------------------------------------------------------------------------------------------

struct GifScreen {
    int width = 0, height = 0;
    // A palette index, not a colour; it may lie beyond the palette, which placeOnScreen checks.
    int background = 0;
};

int readGifScreen(ByteView file, GifScreen &screen)
{
    // The length is tested first so that the comparison does not read past a short file. A wrong
    // signature means another format, while later failures mean a damaged GIF.
    if (file.size() < 6 || (std::memcmp(file.data(), "GIF87a", 6) != 0 && std::memcmp(file.data(), "GIF89a", 6) != 0))
        return kNotThisFormat;
    ByteReader in(file);
    std::uint16_t width = 0, height = 0;
    std::uint8_t flags = 0, background = 0;
    // The flags byte is read only because it stands before the background index.
    if (!in.skip(6) || !in.u16le(width) || !in.u16le(height) || !in.u8(flags) || !in.u8(background))
        return kBadImage;
    screen = {width, height, background};
    return checkImageSize(width, height);
}

// The first frame on the whole screen: where it does not cover the screen, the transparent colour shows
// when there is one, else the background colour.
void placeOnScreen(ImageBody &frame, int left, int top, const GifScreen &screen)
{
    // A frame that covers the screen exactly keeps its own depth; only a composed one becomes 8
    // bits.
    if (left == 0 && top == 0 && frame.width == screen.width && frame.height == screen.height)
        return;
    // Copied for the palette and the transparent colour, which the canvas shares with the frame;
    // the pixels are all set again below.
    ImageBody canvas = frame;
    if (!canvas.allocate(screen.width, screen.height, 8))
        return;
    int fill = screen.background < frame.paletteCount ? screen.background : 0;
    // Overrides the background when there is a transparent entry. markTransparentEntry has made
    // its colour unique, so no other entry can match.
    for (int i = 0; i < frame.paletteCount; ++i)
        if (frame.transparentColour != kNoTransparentColour && frame.palette[std::size_t(i)] == std::uint32_t(frame.transparentColour))
            fill = i;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            // Shifts screen coordinates into the frame: with left 10, screen column 12 reads frame
            // column 2, and column 9 gives -1 and gets the fill. Parts of the frame outside the
            // screen are dropped.
            const int fx = x - left, fy = y - top;
            const bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
            setIndex(canvas, x, y, inside ? indexAt(frame, fx, fy) : fill);
        }
    frame = std::move(canvas);
}

} // namespace

std::uint64_t magickBlobsDecoded() { return blobsDecoded.load(); }

int decodeGif(ByteView file, INFOSTR &record)
{
    GifScreen screen;
    if (const int result = readGifScreen(file, screen); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "GIF", false, images); result != kOk)
        return result;
    INFOSTR loaded;
    // Each frame may be within the limits while hundreds of them together are not, so the frames
    // share one budget.
    PixelBudget budget;
    int number = 0;
    for (const ::Image *frame = images.get(); frame; frame = frame->next, ++number) {
        if (const int result = budget.take(std::int64_t(frame->columns), std::int64_t(frame->rows)); result != kOk)
            return result;
        ImageBody body;
        if (const int result = readAnyImage(frame, body); result != kOk)
            return result;
        // The library counts delays in hundredths of a second, so 5 becomes 50 ms. The cap of
        // 134217727 keeps the product, at most 1342177270, within 32 bits.
        const std::int32_t delayMs = std::int32_t(std::min<unsigned long>(frame->delay, 0x7FFFFFF) * 10);
        if (number == 0) {
            // placeOnScreen works on palette indexes, so frames read as direct colour do not go
            // through it.
            if (body.bitCount <= 8)
                placeOnScreen(body, int(frame->page.x), int(frame->page.y), screen);
            // Moves only the ImageBody part, leaving the record's other fields, such as playOrder,
            // in place.
            static_cast<ImageBody &>(loaded) = std::move(body);
            loaded.frameDelay = delayMs;
        } else {
            SUBIMGBLOCK block = isirw_alloc_SUBIMGBLOCK();
            static_cast<ImageBody &>(block) = std::move(body);
            // Later frames are not composed onto the screen: they keep their own size, with the
            // offset and disposal a viewer needs to draw them.
            block.left = std::int32_t(frame->page.x);
            block.top = std::int32_t(frame->page.y);
            block.disposal = std::int32_t(frame->dispose);
            block.delayMs = delayMs;
            loaded.subImages.push_back(std::move(block));
        }
        loaded.playOrder.push_back(number);
    }
    record = std::move(loaded);
    return kOk;
}

// --- JPEG ---------------------------------------------------------------------------------------------

namespace {

struct JpegFrame {
    // `components` chooses between grey and colour in decodeJpeg.
    int width = 0, height = 0, components = 0;
};

// Walks the markers up to the first frame header.
int readJpegFrame(ByteView file, JpegFrame &frame)
{
    ByteReader in(file);
    std::uint8_t a = 0, b = 0, c = 0;
    if (!in.u8(a) || !in.u8(b) || !in.u8(c) || a != 0xFF || b != 0xD8 || c != 0xFF)
        return kNotThisFormat;
    // Back to the third byte, the 0xFF just checked, because the loop expects to read the start of
    // a marker itself.
    in.seek(2);
    for (;;) {
        std::uint8_t marker = 0;
        if (!in.u8(a) || a != 0xFF)
            return kBadImage;
        // Any number of 0xFF fill bytes may stand before the marker code.
        do {
            if (!in.u8(marker))
                return kBadImage;
        } while (marker == 0xFF);
        // These markers have no length field, so reading one would swallow the start of the next
        // marker.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        std::uint16_t length = 0;
        // The length counts its own two bytes. Refusing less than 2 also keeps the subtraction in
        // the skip below from wrapping round.
        if (marker == 0xD9 || marker == 0xDA || !in.u16be(length) || length < 2)
            return kBadImage;  // the image data or the end before any frame header
        // C4, C8 and CC lie in the range of frame headers but are not frame headers; C4, for one,
        // holds Huffman tables.
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            std::uint8_t precision = 0, components = 0;
            std::uint16_t height = 0, width = 0;
            // Height comes before width in the file.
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
    if (const int result = decodeBlob(file, "JPEG", true, images); result != kOk)
        return result;
    ::Image *image = images.get();
    // The readers below take red, green and blue from the pixels, which in a CMYK image hold ink
    // amounts.
    if (image->colorspace == CMYKColorspace)
        TransformColorspace(image, RGBColorspace);
    INFOSTR loaded;
    // In a grey image the three channels are equal, so red alone is the level, and with a grey
    // palette the level is also the index.
    if (frame.components == 1) {
        loaded.rowOrder = kTopRowFirst;
        if (!loaded.allocate(int(image->columns), int(image->rows), 8))
            return kOutOfResources;
        setGreyPalette(loaded, 8);
        Exception exception;
        for (int y = 0; y < loaded.height; ++y) {
            const PixelPacket *pixels = AcquireImagePixels(image, 0, y, image->columns, 1, exception.get());
            if (!pixels)
                return kBadImage;
            for (int x = 0; x < loaded.width; ++x)
                loaded.row(y)[x] = channel(pixels[x].red);
        }
    } else {
        // Makes readColourImage choose 24 bits.
        image->matte = 0;
        if (const int result = readColourImage(image, loaded); result != kOk)
            return result;
    }
    record = std::move(loaded);
    return kOk;
}

// --- TIFF ---------------------------------------------------------------------------------------------

namespace {

struct TiffIfd {
    std::uint32_t width = 0, height = 0;
    // The defaults stand when the directory has no such tag. Width and height start at 0, so a
    // directory without them fails the size check at the end.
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
    // Both readers follow the byte order found in the first bytes, so the rest of the walk need
    // not know it.
    auto u16 = [&](std::uint16_t &v) { return little ? in.u16le(v) : in.u16be(v); };
    auto u32 = [&](std::uint32_t &v) { return little ? in.u32le(v) : in.u32be(v); };
    std::uint32_t offset = 0;
    std::uint16_t count = 0;
    if (!in.seek(4) || !u32(offset) || !in.seek(offset) || !u16(count))
        return kBadImage;
    // An entry is twelve bytes: tag, type, count and a four-byte value field. Both branches below
    // must use up the whole field, or the next entry would be read out of step.
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t tag = 0, type = 0;
        std::uint32_t values = 0, value = 0;
        if (!u16(tag) || !u16(type) || !u32(values))
            return kBadImage;
        // Up to two shorts sit in the value field itself, first one first. In a big-endian file
        // 640 is stored as 02 80 00 00, which read as one 32-bit number would be 41943040.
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
        // With three samples or more the field holds an offset to the depths, not a depth.
        case 258: ifd.bitsPerSample = values <= 2 ? value : 8; break;  // several samples: 8 bits each in practice
        case 262: ifd.photometric = value; break;
        case 277: ifd.samplesPerPixel = value; break;
        default: break;
        }
    }
    return checkImageSize(ifd.width, ifd.height);
}

// A one-sample grey image of up to 8 bits, indexed by its grey level.
int readGreyImage(const ::Image *image, const TiffIfd &ifd, ImageBody &body)
{
    // Must be 1 to 8, which decodeTiff makes sure of through oneSample.
    const int bits = int(ifd.bitsPerSample);
    body.rowOrder = kTopRowFirst;
    if (!body.allocate(int(image->columns), int(image->rows), bits))
        return kOutOfResources;
    setGreyPalette(body, bits);
    const unsigned top = (1u << bits) - 1;
    Exception exception;
    for (int y = 0; y < body.height; ++y) {
        const PixelPacket *pixels = AcquireImagePixels(image, 0, y, image->columns, 1, exception.get());
        if (!pixels)
            return kBadImage;
        // Scales 0..255 to 0..top with rounding: at 4 bits, level 128 gives (128 * 15 + 127) / 255
        // = 8. The index comes from the decoded brightness, so files with photometric 0 and 1 end
        // up with the same palette.
        for (int x = 0; x < body.width; ++x)
            setIndex(body, x, y, int((channel(pixels[x].red) * top + 127) / 255));
    }
    return kOk;
}

} // namespace

int decodeTiff(ByteView file, INFOSTR &record)
{
    TiffIfd ifd;
    if (const int result = readTiffIfd(file, ifd); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "TIFF", true, images); result != kOk)
        return result;
    ::Image *image = images.get();
    // Grey is left alone because its pixels already have equal red, green and blue.
    if (image->colorspace != RGBColorspace && image->colorspace != GRAYColorspace)
        TransformColorspace(image, RGBColorspace);
    INFOSTR loaded;
    const bool oneSample = ifd.samplesPerPixel == 1 && ifd.bitsPerSample >= 1 && ifd.bitsPerSample <= 8;
    int result = kOk;
    // Photometric 3 means a palette, but it is read as one only if the library kept the colour
    // map; otherwise the image falls through to the colour reader. Photometric 0 and 1 are the two
    // grey kinds.
    if (oneSample && ifd.photometric == 3 && image->storage_class == PseudoClass)
        result = readPaletteImage(image, loaded);
    else if (oneSample && ifd.photometric <= 1)
        result = readGreyImage(image, ifd, loaded);
    else
        result = readColourImage(image, loaded);
    if (result != kOk)
        return result;
    record = std::move(loaded);
    return kOk;
}

// --- Writing ------------------------------------------------------------------------------------------

namespace {

// A GraphicsMagick image of the record's pixels: colour-mapped with the record's palette for up to 8 bits,
// else direct colour.
UniqueImage makeImage(const ImageBody &body, const ::ImageInfo *info)
{
    UniqueImage image(AllocateImage(info));
    if (!image)
        return nullptr;
    image->columns = static_cast<unsigned long>(body.width);
    image->rows = static_cast<unsigned long>(body.height);
    const bool indexed = body.bitCount <= 8;
    // At least one colour, and no more than the depth can index: a 4-bit body with a count of 0
    // gives 1, and one with 20 gives 16.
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
        // Each row goes through three steps in order: get it for writing, fill it, then sync it.
        // The indexes belong to this row and can only be fetched after it.
        PixelPacket *pixels = SetImagePixels(image.get(), 0, y, image->columns, 1);
        if (!pixels)
            return nullptr;
        IndexPacket *indexes = indexed ? AccessMutableIndexes(image.get()) : nullptr;
        for (int x = 0; x < body.width; ++x) {
            const Argb c = colourReader.at(x, y);
            // Indexed images get both the index and the direct colour, so the two agree whichever
            // of them the writer uses.
            if (indexes)
                indexes[x] = IndexPacket(std::min<unsigned>(unsigned(indexAt(body, x, y)), colours - 1));
            pixels[x].red = ScaleCharToQuantum((c >> 16) & 0xFF);
            pixels[x].green = ScaleCharToQuantum((c >> 8) & 0xFF);
            pixels[x].blue = ScaleCharToQuantum(c & 0xFF);
            pixels[x].opacity = OpaqueOpacity;
        }
        // Without the sync the row's changes need not reach the image.
        if (!SyncImagePixels(image.get()))
            return nullptr;
    }
    return image;
}

int encodeBlob(::ImageInfo *info, ::Image *image, zelicon::Bytes &out)
{
    Exception exception;
    std::size_t length = 0;
    void *blob = ImageToBlob(info, image, &length, exception.get());
    if (!blob)
        return exception.failed() ? exception.code() : kBadImage;
    const auto *bytes = static_cast<const std::byte *>(blob);
    // Copied out because the blob is the library's memory and has to go back through MagickFree.
    out.assign(bytes, bytes + length);
    MagickFree(blob);
    // An error reported along with a blob is still a failure. `out` is already filled by then, so
    // callers must go by the result.
    return exception.failed() ? exception.code() : kOk;
}

} // namespace

int encodeJpeg(const INFOSTR &record, int quality, zelicon::Bytes &out)
{
    if (record.bitCount != 8 && record.bitCount != 24)
        return kCommandNotSupported;
    initialiseMagick();
    UniqueImageInfo info = infoFor("JPEG");
    if (!info)
        return kOutOfResources;
    // Quality outside 1 to 100 becomes 75, so 0 gives 75 and not the lowest quality.
    info->quality = quality >= 1 && quality <= 100 ? unsigned(quality) : 75;
    // A palette image is written in colour unless every entry of its palette is grey.
    const bool grey = record.bitCount == 8 && isGreyPalette(record);
    info->type = grey ? GrayscaleType : TrueColorType;
    UniqueImage image = makeImage(record, info.get());
    if (!image)
        return kOutOfResources;
    if (grey)
        image->colorspace = GRAYColorspace;
    // The library picks the writer by the image's own magick field.
    std::snprintf(image->magick, sizeof image->magick, "JPEG");
    return encodeBlob(info.get(), image.get(), out);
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
    // JPEG compression exists for 8 and 24 bits only; 1- and 4-bit images are written uncompressed.
    const bool jpeg = jpegCompression && bits >= 8;
    info->compression = jpeg ? JPEGCompression : NoCompression;
    char depth[4];
    // The setting is per sample, so 24 bits are written as 8 for each of the three samples, and
    // smaller depths as they are.
    std::snprintf(depth, sizeof depth, "%d", bits == 24 ? 8 : bits);
    if (!AddDefinition(info.get(), "tiff", "bits-per-sample", depth, nullptr))
        return kOutOfResources;
    const bool grey = bits == 8 && isGreyPalette(record);
    // Up to 8 bits the palette is kept, except for a grey image with JPEG compression, which is
    // written as plain grey.
    info->type = bits == 24 ? TrueColorType : (grey && jpeg ? GrayscaleType : PaletteType);
    UniqueImage image = makeImage(record, info.get());
    if (!image)
        return kOutOfResources;
    // makeImage does not set the compression, so it is copied to the image here to agree with the
    // info.
    image->compression = info->compression;
    std::snprintf(image->magick, sizeof image->magick, "TIFF");
    return encodeBlob(info.get(), image.get(), out);
}

} // namespace qvgraph
