/*
 * Imports icons from a legacy library by walking its bytes once, front to back, through one
 * bounds-checked reader. Load only fetches the file and hands it to LoadFromMemory, which checks
 * the header, then reads the strings, the lock block and the icon records in stream order. The
 * list is untouched until everything before the records has been read, so a false return adds no
 * icons.
 */
#include "uQVIlb.h"

#include "base/AtomicFile.h"
#include "base/ByteReader.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uLibList.h"

#include <cstring>
#include <memory>

namespace zelicon {

namespace {

constexpr char kSignature[] = "QVSOFT_GLYPHWORK_LIBRARY";
constexpr std::size_t kMaxHeaderString = 255;

struct Header {
    std::uint16_t version = 0;
    std::uint16_t lengths[5] = {};
    std::uint16_t iconCount = 0;
};

// The header; false when it is not a legacy library's.
bool readHeader(ByteReader &in, Header &header)
{
    ByteView signature;
    std::uint8_t unused = 0;
    std::uint16_t reserved = 0;
    // 25 bytes hold the 24 signature characters and their closing 0; without that 0 the comparison
    // below sees 25 characters and fails.
    if (!in.bytes(25, signature) || !in.u8(unused) || !in.u16le(header.version) || !in.u16le(reserved))
        return false;
    for (std::uint16_t &length : header.lengths) {
        if (!in.u16le(length))
            return false;
    }
    if (!in.u16le(header.iconCount))
        return false;
    // The signature compares with case, up to its first 0 byte.
    const std::string_view text(reinterpret_cast<const char *>(signature.data()), signature.size());
    if (text.substr(0, text.find('\0')) != kSignature || header.version > 2 || reserved != 0)
        return false;
    // Only the first four lengths are held below 100; the fifth may be any 16-bit value.
    for (int i = 0; i < 4; ++i) {
        if (header.lengths[i] >= 100)
            return false;
    }
    return true;
}

} // namespace

TQVIlb::TQVIlb(std::string fileName) : FileName(std::move(fileName)) {}

bool TQVIlb::Load(const std::string &fileName, TQVIconList &list, int &count)
{
    count = 0;
    Bytes file;
    if (!readWholeFile(fileName, file, LastError))
        return false;
    return LoadFromMemory(file, list, count);
}

bool TQVIlb::LoadFromMemory(ByteView file, TQVIconList &list, int &count)
{
    count = 0;
    ByteReader in(file);
    Header header;
    if (!readHeader(in, header)) {
        LastError = Translate("The file is not icon library");
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        // Consumes the full stored length but keeps at most 255 bytes, so a fifth string of 300
        // still leaves the reader at the next field.
        if (!ReadFixedText(in, header.lengths[i], kMaxHeaderString, HeaderStrings[i])) {
            LastError = Translate("The file is not icon library");
            return false;
        }
    }
    Locked = false;
    LockText.clear();
    if (header.version >= 2) {
        std::uint8_t locked = 0, length = 0;
        if (!in.u8(locked) || !in.u8(length) || !ReadFixedText(in, length, kMaxHeaderString, LockText)) {
            LastError = Translate("The file is not icon library");
            return false;
        }
        // The lock text is read whatever this byte holds, since the records start after it.
        Locked = locked == 1;
    }
    for (std::uint16_t i = 0; i < header.iconCount && !in.atEnd(); ++i) {
        auto icon = std::make_unique<TQVIcon>();
        const bool read = icon->LoadFromStream(in);
        if (in.failed())
            break;  // the file ends inside this record: keep what came before
        // The reader is still good here, so only this record is dropped and count stays in step
        // with the icons added.
        if (!read)
            continue;
        icon->SetModified(false);
        list.Add(std::move(icon));
        ++count;
    }
    return true;
}

} // namespace zelicon
