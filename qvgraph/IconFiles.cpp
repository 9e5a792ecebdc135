// Icon, cursor and animated cursor files: our own readers.
//
// An icon or cursor file is a directory of image blocks (base/IconDirectory), each a bitmap (colour rows
// followed by a 1-bit AND mask) or a whole PNG file. The first block that decodes becomes the main image
// and the others sub-images; the blocks that do not are counted in the record's leftOut. A bitmap
// block whose mask hides any pixel becomes 32 bits with alpha (alpha 0 where the mask hides), so the
// transparency survives without a palette trick; a block with a clear mask keeps its own depth and palette.
// An animated cursor is a RIFF file whose frames are icon or cursor files and whose "seq " chunk gives the
// play order.
#include "qvgraph/Bmp.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/Pixels.h"
#include "qvgraph/Png.h"

#include "base/IconDirectory.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

constexpr std::size_t kMaxAniSteps = 65536;

// The directory's entries, or the code of a file whose header or directory is wrong.
int readDirectory(ByteView file, std::uint16_t wantedType, zelicon::IconDirectory &directory)
{
    zelicon::ReadResult<zelicon::IconDirectory> read = zelicon::readIconDirectory(file, wantedType, kMaxImagesPerFile);
    switch (read.error()) {
    case zelicon::ReadError::None: break;
    case zelicon::ReadError::NotThisFormat: return kNotThisFormat;
    case zelicon::ReadError::TooLarge: return kOutOfResources;
    default: return kBadImage;
    }
    if (read->entries.empty())
        return kBadImage;
    directory = std::move(read.value());
    return kOk;
}

bool maskHidesAny(const ImageBody &mask)
{
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (indexAt(mask, x, y) != 0)
                return true;
    return false;
}

bool anyAlpha(const ImageBody &body)
{
    for (std::size_t i = 3; i < body.pixels.size(); i += 4)
        if (body.pixels[i] != 0)
            return true;
    return false;
}

// The colour rows with the mask applied as alpha: the pixels the mask hides get alpha 0.
int applyMask(ImageBody &body, const ImageBody &mask)
{
    const bool ownAlpha = body.bitCount == 32 && anyAlpha(body);
    if (ownAlpha) {
        body.alphaMask = kStandardAlphaMask;
        return kOk;
    }
    if (!maskHidesAny(mask))
        return kOk;
    if (body.bitCount != 32 && !convertBody(body, 32))
        return kBadImage;
    body.setStandardMasks(true);
    for (int y = 0; y < body.height; ++y) {
        std::uint8_t *row = body.row(y);
        for (int x = 0; x < body.width; ++x)
            row[4 * x + 3] = indexAt(mask, x, y) != 0 ? 0 : 0xFF;
    }
    return kOk;
}

int decodeBitmapBlock(ByteView block, ImageBody &body, PixelBudget &budget)
{
    ImageBody colours;
    std::size_t maskOffset = 0;
    if (const int result = decodeDib(block, 0, 0, colours, true, &maskOffset); result != kOk)
        return result;
    if (const int result = budget.take(colours.width, colours.height); result != kOk)
        return result;
    ImageBody mask;
    mask.rowOrder = kBottomRowFirst;
    if (!mask.allocate(colours.width, colours.height, 1))
        return kBadImage;
    ByteReader maskBits(block);
    if (!maskBits.seek(maskOffset) || !maskBits.copy(std::as_writable_bytes(std::span(mask.pixels)))) {
        if (colours.bitCount != 32)
            return kBadImage;  // only 32-bit blocks may leave the mask out: their alpha says it all
        std::fill(mask.pixels.begin(), mask.pixels.end(), std::uint8_t(0));
    }
    if (const int result = applyMask(colours, mask); result != kOk)
        return result;
    body = std::move(colours);
    return kOk;
}

int decodeBlock(ByteView block, ImageBody &body, PixelBudget &budget)
{
    if (isPngSignature(block)) {
        std::uint32_t width = 0, height = 0;
        if (!pngDimensions(block, width, height))
            return kBadImage;
        if (width > std::uint32_t(kMaxIconSide) || height > std::uint32_t(kMaxIconSide))
            return kOutOfResources;
        if (const int result = budget.take(width, height); result != kOk)
            return result;
        INFOSTR png;
        if (const int result = decodePng(block, png); result != kOk)
            return result;
        body = std::move(static_cast<ImageBody &>(png));
        return kOk;
    }
    ImageBody decoded;
    if (const int result = decodeBitmapBlock(block, decoded, budget); result != kOk)
        return result;
    body = std::move(decoded);
    return kOk;
}

// Every image of an icon or cursor file: the first as the main image, the rest as sub-images.
int decodeIconFile(ByteView file, std::uint16_t type, INFOSTR &record, PixelBudget &budget, bool firstOnly)
{
    zelicon::IconDirectory directory;
    if (const int result = readDirectory(file, type, directory); result != kOk)
        return result;
    INFOSTR loaded;
    // A damaged image does not cost the file its other images: it is left out and counted, and the file
    // fails only when no image decodes.
    int firstFailure = kOk;
    bool any = false;
    for (std::size_t i = 0; i < directory.entries.size() && !(firstOnly && any); ++i) {
        const std::optional<ByteView> &block = directory.entries[i].block;
        ImageBody body;
        const int result = block ? decodeBlock(*block, body, budget) : kBadImage;
        if (result != kOk) {
            if (firstFailure == kOk)
                firstFailure = result;
            ++loaded.leftOut;
            continue;
        }
        if (!any) {
            any = true;
            static_cast<ImageBody &>(loaded) = std::move(body);
        } else {
            SUBIMGBLOCK sub = isirw_alloc_SUBIMGBLOCK();
            static_cast<ImageBody &>(sub) = std::move(body);
            loaded.subImages.push_back(std::move(sub));
        }
    }
    if (!any)
        return firstFailure == kOk ? kBadImage : firstFailure;
    record = std::move(loaded);
    return kOk;
}

// --- Animated cursors -------------------------------------------------------------------------------

struct AniHeader {
    std::uint32_t frames = 0;
    std::uint32_t steps = 0;
    std::uint32_t rate = 0;   // default display time in 1/60 s
    std::uint32_t flags = 0;  // bit 0: frames are icon or cursor files
};

struct AniContent {
    bool haveHeader = false;
    AniHeader header;
    std::vector<ByteView> frames;
    std::vector<std::uint32_t> rates;
    std::vector<std::uint32_t> sequence;
};

struct Chunk {
    char id[5] = {};
    ByteView data;
};

bool readChunk(ByteReader &in, Chunk &chunk)
{
    ByteView id;
    std::uint32_t size = 0;
    if (!in.bytes(4, id) || !in.u32le(size) || !in.bytes(size, chunk.data))
        return false;
    std::memcpy(chunk.id, id.data(), 4);
    if (size & 1)
        in.skip(1);  // chunks are padded to even sizes; a missing pad byte at the very end is harmless
    return true;
}

int readNumberList(ByteView data, std::vector<std::uint32_t> &out)
{
    if (data.size() / 4 > kMaxAniSteps)
        return kOutOfResources;
    ByteReader in(data);
    out.clear();
    std::uint32_t value = 0;
    while (in.remaining() >= 4 && in.u32le(value))
        out.push_back(value);
    return kOk;
}

int readFrameList(ByteView data, AniContent &content)
{
    ByteReader in(data);
    Chunk chunk;
    while (in.remaining() >= 8 && readChunk(in, chunk)) {
        if (std::memcmp(chunk.id, "icon", 4) != 0)
            continue;
        if (content.frames.size() >= kMaxImagesPerFile)
            return kOutOfResources;
        content.frames.push_back(chunk.data);
    }
    return kOk;
}

int readAniChunk(const Chunk &chunk, AniContent &content)
{
    if (std::memcmp(chunk.id, "anih", 4) == 0) {
        ByteReader in(chunk.data);
        std::uint32_t headerSize = 0;
        if (!in.u32le(headerSize) || !in.u32le(content.header.frames) || !in.u32le(content.header.steps) ||
            !in.skip(16) || !in.u32le(content.header.rate) || !in.u32le(content.header.flags))
            return kBadImage;
        content.haveHeader = true;
        return kOk;
    }
    if (std::memcmp(chunk.id, "rate", 4) == 0)
        return readNumberList(chunk.data, content.rates);
    if (std::memcmp(chunk.id, "seq ", 4) == 0)
        return readNumberList(chunk.data, content.sequence);
    if (std::memcmp(chunk.id, "LIST", 4) == 0 && chunk.data.size() >= 4 &&
        std::memcmp(chunk.data.data(), "fram", 4) == 0)
        return readFrameList(chunk.data.subspan(4), content);
    return kOk;
}

int readAniContent(ByteView file, AniContent &content)
{
    ByteReader in(file);
    ByteView riff, form;
    std::uint32_t riffSize = 0;
    if (!in.bytes(4, riff) || std::memcmp(riff.data(), "RIFF", 4) != 0 || !in.u32le(riffSize) ||
        !in.bytes(4, form) || std::memcmp(form.data(), "ACON", 4) != 0)
        return kNotThisFormat;
    // A RIFF size larger than the file is common; the file's end bounds the chunks either way.
    ByteReader chunks = in.sub(in.offset(), std::min<std::size_t>(in.remaining(), riffSize >= 4 ? riffSize - 4 : 0));
    Chunk chunk;
    while (chunks.remaining() >= 8 && readChunk(chunks, chunk))
        if (const int result = readAniChunk(chunk, content); result != kOk)
            return result;
    if (!content.haveHeader || content.frames.empty())
        return kBadImage;
    if ((content.header.flags & 1) == 0)
        return kFileTypeNotSupported;  // raw frames without icon headers
    return kOk;
}

std::int32_t jiffiesToMs(std::uint32_t jiffies) { return std::int32_t(std::min<std::uint64_t>(jiffies, 0x7FFFFFFF / 1000) * 1000 / 60); }

// The display time of each frame: the rate of the first step that shows it, else the header's rate; one
// pass over the steps for all frames.
std::vector<std::int32_t> frameDelays(const AniContent &content)
{
    std::vector<std::int32_t> delays(content.frames.size(), jiffiesToMs(content.header.rate));
    std::vector<bool> set(content.frames.size(), false);
    for (std::size_t step = 0; step < content.rates.size(); ++step) {
        const std::uint32_t shown = step < content.sequence.size() ? content.sequence[step] : std::uint32_t(step);
        if (shown < delays.size() && !set[shown]) {
            delays[shown] = jiffiesToMs(content.rates[step]);
            set[shown] = true;
        }
    }
    return delays;
}

} // namespace

int decodeIco(ByteView file, INFOSTR &record)
{
    PixelBudget budget;
    return decodeIconFile(file, zelicon::kIconFileType, record, budget, false);
}

int decodeCur(ByteView file, INFOSTR &record)
{
    PixelBudget budget;
    return decodeIconFile(file, zelicon::kCursorFileType, record, budget, false);
}

int decodeAni(ByteView file, INFOSTR &record)
{
    AniContent content;
    if (const int result = readAniContent(file, content); result != kOk)
        return result;
    INFOSTR loaded;
    PixelBudget budget;
    const std::vector<std::int32_t> delays = frameDelays(content);
    for (std::size_t i = 0; i < content.frames.size(); ++i) {
        INFOSTR frame;
        if (const int result = decodeIconFile(content.frames[i], 0, frame, budget, true); result != kOk)
            return result == kNotThisFormat ? kBadImage : result;
        if (i == 0) {
            static_cast<ImageBody &>(loaded) = std::move(static_cast<ImageBody &>(frame));
            loaded.frameDelay = delays[0];
        } else {
            SUBIMGBLOCK block = isirw_alloc_SUBIMGBLOCK();
            static_cast<ImageBody &>(block) = std::move(static_cast<ImageBody &>(frame));
            block.delayMs = delays[i];
            loaded.subImages.push_back(std::move(block));
        }
    }
    for (std::uint32_t frame : content.sequence)
        if (frame >= content.frames.size())
            return kBadImage;
    if (content.sequence.empty())
        for (std::size_t i = 0; i < content.frames.size(); ++i)
            loaded.playOrder.push_back(std::int32_t(i));
    else
        loaded.playOrder.assign(content.sequence.begin(), content.sequence.end());
    record = std::move(loaded);
    return kOk;
}

} // namespace qvgraph
