// H5 and H7: .bmp files into packed bitmaps. One parser serves the size query and the copy, from a file
// read whole or from memory, so both always agree.
#include "QVIcon.h"

#include "LastError.h"

#include "base/AtomicFile.h"

#include <cstring>

namespace qvicon {

using zelicon::ByteReader;
using zelicon::fits;

namespace {

// The five header fields parseBmp reads add up to this: 2 + 4 + 2 + 2 + 4 bytes.
constexpr std::size_t kFileHeaderBytes = 14;
// The file holds 0x42 then 0x4D, which a little-endian read turns into 0x4D42.
constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"

// Where the parts of a checked .bmp file lie.
struct BmpParts {
    std::size_t tableBytes = 0;
    // Counted from the start of the file, not from the start of the packed bitmap.
    std::size_t rowsOffset = 0;
    std::size_t rowsBytes = 0;
    std::uint32_t packedSize = 0;
};

// The parts of the file, or the text of the first fault found.
ReadResult<BmpParts> parseBmp(ByteView file)
{
    ByteReader in(file);
    std::uint16_t signature = 0, reserved1 = 0, reserved2 = 0;
    std::uint32_t fileSize = 0, pixelOffset = 0;
    in.u16le(signature);
    // Read to step past it: the range checks below use the real length of `file`, not this stored
    // one.
    in.u32le(fileSize);
    in.u16le(reserved1);
    in.u16le(reserved2);
    if (!in.u32le(pixelOffset))
        return in.failure(std::string(kErrorReadingFile));
    if (signature != kBmpSignature || reserved1 != 0 || reserved2 != 0)
        return ReadFailure::notThisFormat(0, std::string(kNotBmpFile));
    const auto header = readDibHeader(file.subspan(kFileHeaderBytes));
    if (!header)
        return ReadFailure::truncated(kFileHeaderBytes, std::string(kErrorReadingFile));
    // Exactly one header size passes, so longer headers get the same refusal as the shorter OS/2
    // one.
    if (header->size != kInfoHeaderBytes)
        return ReadFailure::notThisFormat(kFileHeaderBytes, std::string(kOs2BmpNotSupported));
    // Top-down and compressed rows would be copied as if they were plain bottom-up rows: refused.
    const DibHeader &h = header.value();
    if (h.width < 1 || h.width > kMaxBitmapSide || h.height < 1 || h.height > kMaxBitmapSide || h.compression != 0
        || h.planes != 1 || !(h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16
                              || h.bitCount == 24 || h.bitCount == 32))
        return ReadFailure::corrupt(kFileHeaderBytes, std::string(kErrorReadingFile));

    BmpParts parts;
    parts.tableBytes = DibColorTableBytes(h);
    const std::size_t tableOffset = kFileHeaderBytes + kInfoHeaderBytes;
    // Both sides were limited above, and the product is taken in 64 bits.
    parts.rowsBytes = static_cast<std::size_t>(DibRowBytes(h) * std::uint64_t(h.height));
    // A zero offset means the rows follow the colour table directly. With no table, that is byte
    // 54: 14 of file header and 40 of info header.
    parts.rowsOffset = pixelOffset != 0 ? pixelOffset : tableOffset + parts.tableBytes;
    // copyPacked checks nothing itself, so both of its source ranges must be proved to lie inside
    // the file here.
    if (!fits(tableOffset, parts.tableBytes, file.size()) || !fits(parts.rowsOffset, parts.rowsBytes, file.size()))
        return ReadFailure::truncated(tableOffset, std::string(kErrorReadingFile));
    // Summed in 64 bits so that it cannot wrap before the comparison. The 14-byte file header is
    // not counted, as it is not copied.
    const std::uint64_t packedSize = std::uint64_t(kInfoHeaderBytes) + parts.tableBytes + parts.rowsBytes;
    if (packedSize > 0xFFFFFFFFu)
        return ReadFailure::tooLarge(kFileHeaderBytes, std::string(kErrorReadingFile));
    parts.packedSize = static_cast<std::uint32_t>(packedSize);
    return parts;
}

// `parts` must come from parseBmp on this same `file`, and `dst` must have room for
// parts.packedSize bytes.
void copyPacked(ByteView file, const BmpParts &parts, std::byte *dst)
{
    std::memcpy(dst, file.data() + kFileHeaderBytes, kInfoHeaderBytes + parts.tableBytes);
    // The rows go straight after the table, so a gap that the file leaves between them disappears.
    std::memcpy(dst + kInfoHeaderBytes + parts.tableBytes, file.data() + parts.rowsOffset, parts.rowsBytes);
}

} // namespace

// A null Dst asks for the size through *Size; otherwise *Size is read as the capacity of Dst. Both
// calls read and parse the file afresh, so the copy is measured against the file as it is then.
int H5(const std::string &Path, std::byte *Dst, std::uint32_t *Size)
{
    Bytes file;
    std::string error;
    if (!zelicon::readWholeFile(Path, file, error)) {
        setLastError(kErrorOpeningFile);
        return 0;
    }
    const auto parts = parseBmp(file);
    if (!parts) {
        setLastError(parts.failure().message);
        return 0;
    }
    if (Dst == nullptr) {
        *Size = parts->packedSize;
        return 1;
    }
    if (!hasRoom(*Size, parts->packedSize))
        return 0;
    copyPacked(file, parts.value(), Dst);
    return 1;
}

int H7(ByteView Bmp, std::byte *Dst, std::uint32_t *Size)
{
    // The capacity is saved before *Size is cleared; a failed call thus reports 0, and a
    // successful one the packed size, with or without a copy.
    const std::uint32_t capacity = *Size;
    *Size = 0;
    const auto parts = parseBmp(Bmp);
    if (!parts) {
        setLastError(parts.failure().message);
        return 0;
    }
    if (Dst != nullptr) {
        if (!hasRoom(capacity, parts->packedSize))
            return 0;
        copyPacked(Bmp, parts.value(), Dst);
    }
    *Size = parts->packedSize;
    return 1;
}

} // namespace qvicon
