#pragma once
// The library list file ("brill35.l40", its backup "brill35.b40", and the older "brill35.l35" layout):
// the walker that reads its records in file order and the writer that builds its bytes.
//
// Layout, little-endian: a node count (readers skip it), then the root's folder record. A folder record is
// its name, the number of its sub-folders, their records, the number of its libraries and their records;
// a library record is its stored path followed, in the current layout, by its icon count and open count.
// Strings are a 16-bit byte count and the bytes (ReadStr/WriteStr). The walker reports what it reads and
// keeps no tree of its own, so the Libraries pane and the library menus build what each needs. Pure
// functions over bytes; any thread.

#include "base/ByteReader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelicon {

// The library list file of the data folder, which Librarian's Libraries pane writes and the library menus
// of the companion programs read (found ignoring case).
inline constexpr const char *kLibraryListFile = "brill35.l40";

enum class ListLayout {
    Counts,    // .l40 / .b40: path, icon count, open count
    PathOnly,  // .l35 / .b35: path alone
};

// What the walker reports. Every folderStart is matched by a folderEnd, also when the read stops early.
class ListRecordVisitor {
public:
    virtual ~ListRecordVisitor() = default;
    // A folder record's name as stored (never blank); `depth` is 0 for the root.
    virtual void folderStart(const std::string &name, int depth) = 0;
    // A library record of the folder opened last: its stored path (never blank) and counts (0 in the
    // path-only layout).
    virtual void library(const std::string &storedPath, std::int32_t iconCount, std::int32_t openCount) = 0;
    virtual void folderEnd() = 0;
};

// Folder records nest at most this deep below the root; a deeper one ends the read.
inline constexpr int kMaxListDepth = 256;

// Walks the records of a list file. A blank folder name or library path ends the whole read, as the end of
// the data, a record cut short or nesting past kMaxListDepth do. Negative counts mean none. True when the
// root record was read to its end.
bool walkLibraryList(ByteView data, ListLayout layout, ListRecordVisitor &visitor);

// Builds a list file in the current layout. The caller walks its tree in file order: folderStart with the
// number of sub-folders, those folders' records, then libraries with the folder's library count and each
// library's stored path and counts.
class LibraryListWriter {
public:
    explicit LibraryListWriter(std::int32_t nodeCount);

    void folderStart(std::string_view name, std::int32_t folderCount);
    void libraries(std::int32_t libraryCount);
    void library(std::string_view storedPath, std::int32_t iconCount, std::int32_t openCount);

    Bytes take() { return m_out.take(); }

private:
    ByteWriter m_out;
};

} // namespace zelicon
