// H11: the image list as an .ico file.
#include "IcoWrite.h"

#include "LastError.h"
#include "QVIcon.h"

#include "base/AtomicFile.h"

namespace qvicon {

namespace {

constexpr std::size_t kIcoHeaderBytes = 6;
constexpr std::size_t kDirEntryBytes = 16;
constexpr std::size_t kImageSizeField = 20;  // offset of the header's image-size field in a block


void writeDirEntry(zelicon::ByteWriter &out, const IconImageEntry &entry, std::uint64_t offset)
{
    const PlanesAndDepth pd = planesAndDepth(entry);
    WriteIconDirFields(out, entry.Width, entry.Height, pd.planes, pd.bitCount, entry.ImageSize);
    out.u32le(static_cast<std::uint32_t>(offset));
}

// The block as it goes into the file: a bitmap with its image-size field 0; the caller's block is left alone.
void writeBlock(zelicon::ByteWriter &out, const IconImageEntry &entry)
{
    const std::size_t start = out.size();
    out.bytes(entryBytes(entry));
    if (inspectBlock(entryBytes(entry)).kind == BlockKind::Bitmap)
        out.patchU32le(start + kImageSizeField, 0);
}

} // namespace

PlanesAndDepth planesAndDepth(const IconImageEntry &entry)
{
    // From what the entry's check found, so that writing a directory reads no block: a checked bitmap has
    // one plane, so its depth is the entry's.
    if (entry.Kind == BlockKind::Png)
        return {1, 32};
    if (entry.Kind == BlockKind::Bitmap)
        return {1, static_cast<std::uint16_t>(entry.BitCount)};
    return {};  // a block that failed the check says nothing trustworthy about itself
}

void WriteIconDirFields(zelicon::ByteWriter &out, int width, int height, std::uint16_t planes, std::uint16_t bitCount,
                        std::uint32_t bytes)
{
    const unsigned bits = unsigned(planes) * bitCount;
    out.u8(static_cast<std::uint8_t>(width & 0xFF));  // 256 is written as 0
    out.u8(static_cast<std::uint8_t>(height & 0xFF));
    out.u8(bits < 8 ? static_cast<std::uint8_t>(1u << bits) : 0);
    out.u8(0);
    out.u16le(planes);
    out.u16le(bitCount);
    out.u32le(bytes);
}

void WriteIcoHeader(zelicon::ByteWriter &out, std::uint16_t count)
{
    out.u16le(0);
    out.u16le(1);
    out.u16le(count);
}

std::uint64_t IcoImageOffset(const IconImageList &list, std::size_t n)
{
    std::uint64_t offset = kIcoHeaderBytes + kDirEntryBytes * std::uint64_t(list.Count());
    for (std::size_t i = 0; i < n; ++i)
        offset += list.Entries[i].ImageSize;
    return offset;
}

int H11(const IconImageList *List, const std::string &Path)
{
    // The count field has 16 bits and the offsets 32: a list beyond them cannot be written truthfully.
    const std::size_t count = List->Entries.size();
    if (count > 0xFFFF || IcoImageOffset(*List, count) > 0xFFFFFFFFu) {
        setLastError(kErrorWritingIco);
        return 0;
    }
    zelicon::ByteWriter out;
    WriteIcoHeader(out, static_cast<std::uint16_t>(count));
    std::uint64_t offset = IcoImageOffset(*List, 0);
    for (const IconImageEntry &entry : List->Entries) {
        writeDirEntry(out, entry, offset);
        offset += entry.ImageSize;
    }
    for (const IconImageEntry &entry : List->Entries)
        writeBlock(out, entry);

    zelicon::AtomicFile file(Path);
    if (!file.open()) {
        setLastError(kErrorOpeningForWriting, file.error());
        return 0;
    }
    if (!file.write(out.view()) || !file.commit()) {
        setLastError(kErrorWritingIco, file.error());
        return 0;
    }
    return 1;
}

} // namespace qvicon
