#include "convertor/CursorFile.h"

#include "base/IconDirectory.h"
#include "base/MappedFile.h"
#include "qvicon/DrawableIcon.h"

#include <QPixmap>

namespace zelicon::convertor {

namespace {

// A cursor file holds a few small pictures; anything far larger is not one.
constexpr std::size_t kMaxCursorFileBytes = std::size_t(4) << 20;

// The picture and hot spot of one entry: its block must lie in the file and draw, and the hot spot lie on
// the picture.
ReadResult<CursorPicture> readEntry(const IconDirectoryEntry &entry, std::size_t fileSize)
{
    if (!entry.block)
        return ReadFailure::truncated(fileSize);
    const std::unique_ptr<qvicon::DrawableIcon> icon = qvicon::DrawableIcon::fromBlock(*entry.block);
    if (!icon)
        return ReadFailure::corrupt(entry.offset);
    CursorPicture picture{icon->toImage(), QPoint(entry.planes, entry.bitCount)};
    if (!picture.image.rect().contains(picture.hotSpot))
        return ReadFailure::corrupt(10);
    return picture;
}

} // namespace

ReadResult<CursorPicture> readCursorFile(ByteView file)
{
    const ReadResult<IconDirectory> directory = readIconDirectory(file, kCursorFileType);
    if (!directory)
        return directory.failure();
    if (directory->entries.empty())
        return ReadFailure::corrupt(4);
    // A damaged entry does not cost the file its others; when none reads, the first one's failure says why.
    std::optional<ReadFailure> firstFailure;
    for (const IconDirectoryEntry &entry : directory->entries) {
        ReadResult<CursorPicture> picture = readEntry(entry, file.size());
        if (picture)
            return picture;
        if (!firstFailure)
            firstFailure = picture.failure();
    }
    return *firstFailure;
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
