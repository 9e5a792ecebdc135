#include "convertor/CursorFile.h"

#include "base/MappedFile.h"
#include "qvicon/DrawableIcon.h"

#include <QPixmap>

namespace zelicon::convertor {

namespace {

constexpr std::uint16_t kCursorType = 2;
// A cursor file holds a few small pictures; anything far larger is not one.
constexpr std::size_t kMaxCursorFileBytes = std::size_t(4) << 20;

struct CursorEntry {
    std::uint16_t hotX = 0;
    std::uint16_t hotY = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

ReadResult<CursorEntry> readFirstEntry(ByteReader &in)
{
    std::uint16_t reserved = 0, type = 0, count = 0;
    if (!in.u16le(reserved) || !in.u16le(type) || !in.u16le(count))
        return ReadFailure::truncated(in.offset());
    if (reserved != 0 || type != kCursorType)
        return ReadFailure::notThisFormat(in.offset());
    if (count == 0)
        return ReadFailure::corrupt(in.offset());
    CursorEntry entry;
    if (!in.skip(4) || !in.u16le(entry.hotX) || !in.u16le(entry.hotY) || !in.u32le(entry.size) ||
        !in.u32le(entry.offset))
        return ReadFailure::truncated(in.offset());
    return entry;
}

} // namespace

ReadResult<CursorPicture> readCursorFile(ByteView file)
{
    ByteReader in(file);
    const ReadResult<CursorEntry> entry = readFirstEntry(in);
    if (!entry)
        return entry.failure();
    if (!fits(entry->offset, entry->size, file.size()))
        return ReadFailure::truncated(file.size());
    const std::unique_ptr<qvicon::DrawableIcon> icon =
        qvicon::DrawableIcon::fromBlock(file.subspan(entry->offset, entry->size));
    if (!icon)
        return ReadFailure::corrupt(entry->offset);
    CursorPicture picture{icon->toImage(), QPoint(entry->hotX, entry->hotY)};
    if (!picture.image.rect().contains(picture.hotSpot))
        return ReadFailure::corrupt(10);
    return picture;
}

std::optional<QCursor> LoadCursorFile(const std::string &path)
{
    MappedFile mapped;
    std::string error;
    if (!mapped.map(path, error, kMaxCursorFileBytes))
        return std::nullopt;
    const ReadResult<CursorPicture> picture = readCursorFile(mapped.bytes());
    if (!picture)
        return std::nullopt;
    return QCursor(QPixmap::fromImage(picture->image), picture->hotSpot.x(), picture->hotSpot.y());
}

} // namespace zelicon::convertor
