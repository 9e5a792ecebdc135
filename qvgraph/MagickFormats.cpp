// The formats GraphicsMagick reads exactly: each file's header is checked here (signature and declared
// size) before the named coder sees the bytes. Palette images keep their palette, the others come as 24
// or 32 bits. RAS, SGI and XBM are also written by GraphicsMagick; XPM is in Xpm.cpp, RLA in Rla.cpp.
#include "qvgraph/MagickSupport.h"
#include "qvgraph/MetafileChild.h"
#include "qvgraph/Pixels.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

// SGI files ("BW", "RGB", "RGBA", "SGI"): magic 474, verbatim or run-length, 1 or 2 bytes per channel.
int checkSgi(ByteView file)
{
    ByteReader in(file);
    std::uint16_t magic = 0, dimension = 0, xsize = 0, ysize = 0, zsize = 0;
    std::uint8_t storage = 0, bytesPerChannel = 0;
    if (!in.u16be(magic) || magic != 474 || !in.u8(storage) || !in.u8(bytesPerChannel) || !in.u16be(dimension) ||
        !in.u16be(xsize) || !in.u16be(ysize) || !in.u16be(zsize))
        return kNotThisFormat;
    if (storage > 1 || bytesPerChannel < 1 || bytesPerChannel > 2 || dimension < 1 || dimension > 3 || zsize < 1 ||
        zsize > 4)
        return kBadImage;
    return checkImageSize(xsize, dimension == 1 ? 1 : ysize);
}

// PICT: a picture frame and a version opcode, after the 512-byte application header or without it.
int checkPict(ByteView file)
{
    for (const std::size_t start : {std::size_t(512), std::size_t(0)}) {
        ByteReader in(file);
        std::uint16_t size = 0, version = 0, version2 = 0;
        std::uint16_t t = 0, l = 0, b = 0, r = 0;
        if (!in.seek(start) || !in.u16be(size) || !in.u16be(t) || !in.u16be(l) || !in.u16be(b) || !in.u16be(r) ||
            !in.u16be(version))
            continue;
        const std::int16_t top = std::int16_t(t), left = std::int16_t(l), bottom = std::int16_t(b), right = std::int16_t(r);
        const bool version1 = version == 0x1101;
        const bool versionTwo = version == 0x0011 && in.u16be(version2) && version2 == 0x02FF;
        if (version1 || versionTwo)
            return checkImageSize(std::int64_t(right) - left, std::int64_t(bottom) - top);
    }
    return kNotThisFormat;
}

// Sun raster: magic, size, depth 1, 8, 24 or 32.
int checkSunRaster(ByteView file)
{
    ByteReader in(file);
    std::uint32_t magic = 0, width = 0, height = 0, depth = 0, length = 0, type = 0, mapType = 0;
    if (!in.u32be(magic) || magic != 0x59A66A95)
        return kNotThisFormat;
    if (!in.u32be(width) || !in.u32be(height) || !in.u32be(depth) || !in.u32be(length) || !in.u32be(type) ||
        !in.u32be(mapType))
        return kBadImage;
    if ((depth != 1 && depth != 8 && depth != 24 && depth != 32) || type > 3 || mapType > 2)
        return kBadImage;
    return checkImageSize(width, height);
}

// Text formats: skips white space and C comments.
std::size_t skipSpaceAndComments(std::string_view text, std::size_t at)
{
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        } else if (text.substr(at, 2) == "/*") {
            const std::size_t end = text.find("*/", at + 2);
            if (end == std::string_view::npos)
                return text.size();
            at = end + 2;
        } else {
            break;
        }
    }
    return at;
}

std::string_view textOf(ByteView file, std::size_t limit)
{
    return {reinterpret_cast<const char *>(file.data()), std::min(file.size(), limit)};
}

// The number after "#define <name>_<suffix>" in the first lines of an X bitmap, or -1.
std::int64_t xbmDefine(std::string_view text, std::string_view suffix)
{
    for (std::size_t at = text.find("#define"); at != std::string_view::npos; at = text.find("#define", at + 7)) {
        std::size_t p = at + 7;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        std::size_t nameEnd = p;
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd])))
            ++nameEnd;
        const std::string_view name = text.substr(p, nameEnd - p);
        if (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
            continue;
        p = nameEnd;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        std::int64_t value = 0;
        bool digits = false;
        for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && value < 1'000'000; ++p, digits = true)
            value = value * 10 + (text[p] - '0');
        return digits ? value : -1;
    }
    return -1;
}

// X bitmap: C text that opens with its width and height defines.
int checkXbm(ByteView file)
{
    const std::string_view text = textOf(file, 4096);
    const std::size_t start = skipSpaceAndComments(text, 0);
    if (text.substr(start, 7) != "#define")
        return kNotThisFormat;
    const std::int64_t width = xbmDefine(text, "_width"), height = xbmDefine(text, "_height");
    if (width < 0 || height < 0)
        return kNotThisFormat;
    return checkImageSize(width, height);
}

// PCX: manufacturer 10, a known version and packing, 1 to 4 planes of 1, 2, 4 or 8 bits.
int checkPcx(ByteView file)
{
    ByteReader in(file);
    std::uint8_t manufacturer = 0, version = 0, encoding = 0, bits = 0, planes = 0;
    std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (!in.u8(manufacturer) || manufacturer != 10 || !in.u8(version) || !in.u8(encoding) || !in.u8(bits) ||
        !in.u16le(xmin) || !in.u16le(ymin) || !in.u16le(xmax) || !in.u16le(ymax) || !in.seek(65) || !in.u8(planes))
        return kNotThisFormat;
    if (version > 5 || version == 1 || encoding > 1)
        return kNotThisFormat;
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4 || xmax < xmin || ymax < ymin)
        return kBadImage;
    return checkImageSize(std::int64_t(xmax) - xmin + 1, std::int64_t(ymax) - ymin + 1);
}

// Targa has no signature: its header fields must hold values the format defines.
int checkTga(ByteView file)
{
    ByteReader in(file);
    std::uint8_t idLength = 0, mapType = 0, imageType = 0, mapEntryBits = 0, depth = 0, descriptor = 0;
    std::uint16_t mapFirst = 0, mapLength = 0, x = 0, y = 0, width = 0, height = 0;
    if (!in.u8(idLength) || !in.u8(mapType) || !in.u8(imageType) || !in.u16le(mapFirst) || !in.u16le(mapLength) ||
        !in.u8(mapEntryBits) || !in.u16le(x) || !in.u16le(y) || !in.u16le(width) || !in.u16le(height) ||
        !in.u8(depth) || !in.u8(descriptor))
        return kNotThisFormat;
    const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (mapType > 1 || !knownType || !knownDepth || (descriptor & 0xC0) != 0)
        return kNotThisFormat;
    const bool mapped = imageType == 1 || imageType == 9;
    if (mapped != (mapType == 1) ||
        (mapType == 1 && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32))
        return kNotThisFormat;
    return checkImageSize(width, height);
}

// Utah RLE: magic 0xCC52, eight-bit channels.
int checkUtahRle(ByteView file)
{
    ByteReader in(file);
    std::uint16_t magic = 0, x = 0, y = 0, width = 0, height = 0;
    std::uint8_t flags = 0, channels = 0, pixelBits = 0;
    if (!in.u16le(magic) || magic != 0xCC52)
        return kNotThisFormat;
    if (!in.u16le(x) || !in.u16le(y) || !in.u16le(width) || !in.u16le(height) || !in.u8(flags) ||
        !in.u8(channels) || !in.u8(pixelBits))
        return kBadImage;
    if (pixelBits != 8 || channels == 0 || channels > 4)
        return kBadImage;
    return checkImageSize(width, height);
}

// Portable anymap: "P1" to "P6", then width and height as decimal text (comments allowed).
int checkPnm(ByteView file)
{
    const std::string_view text = textOf(file, 4096);
    if (text.size() < 3 || text[0] != 'P' || text[1] < '1' || text[1] > '6' ||
        !std::isspace(static_cast<unsigned char>(text[2])))
        return kNotThisFormat;
    std::size_t at = 2;
    std::int64_t sides[2] = {0, 0};
    for (std::int64_t &side : sides) {
        for (;;) {
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
                ++at;
            if (at < text.size() && text[at] == '#') {
                while (at < text.size() && text[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        bool digits = false;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, digits = true)
            side = std::min<std::int64_t>(side * 10 + (text[at] - '0'), 1'000'000'000);
        if (!digits)
            return kBadImage;
    }
    return checkImageSize(sides[0], sides[1]);
}

// Photo CD: the image pack signature at 2048; the base image is always 768 x 512.
int checkPcd(ByteView file)
{
    ByteReader in(file);
    ByteView signature;
    if (!in.seek(2048) || !in.bytes(7, signature) || std::memcmp(signature.data(), "PCD_IPI", 7) != 0)
        return kNotThisFormat;
    return kOk;
}

// Windows metafiles, with the placeable header (APM) or without. A placeable header gives the picture's
// frame in units of 1/inch; drawn at 96 dots per inch, that frame is the image size.
int checkWmf(ByteView file)
{
    ByteReader in(file);
    std::uint32_t key = 0;
    if (!in.u32le(key))
        return kNotThisFormat;
    std::int64_t width = -1, height = -1;
    if (key == 0x9AC6CDD7) {
        std::uint16_t handle = 0, unitsPerInch = 0;
        std::int16_t left = 0, top = 0, right = 0, bottom = 0;
        if (!in.u16le(handle) || !in.i16le(left) || !in.i16le(top) || !in.i16le(right) || !in.i16le(bottom) ||
            !in.u16le(unitsPerInch) || !in.seek(22))
            return kBadImage;
        if (unitsPerInch == 0)
            return kBadImage;
        width = (std::abs(std::int64_t(right) - left) * 96 + unitsPerInch - 1) / unitsPerInch;
        height = (std::abs(std::int64_t(bottom) - top) * 96 + unitsPerInch - 1) / unitsPerInch;
    } else {
        in.seek(0);
    }
    std::uint16_t type = 0, headerWords = 0, version = 0;
    if (!in.u16le(type) || !in.u16le(headerWords) || !in.u16le(version))
        return kNotThisFormat;
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300))
        return kNotThisFormat;
    return width < 0 ? kOk : checkImageSize(width, height);
}

// How many channels an SGI file holds: one for one- and two-dimensional files, else its z size.
int sgiChannels(ByteView file)
{
    ByteReader in(file);
    std::uint16_t dimension = 0, zsize = 0;
    if (!in.seek(4) || !in.u16be(dimension) || !in.seek(10) || !in.u16be(zsize))
        return 0;
    return dimension < 3 ? 1 : zsize;
}

} // namespace

int decodeWithMagick(ByteView file, INFOSTR &record, const char *coder, int (*check)(ByteView), const BlobOptions &options)
{
    if (const int result = check(file); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, coder, 1, images, options); result != kOk)
        return result;
    ::Image *image = images.get();
    if (image->colorspace != RGBColorspace && image->colorspace != GRAYColorspace)
        TransformColorspace(image, RGBColorspace);
    INFOSTR loaded;
    if (const int result = readAnyImage(image, loaded); result != kOk)
        return result;
    record = std::move(loaded);
    return kOk;
}

// One-channel files load as grey of either sample size: GraphicsMagick gives 16-bit ones with the grey in
// the red channel alone (netpbm's and PIL's readers see grey).
int decodeSgi(ByteView file, INFOSTR &record)
{
    if (sgiChannels(file) != 1)
        return decodeWithMagick(file, record, "SGI", checkSgi);
    if (const int result = checkSgi(file); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "SGI", 1, images); result != kOk)
        return result;
    INFOSTR loaded;
    if (const int result = readGreyImage(images.get(), 8, loaded); result != kOk)
        return result;
    record = std::move(loaded);
    return kOk;
}
int decodePict(ByteView file, INFOSTR &record) { return decodeWithMagick(file, record, "PICT", checkPict); }
int decodeRas(ByteView file, INFOSTR &record) { return decodeWithMagick(file, record, "SUN", checkSunRaster); }
int decodeXbm(ByteView file, INFOSTR &record) { return decodeWithMagick(file, record, "XBM", checkXbm); }
// One-bit, one-plane files take their two colours from the header's colour table, as netpbm reads them;
// GraphicsMagick always draws them black and white, which lost the colours of our own saves. A table whose
// two entries are equal (often all zero in old files) still means black and white.
int decodePcx(ByteView file, INFOSTR &record)
{
    INFOSTR loaded;
    if (const int result = decodeWithMagick(file, loaded, "PCX", checkPcx); result != kOk)
        return result;
    const auto byteAt = [&](std::size_t at) { return std::uint32_t(file[at]); };
    const bool monochrome = byteAt(3) == 1 && byteAt(65) == 1;
    const std::uint32_t first = byteAt(16) << 16 | byteAt(17) << 8 | byteAt(18);
    const std::uint32_t second = byteAt(19) << 16 | byteAt(20) << 8 | byteAt(21);
    if (monochrome && loaded.bitCount == 1 && first != second) {
        // GraphicsMagick's map holds black and white in either order: keep each pixel's meaning.
        const bool blackFirst = (loaded.palette[0] & 0xFFFFFF) == 0;
        loaded.palette[blackFirst ? 0 : 1] = first;
        loaded.palette[blackFirst ? 1 : 0] = second;
    }
    record = std::move(loaded);
    return kOk;
}
int decodeTga(ByteView file, INFOSTR &record) { return decodeWithMagick(file, record, "TGA", checkTga); }
int decodeUtahRle(ByteView file, INFOSTR &record) { return decodeWithMagick(file, record, "RLE", checkUtahRle); }
// The kind of anymap decides the depth, not the colours a file happens to use: bitmaps load as 1 bit,
// greymaps as 8-bit grey, pixmaps as 24 bits, whether they are text or binary.
int decodePcd(ByteView file, INFOSTR &record)
{
    return decodeWithMagick(file, record, "PCD", checkPcd, BlobOptions {nullptr, 3});
}

int decodeWmf(ByteView file, INFOSTR &record)
{
    if (const int result = checkWmf(file); result != kOk)
        return result;
    return drawInChild(file, MetafileKind::Windows, record);
}

int drawWmf(ByteView file, INFOSTR &record)
{
    return decodeWithMagick(file, record, "WMF", checkWmf, BlobOptions {"96x96", 0});
}

int decodePnm(ByteView file, INFOSTR &record)
{
    if (const int result = checkPnm(file); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "PNM", 1, images); result != kOk)
        return result;
    const ::Image *image = images.get();
    const char kind = char(file[1]);
    INFOSTR loaded;
    int result = kOk;
    if (kind == '1' || kind == '4') {
        result = readAnyImage(image, loaded);
    } else if (kind == '2' || kind == '5') {
        result = readGreyImage(image, 8, loaded);
    } else {
        result = readColourImage(image, loaded);
    }
    if (result != kOk)
        return result;
    record = std::move(loaded);
    return kOk;
}

int encodeWithMagick(const INFOSTR &record, const char *coder, ImageType type, zelicon::Bytes &out)
{
    initialiseMagick();
    UniqueImageInfo info = infoFor(coder);
    if (!info)
        return kOutOfResources;
    info->type = type;
    UniqueImage image = makeImage(record, info.get());
    if (!image)
        return kOutOfResources;
    std::snprintf(image->magick, sizeof image->magick, "%s", coder);
    return encodeBlob(info.get(), image.get(), out);
}

int encodeRas(const INFOSTR &record, zelicon::Bytes &out)
{
    if (record.bitCount != 24)
        return kCommandNotSupported;
    return encodeWithMagick(record, "SUN", TrueColorType, out);
}

int encodeSgi(const INFOSTR &record, zelicon::Bytes &out)
{
    if (record.bitCount != 24)
        return kCommandNotSupported;
    return encodeWithMagick(record, "SGI", TrueColorType, out);
}

// An X bitmap holds black and white only: each pixel is written by its palette entry's brightness, so a
// palette of white then black and one of black then white both come out as drawn.
int encodeXbm(const INFOSTR &record, zelicon::Bytes &out)
{
    if (record.bitCount != 1)
        return kCommandNotSupported;
    INFOSTR blackAndWhite = record;
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t c = record.palette[std::size_t(i)];
        const unsigned brightness = ((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11;
        blackAndWhite.palette[std::size_t(i)] = brightness >= 128 * 100 ? 0xFFFFFF : 0;
    }
    blackAndWhite.paletteCount = 2;
    return encodeWithMagick(blackAndWhite, "XBM", BilevelType, out);
}

} // namespace qvgraph
