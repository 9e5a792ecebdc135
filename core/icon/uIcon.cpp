/*
 * Keeps an icon as byte blocks in m_blocks, with a parallel entry in m_images that points into
 * each block, so code that replaces or removes a block must rebuild the entries. Bitmaps come in
 * through AddFromBitmap and AddFromDib, which convert them, build an icon block and bring alpha
 * and mask into line; appendBlock is where new blocks join the icon. Changes to the images take a
 * new stamp, by which Draw knows that its cached pictures are out of date. Failing methods leave a
 * text in m_lastError through fail.
 */
#include "core/icon/uIcon.h"

#include "base/TextUtil.h"
#include "core/bitmap/uBitmap.h"
#include "core/config/uLanguage.h"
#include "qvicon/IconAlpha.h"
#include "qvicon/LastError.h"
#include "qvicon/PngImage.h"
#include "qvicon/QVIcon.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zelicon {

namespace {

constexpr std::string_view kImageCountFailed = "The icon's image count is failed.";
constexpr std::string_view kIndexOutOfRange = "The image index is out of range.";
constexpr std::string_view kNoImages = "The icon has no images.";

// The longest side AddFromDib gives an image when the caller does not ask for an exact size.
constexpr int kMaxUnexactSide = 128;
// FindImage takes an image as nearest if its area differs by less than this. Against a wanted 16 ×
// 16, a 256 × 256 image differs by 65280 and qualifies, while a 512 × 512 one differs by 261888
// and does not.
constexpr std::uint32_t kNoNearerThan = 99999;

// Change stamps are unique across icons, so a picture kept for one icon never matches another.
std::atomic<std::uint64_t> g_changeStamp {0};

bool isStandardWidth(int width)
{
    switch (width) {
    case 16: case 24: case 32: case 48: case 64: case 80: case 96: case 128: return true;
    default: return false;
    }
}

// The one-bit packed bitmap of an image's mask rows (table black, white), so the converter can stretch it.
Bytes maskAsPackedBitmap(const qvicon::DibLayout &layout, ByteView block)
{
    qvicon::DibHeader header;
    header.width = layout.width;
    header.height = layout.height;
    header.bitCount = 1;
    const std::size_t maskBytes = layout.maskRowBytes * std::size_t(layout.height);
    // The 8 bytes are a table of two 4-byte colours. The buffer starts as zeros, so the first
    // colour is black already.
    Bytes out(qvicon::kInfoHeaderBytes + 8 + maskBytes);
    qvicon::writeDibHeader(out, header);
    // Fills the blue, green and red bytes of the second colour; its fourth byte stays zero.
    std::fill_n(out.begin() + qvicon::kInfoHeaderBytes + 4, 3, std::byte {0xFF});
    // Relies on a layout that was checked against this block, so that the mask rows lie inside it.
    std::memcpy(out.data() + qvicon::kInfoHeaderBytes + 8, block.data() + layout.maskOffset, maskBytes);
    return out;
}

} // namespace

struct TQVIcon::DrawCache {
    std::uint64_t stamp = 0;
    std::vector<std::unique_ptr<qvicon::DrawableIcon>> icons;  // null: nothing drawable (or not made yet)
    // Tells a picture not made yet from one that could not be made, so that a failed image is not
    // tried again at each paint.
    std::vector<bool> made;
};

TQVIcon::TQVIcon() : m_changeCount(++g_changeStamp) {}
// Defined here, where DrawCache is a complete type, because deleting the cache needs its full
// definition.
TQVIcon::~TQVIcon() = default;

// To be called after a change to the images: without a new stamp Draw would go on showing the old
// pictures.
void TQVIcon::changed()
{
    m_modified = true;
    m_changeCount = ++g_changeStamp;
}

// Returns false so that callers can end with it in one statement. The text is cut to the same byte
// limit as an icon's name.
bool TQVIcon::fail(std::string message) const
{
    m_lastError = truncatedUtf8(message, kMaxIconNameBytes);
    return false;
}

// A failure reported by the library: its text.
static std::string libraryText() { return qvicon::H1(); }

// Sets an error text for a bad index, unlike the const accessors below, which quietly return an
// empty result.
bool TQVIcon::checkIndex(int index)
{
    if (index >= 0 && index < ImageCount())
        return true;
    return fail(Translate(kIndexOutOfRange));
}

void TQVIcon::SetName(std::string_view name)
{
    m_name = truncatedUtf8(name, kMaxIconNameBytes);
    // Sets the flag without taking a new stamp, since the name is not drawn and the cached
    // pictures stay right.
    m_modified = true;
}

// Drops the images but keeps the name. The entries go first, as they point into the blocks.
void TQVIcon::Clear()
{
    m_images.Entries.clear();
    m_blocks.clear();
    changed();
}

// Makes the entries anew from the blocks, in the same order. References and pointers to earlier
// entries are dead afterwards, so callers must fetch them again.
void TQVIcon::rebuildImages()
{
    qvicon::IconImageList fresh;
    fresh.Entries.reserve(m_blocks.size());
    for (const SharedBytes &block : m_blocks)
        qvicon::H2(&fresh, entryBits(block), static_cast<std::uint32_t>(block.size()));
    m_images = std::move(fresh);
}

std::byte *TQVIcon::entryBits(const SharedBytes &block)
{
    // The library takes writable pointers; it writes only through H8, which gets a block of the icon's
    // own first (makeImageWritable).
    return const_cast<std::byte *>(block.data());
}

// Adds a block and its entry together. Given a head, the entry is filled from those bytes by
// FixupImageEntry; without one the library makes it from the block.
bool TQVIcon::appendBlock(SharedBytes block, std::optional<ByteView> head)
{
    // Entry sizes are 32-bit, so a longer block could not be described.
    if (block.size() > std::numeric_limits<std::uint32_t>::max())
        return fail(std::string(qvicon::kImageSizeOutOfRange));
    // Comes before the outcome is known, so the icon counts as changed even if the block is empty
    // or refused.
    changed();
    if (block.empty())
        return true;
    // The entries point into the blocks; a block's bytes stay where they are when the vector grows.
    m_blocks.push_back(std::move(block));
    const SharedBytes &own = m_blocks.back();
    if (head) {
        qvicon::IconImageEntry entry;
        entry.ImageBits = entryBits(own);
        entry.ImageSize = static_cast<std::uint32_t>(own.size());
        qvicon::FixupImageEntry(entry, *head);
        m_images.Entries.push_back(std::move(entry));
        return true;
    }
    if (!qvicon::H2(&m_images, entryBits(own), static_cast<std::uint32_t>(own.size()))) {
        // Takes the refused block out again, so that blocks and entries keep matching by index.
        m_blocks.pop_back();
        return fail(libraryText());
    }
    return true;
}

// Copies the bytes, so the caller's view need not outlive the call.
bool TQVIcon::AddImage(ByteView bits)
{
    return appendBlock(SharedBytes(Bytes(bits.begin(), bits.end())));
}

bool TQVIcon::AddImages(const SharedBytes &buffer, std::span<const ByteView> parts)
{
    return AddImages(buffer, parts, {});
}

// The parts must lie inside the buffer, because their offsets are found by pointer subtraction: a
// part that begins 22 bytes after buffer.data() gets offset 22. Heads are matched to parts by
// index, and parts beyond the last head go without one.
bool TQVIcon::AddImages(const SharedBytes &buffer, std::span<const ByteView> parts, std::span<const ByteView> heads)
{
    m_blocks.reserve(m_blocks.size() + parts.size());
    m_images.Entries.reserve(m_images.Entries.size() + parts.size());
    bool ok = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t offset = static_cast<std::size_t>(parts[i].data() - buffer.data());
        const std::optional<ByteView> head = i < heads.size() ? std::optional(heads[i]) : std::nullopt;
        // The append stands before the && so that it runs even after an earlier part has failed;
        // the result is true if no part failed.
        ok = appendBlock(buffer.part(offset, parts[i].size()), head) && ok;
    }
    return ok;
}

// To be called before the library writes into an image, as the bytes may be shared. If writable()
// gives another address, the entries still point at the old bytes and are made anew.
void TQVIcon::makeImageWritable(int index)
{
    SharedBytes &block = m_blocks[std::size_t(index)];
    const std::byte *before = block.data();
    if (block.writable() != before)
        rebuildImages();
}

// If the library has put the changed image into a buffer held by the entry, that buffer becomes
// the icon's block. This must come before the rebuild, which discards the entry, and the reference
// above is dead after it.
void TQVIcon::adoptOwnedBits(int index)
{
    const qvicon::IconImageEntry &entry = m_images.Entries[std::size_t(index)];
    if (!entry.OwnedBits)
        return;
    m_blocks[std::size_t(index)] = SharedBytes(entry.OwnedBits);
    rebuildImages();
}

// Images after the deleted one move down by one index, so a caller that deletes several should go
// from the last to the first.
bool TQVIcon::DeleteImage(int index)
{
    if (!checkIndex(index))
        return false;
    m_blocks.erase(m_blocks.begin() + index);
    rebuildImages();
    changed();
    return true;
}

ByteView TQVIcon::Image(int index) const
{
    if (index < 0 || index >= ImageCount())
        return {};
    return m_blocks[std::size_t(index)].view();
}

std::uint32_t TQVIcon::ImageSize(int index) const
{
    if (index < 0 || index >= ImageCount())
        return 0;
    return m_images.Entries[std::size_t(index)].ImageSize;
}

std::optional<FilePlace> TQVIcon::ImagePlace(int index) const
{
    if (index < 0 || index >= ImageCount())
        return std::nullopt;
    return m_blocks[std::size_t(index)].filePlace();
}

// The pointer leads into the entry list and holds until an image is added, deleted or rebuilt.
const qvicon::IconImageEntry *TQVIcon::Entry(int index) const
{
    if (index < 0 || index >= ImageCount())
        return nullptr;
    return &m_images.Entries[std::size_t(index)];
}

void TQVIcon::Assign(const TQVIcon &other)
{
    // Without this test Clear would empty the very icon to be copied.
    if (&other == this)
        return;
    Clear();
    m_name = other.m_name;
    m_blocks.reserve(other.m_blocks.size());
    m_images.Entries.reserve(other.m_blocks.size());
    for (const SharedBytes &block : other.m_blocks)
        appendBlock(block);
}

// Compares the images byte for byte and in order; the names play no part, and the same images in
// another order count as different.
bool TQVIcon::SameAs(const TQVIcon &other) const
{
    if (m_blocks.size() != other.m_blocks.size())
        return false;
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if (m_blocks[i].size() != other.m_blocks[i].size()
            || std::memcmp(m_blocks[i].data(), other.m_blocks[i].data(), m_blocks[i].size()) != 0)
            return false;
    return true;
}

namespace {

// Converts a packed bitmap through the library, size query first; false leaves the library's text.
bool convertDib(ByteView dib, int width, int height, int bitCount, Bytes &out)
{
    // A depth the converter cannot take goes to it as 0, which it refuses with its own text.
    const auto depth = static_cast<std::uint16_t>(bitCount > 0 && bitCount <= 32 ? bitCount : 0);
    // The converter is called twice with the same arguments: first without a buffer, to learn the
    // size, then with one of that size.
    std::uint32_t size = 0;
    if (!qvicon::H4(dib, nullptr, width, height, depth, 1, &size))
        return false;
    out.resize(size);
    return qvicon::H4(dib, out.data(), width, height, depth, 1, &size) != 0;
}

// How a packed bitmap uses its alpha; None for one that fails the check (the converter refuses it anyway).
qvicon::AlphaUse dibAlphaUse(ByteView dib)
{
    const auto checked = qvicon::checkPackedBitmap(dib, qvicon::kMaxBitmapSide);
    return checked ? qvicon::alphaUse(dib.data() + checked->colourOffset, checked.value()) : qvicon::AlphaUse::None;
}

} // namespace

// Converts the bitmap if its size or depth must change, builds an icon block from the result,
// brings alpha and mask into line and appends the block. With exact true the given size and depth
// are used as they are; with exact false width and height are ignored.
bool TQVIcon::AddFromDib(ByteView dib, bool exact, int width, int height, int bitCount, bool setTransparent, int x, int y)
{
    const auto header = qvicon::readDibHeader(dib);
    if (!header)
        return fail(std::string(qvicon::kInvalidImage));
    const int ownWidth = header->width;
    const int ownHeight = header->height;
    // Planes × bit count; a header whose product does not fit is refused by the converter and H6 anyway.
    const int ownBits = static_cast<int>(std::min<std::int64_t>(std::int64_t(header->planes) * header->bitCount, 0xFFFF));

    int targetWidth = width, targetHeight = height, targetBits = bitCount;
    if (!exact) {
        // The sides are capped one by one, without keeping the proportions: a 200 × 100 bitmap
        // becomes 128 × 100.
        targetWidth = std::min(ownWidth, kMaxUnexactSide);
        targetHeight = std::min(ownHeight, kMaxUnexactSide);
        // A bit count of zero or less keeps the bitmap's own depth.
        targetBits = bitCount > 0 && bitCount != ownBits ? bitCount : ownBits;
    }
    const bool convert = targetWidth != ownWidth || targetHeight != ownHeight || targetBits != ownBits;

    Bytes converted;
    ByteView source = dib;
    if (convert) {
        if (!convertDib(dib, targetWidth, targetHeight, targetBits, converted))
            return fail(libraryText());
        // The view now points into converted, which is declared outside this block so that it
        // lives as long as the view.
        source = converted;
    }

    std::uint32_t blockSize = 0;
    if (!qvicon::H6(nullptr, source, &blockSize))
        return fail(libraryText());
    if (blockSize == 0)
        return fail({});
    Bytes block(blockSize);
    if (!qvicon::H6(block.data(), source, &blockSize))
        return fail(libraryText());
    // Gets the bitmap as it came in as well as the converted one, because a conversion to fewer
    // than 32 bits leaves no alpha to make the mask from.
    if (!matchAlphaAndMask(block, dib, source))
        return false;
    if (!appendBlock(SharedBytes(std::move(block))))
        return false;

    if (setTransparent) {
        // The image just added, whatever the icon held before.
        const int index = ImageCount() - 1;
        // The order matters: first a block that may be written to, then the library's edit, then
        // taking over a buffer the edit may have left. The image is already in the icon, and stays
        // there if the edit fails.
        makeImageWritable(index);
        if (!qvicon::H8(&m_images.Entries[std::size_t(index)], x, y))
            return fail(libraryText());
        adoptOwnedBits(index);
        changed();
    }
    return true;
}

// Settles which of the two leads. A bitmap whose alpha is in use determines the mask; otherwise
// the mask stands, and a 32-bit image with no alpha gets its alpha from the mask.
bool TQVIcon::matchAlphaAndMask(Bytes &block, ByteView dib, ByteView source)
{
    const auto checked = qvicon::checkIconBlock(block);
    if (!checked)
        return fail(std::string(qvicon::kInvalidImage));
    const qvicon::DibLayout &layout = checked.value();
    if (dibAlphaUse(dib) != qvicon::AlphaUse::InUse) {
        if (layout.bitCount == 32 && qvicon::alphaUse(block.data() + layout.colourOffset, layout) == qvicon::AlphaUse::None)
            qvicon::alphaFromMask(block, layout);
        return true;
    }
    // The bitmap's alpha at the image's size: the image's own rows at 32 bits, else the bitmap itself or,
    // at another size, the bitmap stretched as the image was, kept at 32 bits.
    ByteView alphaSource = layout.bitCount == 32 ? source : dib;
    Bytes stretched;
    const auto ownSize = qvicon::readDibHeader(alphaSource);
    if (!ownSize)
        return fail(std::string(qvicon::kInvalidImage));
    // For a 200 × 200 bitmap stored as a 128 × 128 image of 8 bits, the source is the original
    // bitmap; the sizes differ, so it is stretched to 128 × 128 at 32 bits and the mask is read
    // from that.
    if (ownSize->width != layout.width || ownSize->height != layout.height) {
        if (!convertDib(dib, layout.width, layout.height, 32, stretched))
            return fail(libraryText());
        alphaSource = stretched;
    }
    const auto alphaLayout = qvicon::checkPackedBitmap(alphaSource, qvicon::kMaxBitmapSide);
    if (!alphaLayout)
        return fail(std::string(qvicon::kInvalidImage));
    qvicon::maskFromAlpha(block, layout, alphaSource.data() + alphaLayout->colourOffset, alphaLayout.value());
    return true;
}

// May leave the caller's bitmap at 24 bits, so pass a copy if its format still matters.
bool TQVIcon::AddFromBitmap(TBitmap &bitmap, bool exact, int width, int height, bool setTransparent, int x, int y)
{
    // A 32-bit bitmap whose alpha is in use goes as it is, so that a 32-bit image keeps its alpha and
    // every depth takes its mask from it; the depth step below would drop the alpha.
    if (bitmap.pixelFormat() == PixelFormat::Bits32) {
        const Bytes dib = bitmap.toDib();
        if (dibAlphaUse(dib) == qvicon::AlphaUse::InUse)
            return AddFromDib(dib, exact, width, height, 32, setTransparent, x, y);
    }
    // The depth is noted before the bitmap goes to 24 bits, and AddFromDib then converts back to
    // it. A 32-bit bitmap whose alpha is not in use thus loses its fourth byte and becomes a
    // 32-bit image again, with alpha made from the mask where it has none.
    int bitCount = 24;
    switch (bitmap.pixelFormat()) {
    case PixelFormat::Bits1: bitCount = 1; break;
    case PixelFormat::Bits4: bitCount = 4; break;
    case PixelFormat::Bits8: bitCount = 8; break;
    case PixelFormat::Bits16: bitCount = 16; break;
    case PixelFormat::Bits32: bitCount = 32; break;
    default: break;  // 15 bits, the device's format and 24 bits
    }
    bitmap.setPixelFormat(PixelFormat::Bits24);
    const Bytes dib = bitmap.toDib();
    if (dib.empty())
        return fail(std::string(qvicon::kInvalidImage));
    return AddFromDib(dib, exact, width, height, bitCount, setTransparent, x, y);
}

// Writes one 16-colour icon block: header, colour table, colour rows, mask rows. The checks come
// before the first write, so a false return leaves the output untouched.
bool TQVIcon::IconHandleToImage(ByteWriter &out, const qvicon::DrawableIcon *icon)
{
    if (icon == nullptr)
        return false;
    const QImage colour = icon->colourImage();
    const QImage mask = icon->maskImage();
    if (colour.isNull() || mask.isNull() || colour.size() != mask.size())
        return false;

    // The colours as a 4-bit bitmap with the standard 16-colour table, by the one colour reducer.
    const Bytes dib = TBitmap::fromImage(colour, PixelFormat::Bits4).toDib();
    const auto header = qvicon::readDibHeader(dib);
    if (!header)
        return false;
    const int width = colour.width();
    const int height = colour.height();
    qvicon::DibHeader blockHeader = header.value();
    // An icon block states twice the image height, for the colour rows and the mask rows together.
    // A 32 × 32 image states 64.
    blockHeader.height = height * 2;
    blockHeader.colorsUsed = 16;
    // Counts the colour rows alone and is worked out from the header before doubling: 16 bytes ×
    // 32 rows = 512 for a 32 × 32 image, whose mask takes another 128.
    blockHeader.imageSize = static_cast<std::uint32_t>(qvicon::DibRowBytes(header.value()) * std::uint64_t(height));

    Bytes headerBytes(qvicon::kInfoHeaderBytes);
    qvicon::writeDibHeader(headerBytes, blockHeader);
    out.bytes(headerBytes);
    out.bytes(ByteView(dib).subspan(qvicon::kInfoHeaderBytes));  // the table and the colour rows

    Bytes maskRows(qvicon::maskRowBytes(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Reading the line as QRgb requires a mask image of 32 bits per pixel. A pixel of any
        // colour but black sets the mask bit; its alpha is ignored.
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x)
            qvicon::SetMaskBit(maskRows, width, height, x, y, (line[x] & 0xFFFFFF) != 0);
    }
    out.bytes(maskRows);
    return true;
}

bool TQVIcon::AddFromIconHandle(const qvicon::DrawableIcon *icon)
{
    ByteWriter out;
    if (!IconHandleToImage(out, icon))
        return false;
    return appendBlock(SharedBytes(out.take()));
}

// Draws the image into a new bitmap of the wanted size and appends that, so the result is the last
// image of the icon and the original stays.
bool TQVIcon::AddRenderedImage(int index, int width, int height, int bitCount)
{
    if (!checkIndex(index))
        return false;
    TBitmap bitmap(width, height);
    if (bitmap.isEmpty())
        return fail(std::string(qvicon::kImageSizeOutOfRange));
    {
        // The reference must not outlive this block, because the append below can move the
        // entries.
        const qvicon::IconImageEntry &source = m_images.Entries[std::size_t(index)];
        // Copies, because Draw writes the chosen image's figures back into its arguments.
        int w = source.Width, h = source.Height, bits = source.BitCount;
        BitmapCanvas canvas(bitmap);
        Draw(canvas.painter(), QRect(0, 0, width, height), w, h, bits);
    }
    // A bit count without a matching pixel format leaves the bitmap in the format it has.
    bitmap.setPixelFormat(pixelFormatOfBitCount(bitCount).value_or(bitmap.pixelFormat()));
    return AddFromBitmap(bitmap, false, 0, 0, false, 0, 0);
}

// Reads a record: a 16-bit image count, then for each image a 32-bit size and its bytes, then a
// 16-bit name length and the name. The icon is cleared first, and after a failure halfway it keeps
// the images read so far.
bool TQVIcon::LoadFromStream(ByteReader &in)
{
    Clear();
    std::uint16_t count = 0;
    if (!in.u16le(count) || count < 1 || count > kMaxRecordImages)
        return fail(Translate(kImageCountFailed));
    for (int i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        ByteView bits;
        // The size is held against its limit before the bytes are asked for, so a damaged length
        // ends the load here.
        if (!in.u32le(size) || size > kMaxRecordImageBytes || !in.bytes(size, bits))
            return fail(Translate(kImageCountFailed));
        AddImage(bits);  // an append that fails is skipped
    }
    std::uint16_t nameLength = 0;
    ByteView nameBytes;
    if (!in.u16le(nameLength) || !in.bytes(nameLength, nameBytes))
        return fail(Translate(kImageCountFailed));
    std::string_view name(reinterpret_cast<const char *>(nameBytes.data()), nameBytes.size());
    // Cuts the name at its first zero byte; without one, find gives npos and substr keeps the
    // whole text.
    name = name.substr(0, name.find('\0'));
    m_name = truncatedUtf8(textFromFileBytes(name), kMaxIconNameBytes);
    return true;
}

// Looks for an exact match, then for the deepest image of the wanted size, then for the nearest
// area. It returns 0 even for an icon without images, so callers must check for that themselves.
int TQVIcon::FindImage(int width, int height, int bitCount) const
{
    // The wanted values are 16-bit, as the legacy callers pass them.
    const std::int64_t w = static_cast<std::uint16_t>(width);
    const std::int64_t h = static_cast<std::uint16_t>(height);
    const std::int64_t bits = static_cast<std::uint16_t>(bitCount);
    const auto &entries = m_images.Entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Width == w && entries[i].Height == h && entries[i].BitCount == bits)
            return int(i);

    int sameSize = -1, nearest = -1;
    std::uint32_t deepest = 0;
    std::uint64_t nearestDifference = kNoNearerThan;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qvicon::IconImageEntry &e = entries[i];
        // The wanted depth has no say here: asked for 4 bits, with 8 and 32 present at that size,
        // the 32-bit image wins. Of equal depths the first is kept.
        if (e.Width == w && e.Height == h && static_cast<std::uint32_t>(e.BitCount) > deepest) {
            sameSize = int(i);
            deepest = static_cast<std::uint32_t>(e.BitCount);
        }
        // Compares areas, not sides: for a wanted 32 × 32, a 16 × 16 image differs by 768 and a 48
        // × 48 one by 1280, so the smaller is nearer. The 64-bit products cannot overflow with
        // sides of 16 bits.
        const auto difference = static_cast<std::uint64_t>(std::llabs(std::int64_t(e.Width) * e.Height - w * h));
        if (difference < nearestDifference) {
            nearest = int(i);
            nearestDifference = difference;
        }
    }
    if (sameSize >= 0)
        return sameSize;
    return nearest >= 0 ? nearest : 0;
}

// Takes the wanted size and depth and gives back those of the image chosen, while the picture is
// drawn into rect whatever that size is. An icon without images draws nothing and leaves the three
// values alone. The cache is filled here without a lock, so two threads must not draw the same
// icon at once.
void TQVIcon::Draw(QPainter &painter, const QRect &rect, int &width, int &height, int &bitCount) const
{
    if (m_images.Entries.empty())
        return;
    // The library's own choice, so that the cached picture is the one it would make.
    const std::size_t index = qvicon::chooseImage(m_images, width, height, bitCount);
    // A new stamp drops the pictures of the whole icon, and they are made again one by one as they
    // are drawn.
    if (!m_drawCache || m_drawCache->stamp != m_changeCount || m_drawCache->made.size() != m_images.Entries.size()) {
        m_drawCache = std::make_unique<DrawCache>();
        m_drawCache->stamp = m_changeCount;
        m_drawCache->icons.resize(m_images.Entries.size());
        m_drawCache->made.resize(m_images.Entries.size());
    }
    if (!m_drawCache->made[index]) {
        // Separate copies go to the library, so that the caller's values are set below from the
        // chosen entry, also when the picture comes from the cache.
        std::int32_t w = width, h = height, bits = bitCount;
        m_drawCache->icons[index] = qvicon::H3(&m_images, &w, &h, &bits);
        m_drawCache->made[index] = true;
    }
    const qvicon::IconImageEntry &chosen = m_images.Entries[index];
    width = chosen.Width;
    height = chosen.Height;
    bitCount = chosen.BitCount;
    // An image that gave no picture is skipped, though its size and depth have been reported.
    if (const auto &icon = m_drawCache->icons[index])
        icon->draw(painter, rect);
}

bool TQVIcon::HasImageSize(int width, int height) const
{
    const std::int32_t w = static_cast<std::uint16_t>(width);
    return std::any_of(m_images.Entries.begin(), m_images.Entries.end(),
                       [&](const qvicon::IconImageEntry &e) { return e.Width == w && e.Height == height; });
}

// An image counts as non-standard if it is not square or its width is not in the list: 32 × 48 and
// 256 × 256 do, 128 × 128 does not.
bool TQVIcon::HasNonStandardSize() const
{
    return std::any_of(m_images.Entries.begin(), m_images.Entries.end(),
                       [](const qvicon::IconImageEntry &e) { return e.Height != e.Width || !isStandardWidth(e.Width); });
}

bool TQVIcon::HasBitCount(int bitCount) const
{
    return std::any_of(m_images.Entries.begin(), m_images.Entries.end(),
                       [&](const qvicon::IconImageEntry &e) { return e.BitCount == bitCount; });
}

// With single true one image of the given size is written; otherwise the icon is written with its
// images as they are, and width and height are ignored.
bool TQVIcon::SaveToIco(const std::string &fileName, bool single, int width, int height) const
{
    if (single)
        return SaveImageToIco(fileName, width, height);
    if (!qvicon::H11(&m_images, fileName))
        return fail(libraryText());
    return true;
}

// Picks the best image for the size and writes it unchanged if it fits. Otherwise colour and mask
// are stretched separately as two bitmaps and joined into a new block; the icon itself is not
// altered.
bool TQVIcon::SaveImageToIco(const std::string &fileName, int width, int height) const
{
    // Has to come first, as FindImage answers 0 for an empty icon and the entry is then read
    // without a further check.
    if (m_blocks.empty())
        return fail(Translate(kNoImages));
    const int index = FindImage(width, height, 32);
    const qvicon::IconImageEntry &entry = m_images.Entries[std::size_t(index)];
    Bytes stretched;
    std::byte *bits = entry.ImageBits;
    std::uint32_t size = entry.ImageSize;
    if (entry.Width != width || entry.Height != height) {
        // A PNG image is stretched as its 32-bit bitmap.
        ByteView block = qvicon::entryBytes(entry);
        // Declared outside the branch below because block becomes a view of it.
        Bytes fromPng;
        if (entry.Kind == qvicon::BlockKind::Png) {
            auto made = qvicon::pngToBitmapBlock(block);
            if (!made)
                return fail(std::string(qvicon::kInvalidImage));
            fromPng = std::move(made.value());
            block = fromPng;
        }
        const auto checked = qvicon::checkIconBlock(block);
        if (!checked)
            return fail(std::string(qvicon::kInvalidImage));
        const qvicon::DibLayout &layout = checked.value();

        // The colour part as a packed bitmap of the image height, and the mask as a 1-bit one.
        Bytes colourDib(block.begin(), block.begin() + std::ptrdiff_t(layout.maskOffset));
        qvicon::DibHeader colourHeader = layout.header;
        // The block's header states the doubled height of an icon image, while a packed bitmap
        // states that of its colour rows.
        colourHeader.height = layout.height;
        qvicon::writeDibHeader(colourDib, colourHeader);
        const Bytes maskDib = maskAsPackedBitmap(layout, block);

        std::uint32_t colourSize = 0, maskSize = 0;
        // The colours keep their depth; just the size changes. The mask is converted at 1 bit
        // throughout.
        const auto depth = static_cast<std::uint16_t>(layout.bitCount);
        if (!qvicon::H4(colourDib, nullptr, width, height, depth, 1, &colourSize)
            || !qvicon::H4(maskDib, nullptr, width, height, 1, 1, &maskSize))
            return fail(libraryText());
        Bytes colour(colourSize), mask(maskSize);
        if (!qvicon::H4(colourDib, colour.data(), width, height, depth, 1, &colourSize)
            || !qvicon::H4(maskDib, mask.data(), width, height, 1, 1, &maskSize))
            return fail(libraryText());

        // Joined: the converted header with doubled height, its table and rows, then the mask rows.
        qvicon::DibHeader joined = qvicon::readDibHeader(colour).value();
        // Header, table and colour rows: for 48 × 48 at 8 bits with 256 colours, 40 + 1024 + 2304
        // = 3368 bytes. The mask adds 8 × 48 = 384, so the joined block has 3752.
        const std::size_t colourBytes = static_cast<std::size_t>(qvicon::DibPixelStart(joined) + qvicon::DibRowBytes(joined) * std::uint64_t(height));
        const std::size_t maskBytes = static_cast<std::size_t>(qvicon::maskRowBytes(width) * std::uint64_t(height));
        joined.height = height * 2;
        stretched.assign(colour.begin(), colour.begin() + std::ptrdiff_t(colourBytes));
        qvicon::writeDibHeader(stretched, joined);
        // Skips the mask bitmap's header and its table of two colours, since an icon block holds
        // bare mask rows.
        const auto maskStart = mask.begin() + std::ptrdiff_t(qvicon::kInfoHeaderBytes + 8);
        stretched.insert(stretched.end(), maskStart, maskStart + std::ptrdiff_t(maskBytes));
        bits = stretched.data();
        size = static_cast<std::uint32_t>(stretched.size());
    }
    qvicon::IconImageList one;
    // The list is handed a pointer to the bytes, so stretched is declared at function level to
    // outlive the write below.
    qvicon::H2(&one, bits, size);
    if (!qvicon::H11(&one, fileName))
        return fail(libraryText());
    return true;
}

bool TQVIcon::SetTransparentPixel(int index, QPoint point)
{
    if (!checkIndex(index))
        return false;
    // Must run before the entry is fetched for the edit, because it may replace the entries.
    makeImageWritable(index);
    if (!qvicon::H8(&m_images.Entries[std::size_t(index)], point.x(), point.y()))
        return fail(libraryText());  // a block that is no valid image is left as it was
    adoptOwnedBits(index);
    changed();
    return true;
}

// Gives the translated display name of a depth. 32 bits goes by the Windows version that brought
// icons with alpha, and a depth not listed, such as 0, is called unknown.
std::string ColorDepthName(int bitCount)
{
    switch (bitCount) {
    case 1: return Translate("Monochrome");
    case 4: return Translate("16 colors");
    case 8: return Translate("256 colors");
    case 16: return Translate("16 bits colors");
    case 24: return Translate("True Color");
    case 32: return Translate("Windows XP");
    default: return Translate("Unknown");
    }
}

} // namespace zelicon
