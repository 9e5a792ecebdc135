#pragma once
// The stream helpers of the library list file, and library paths relative to the Library folder.
//
// The Library folder lies in the data folder (AppPaths). Stored library paths keep their Windows form
// ("\Sub\a.icl" below the Library folder, anything else a full path); the path codec converts them.
// Stream helpers read through the bounds-checked reader: a read past the end returns false and leaves
// the reader failed, so a list stops where its data stops. Any thread.

#include "base/ByteReader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelicon {

inline constexpr std::size_t kMaxListStringBytes = 2048;

// A 16-bit length and that many bytes; the whole length is consumed, at most 2048 bytes are kept.
bool ReadStr(ByteReader &in, std::string &out);
// A length byte and that many bytes.
bool ReadShortStr(ByteReader &in, std::string &out);
bool ReadInt(ByteReader &in, std::int32_t &out);
bool ReadByte(ByteReader &in, std::uint8_t &out);
// A 16-bit length (the text up to its first 0 byte, at most 65535 bytes, never a cut character) and the bytes.
void WriteStr(ByteWriter &out, std::string_view text);
void WriteInt(ByteWriter &out, std::int32_t value);

// The Library folder: the data folder's "Library".
std::string LibraryFolder();
// A stored library path as a native path: full paths as they stand, others below the Library folder.
std::string ResolveLibraryPath(std::string_view path);
// A native path below the Library folder in its stored form ("\Sub\a.icl"); other paths as they stand.
std::string MakeLibraryPathRelative(std::string_view path);
// Places a copy of `file` in the Library folder below `subFolder` (a catalogue text such as "\Web\Icons",
// confined to the Library folder) under a name not yet taken; a file already below the Library folder is
// not copied. True with `newPath` set on success.
bool CopyIntoLibraryFolder(const std::string &file, std::string_view subFolder, std::string &newPath);

} // namespace zelicon
