/*
 * Reads the header and then the 16-byte entries through one reader, whose position carries on from
 * each entry to the next. The blocks are views into the file, so its bytes must outlive the
 * directory.
 */
#include "base/IconDirectory.h"

namespace zelicon {

namespace {

ReadResult<IconDirectoryEntry> readEntry(ByteReader &in, ByteView file)
{
    IconDirectoryEntry entry;
    std::uint8_t reserved = 0;
    if (!in.u8(entry.width) || !in.u8(entry.height) || !in.u8(entry.colourCount) || !in.u8(reserved) ||
        !in.u16le(entry.planes) || !in.u16le(entry.bitCount) || !in.u32le(entry.size) || !in.u32le(entry.offset))
        return in.failure();
    // An entry whose block lies outside the file keeps its numbers but gets no view, and reading
    // goes on.
    if (fits(entry.offset, entry.size, file.size()))
        entry.block = file.subspan(entry.offset, entry.size);
    return entry;
}

} // namespace

ReadResult<IconDirectory> readIconDirectory(ByteView file, std::uint16_t wantedType, std::size_t maxEntries)
{
    ByteReader in(file);
    std::uint16_t reserved = 0, count = 0;
    IconDirectory directory;
    if (!in.u16le(reserved) || !in.u16le(directory.type) || !in.u16le(count))
        return in.failure();
    if (reserved != 0 || (directory.type != kIconFileType && directory.type != kCursorFileType) ||
        (wantedType != 0 && directory.type != wantedType))
        return ReadFailure::notThisFormat(2);
    if (count > maxEntries)
        return ReadFailure::tooLarge(4);
    // The count is checked against the bytes left before anything is allocated for it.
    if (count > in.remaining() / 16)
        return ReadFailure::truncated(in.size());
    directory.entries.reserve(count);
    // 64 bits, as up to 65535 sizes of 32 bits each are summed.
    std::uint64_t blockBytes = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        ReadResult<IconDirectoryEntry> entry = readEntry(in, file);
        if (!entry)
            return entry.failure();
        if (entry->block)
            blockBytes += entry->size;
        directory.entries.push_back(std::move(entry.value()));
    }
    // Two entries naming the same 600 bytes of a 1000-byte file add up to 1200 and fail here.
    if (blockBytes > file.size())
        return ReadFailure::corrupt(6);
    return directory;
}

} // namespace zelicon
