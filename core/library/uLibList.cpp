#include "uLibList.h"

#include "uCommon.h"

#include "base/AppPaths.h"
#include "base/PathCodec.h"
#include "base/TextUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

bool readString(ByteReader &in, std::size_t length, std::size_t keep, std::string &out)
{
    ByteView bytes;
    if (!in.bytes(length, bytes))
        return false;
    const std::string raw(reinterpret_cast<const char *>(bytes.data()), std::min(length, keep));
    out = textFromFileBytes(raw.substr(0, raw.find('\0')));
    return true;
}

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Copies `from` to `to`, failing when `to` exists; a partial copy is removed.
bool copyExclusive(const std::string &from, const std::string &to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (!ok && out >= 0)
        ::unlink(to.c_str());
    return ok;
}

bool isBelow(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() + 1 && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

} // namespace

bool ReadStr(ByteReader &in, std::string &out)
{
    std::uint16_t length = 0;
    return in.u16le(length) && readString(in, length, kMaxListStringBytes, out);
}

bool ReadShortStr(ByteReader &in, std::string &out)
{
    std::uint8_t length = 0;
    return in.u8(length) && readString(in, length, 255, out);
}

bool ReadInt(ByteReader &in, std::int32_t &out) { return in.i32le(out); }
bool ReadByte(ByteReader &in, std::uint8_t &out) { return in.u8(out); }

void WriteStr(ByteWriter &out, std::string_view text)
{
    const std::string cut = truncatedUtf8(text.substr(0, text.find('\0')), 65535);
    out.u16le(static_cast<std::uint16_t>(cut.size()));
    out.bytes(asBytes(cut));
}

void WriteInt(ByteWriter &out, std::int32_t value) { out.i32le(value); }

std::string LibraryFolder() { return joinPath(AppPaths::dataFolder(), "Library"); }

std::string ResolveLibraryPath(std::string_view path) { return storedToNative(path, LibraryFolder()); }

std::string MakeLibraryPathRelative(std::string_view path) { return nativeToStored(path, LibraryFolder()); }

bool CopyIntoLibraryFolder(const std::string &file, std::string_view subFolder, std::string &newPath)
{
    const std::string library = LibraryFolder();
    const std::string source = trimmed(file);
    if (isBelow(source, library)) {
        newPath = source;
        return true;
    }
    // The sub-folder comes from a library's catalogue text: only plain names, never a way out of Library.
    std::string target = library;
    for (const std::string &part : storedPathParts(subFolder)) {
        if (part != "." && part != "..")
            target = joinPath(target, part);
    }
    if (!ForceFolders(target))
        return false;
    const auto slash = source.find_last_of('/');
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    const std::string_view ext = fileExtension(name);
    const std::string stem = name.substr(0, name.size() - ext.size());
    std::string candidate = joinPath(target, name);
    for (int n = 1; exists(candidate); ++n)
        candidate = joinPath(target, stem + std::to_string(n) + std::string(ext));
    if (!copyExclusive(source, candidate))
        return false;
    newPath = candidate;
    return true;
}

} // namespace zelicon
