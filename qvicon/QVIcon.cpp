// H1, H2, H3, H6 and H8: the image list, the choice of the best image, icon blocks and mask rebuilding.
#include "QVIcon.h"

#include "IconAlpha.h"
#include "LastError.h"
#include "PngImage.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace qvicon {

namespace {

thread_local std::string t_lastError;
thread_local std::string t_lastErrorReason;

constexpr std::uint32_t kNoNearerThan = 999999;

// The entry's fields from what its block is.
void fillEntry(IconImageEntry &entry, const BlockInfo &info)
{
    entry.Kind = info.kind;
    entry.Header = entry.ColorBits = entry.MaskBits = nullptr;
    entry.Width = entry.Height = entry.BitCount = 0;
    if (info.kind == BlockKind::Png) {
        entry.Width = info.pngSize.width;
        entry.Height = info.pngSize.height;
        entry.BitCount = 32;
    } else if (info.kind == BlockKind::Bitmap) {
        const DibLayout &layout = info.layout;
        entry.Width = layout.header.width;
        entry.Height = layout.header.height / 2;
        entry.BitCount = layout.header.planes * layout.header.bitCount;
        entry.Header = entry.ImageBits;
        entry.ColorBits = entry.ImageBits + layout.colourOffset;
        entry.MaskBits = entry.ImageBits + layout.maskOffset;
    }
}

std::unique_ptr<DrawableIcon> MakeIconFromImage(const IconImageEntry *entry)
{
    if (entry == nullptr || entry->ImageBits == nullptr)
        return nullptr;
    auto icon = DrawableIcon::fromBlock(entryBytes(*entry));
    if (!icon)
        setLastError(kInvalidImage);
    return icon;
}

// A PNG image gets its 32-bit block, owned by the entry, so that pixels can be changed.
bool replacePngByBitmap(IconImageEntry &entry)
{
    auto block = pngToBitmapBlock(entryBytes(entry));
    if (!block)
        return false;
    entry.OwnedBits = std::make_shared<Bytes>(std::move(block.value()));
    entry.ImageBits = entry.OwnedBits->data();
    entry.ImageSize = static_cast<std::uint32_t>(entry.OwnedBits->size());
    FixupImageEntry(entry);
    return true;
}

} // namespace

void setLastError(std::string_view text, std::string_view reason)
{
    t_lastError.assign(text);
    t_lastErrorReason.assign(reason);
}

const char *lastError() { return t_lastError.c_str(); }

const char *lastErrorReason() { return t_lastErrorReason.c_str(); }

bool hasRoom(std::uint32_t capacity, std::uint64_t needed)
{
    if (needed <= capacity)
        return true;
    setLastError(kBufferTooSmall);
    return false;
}

void FixupImageEntry(IconImageEntry &entry)
{
    fillEntry(entry, inspectBlock(entryBytes(entry)));
}

void FixupImageEntry(IconImageEntry &entry, ByteView head)
{
    fillEntry(entry, inspectBlockHead(head, entry.ImageSize));
}

std::size_t chooseImage(const IconImageList &list, std::int32_t width, std::int32_t height, std::int32_t bitCount)
{
    const auto &entries = list.Entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Width == width && entries[i].Height == height && entries[i].BitCount == bitCount)
            return i;

    std::optional<std::size_t> sameSize, nearest;
    std::uint32_t deepest = 0;
    std::uint64_t nearestDifference = kNoNearerThan;
    const std::int64_t wantedArea = std::int64_t(width) * height;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IconImageEntry &e = entries[i];
        if (e.Width == width && e.Height == height && static_cast<std::uint32_t>(e.BitCount) > deepest) {
            sameSize = i;
            deepest = static_cast<std::uint32_t>(e.BitCount);
        }
        const auto difference = static_cast<std::uint64_t>(std::llabs(std::int64_t(e.Width) * e.Height - wantedArea));
        if (difference < nearestDifference) {
            nearest = i;
            nearestDifference = difference;
        }
    }
    return sameSize.value_or(nearest.value_or(0));
}

const char *H1() { return lastError(); }

int H2(IconImageList *List, std::byte *Bits, std::uint32_t Size)
{
    if (Bits == nullptr)
        return 1;
    IconImageEntry entry;
    entry.ImageBits = Bits;
    entry.ImageSize = Size;
    FixupImageEntry(entry);
    List->Entries.push_back(std::move(entry));
    return 1;
}

std::unique_ptr<DrawableIcon> H3(const IconImageList *List, std::int32_t *Width, std::int32_t *Height, std::int32_t *BitCount)
{
    if (List == nullptr || List->Entries.empty())
        return nullptr;
    const IconImageEntry &chosen = List->Entries[chooseImage(*List, *Width, *Height, *BitCount)];
    *Width = chosen.Width;
    *Height = chosen.Height;
    *BitCount = chosen.BitCount;
    return MakeIconFromImage(&chosen);
}

int H6(std::byte *Dst, ByteView Src, std::uint32_t *Size)
{
    if (Src.data() == nullptr)
        return 0;
    const auto checked = checkPackedBitmap(Src, kMaxIconSide);
    if (!checked) {
        *Size = 0;
        setLastError(kInvalidImage);
        return 0;
    }
    const DibLayout &layout = checked.value();
    const std::size_t colourBytes = layout.rowBytes * std::size_t(layout.height);
    const std::size_t maskBytes = maskRowBytes(layout.width) * std::size_t(layout.height);
    const std::uint32_t capacity = *Size;
    *Size = static_cast<std::uint32_t>(layout.colourOffset + colourBytes + maskBytes);
    if (Dst == nullptr)
        return 1;
    if (!hasRoom(capacity, *Size))
        return 0;
    std::memcpy(Dst, Src.data(), layout.colourOffset + colourBytes);
    DibHeader header = layout.header;
    header.height *= 2;
    writeDibHeader(std::span<std::byte>(Dst, kInfoHeaderBytes), header);
    std::memset(Dst + layout.colourOffset + colourBytes, 0, maskBytes);
    return 1;
}

int H8(IconImageEntry *Entry, std::int32_t X, std::int32_t Y)
{
    if (isPngBlock(entryBytes(*Entry)) && !replacePngByBitmap(*Entry)) {
        setLastError(kInvalidImage);
        return 0;
    }
    const auto checked = checkIconBlock(entryBytes(*Entry));
    if (!checked) {
        setLastError(kInvalidImage);
        return 0;
    }
    const DibLayout &layout = checked.value();
    std::byte *colours = Entry->ImageBits + layout.colourOffset;
    const std::span<std::byte> mask(Entry->ImageBits + layout.maskOffset, layout.maskRowBytes * std::size_t(layout.height));
    // A point outside the image has no colour, so no pixel matches it.
    const bool keyInside = X >= 0 && X < layout.width && Y >= 0 && Y < layout.height;
    const Rgb key = keyInside ? colourOfRaw(rawPixel(colours, layout, X, Y), layout) : 0;
    const AlphaUse alphaBefore = alphaUse(colours, layout);
    const std::uint32_t black = blackRaw(layout);
    for (int x = 0; x < layout.width; ++x) {
        for (int y = 0; y < layout.height; ++y) {
            const bool matches = keyInside && colourOfRaw(rawPixel(colours, layout, x, y), layout) == key;
            SetMaskBit(mask, layout.width, layout.height, x, y, matches);
            if (matches)
                setRawPixel(colours, layout, x, y, black);
        }
    }
    // At 32 bits the matches are now transparent black, alpha 0 included. An image without alpha takes the
    // new mask into its alpha; in one with alpha the other pixels keep theirs, and the mask follows it.
    if (layout.bitCount == 32) {
        const std::span<std::byte> block(Entry->ImageBits, Entry->ImageSize);
        if (alphaBefore == AlphaUse::None)
            alphaFromMask(block, layout);
        else
            maskFromAlpha(block, layout, colours, layout);
    }
    return 1;
}

} // namespace qvicon
