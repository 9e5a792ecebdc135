#pragma once
// The directory of an icon (.ico) or cursor (.cur) file, read in one place for every reader of such files
// (the icon importer, the image-format library, Convertor's cursors): a 6-byte header (reserved 0, type 1
// for icons or 2 for cursors, the number of images), then one 16-byte entry per image giving where its
// block lies in the file.
//
// A damaged image does not cost the file its others: every entry is handed on, and one whose block does
// not lie in the file is marked so, so that each reader takes every block that reads and can say how many
// it left out. Only a file whose header or directory itself is wrong fails. Pure; any thread.

#include "base/ByteReader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelicon {

inline constexpr std::uint16_t kIconFileType = 1;
inline constexpr std::uint16_t kCursorFileType = 2;

struct IconDirectoryEntry {
    std::uint8_t width = 0;   // 0 stands for 256
    std::uint8_t height = 0;
    std::uint8_t colourCount = 0;
    std::uint16_t planes = 0;    // a cursor's hot spot x
    std::uint16_t bitCount = 0;  // a cursor's hot spot y
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    // The block's bytes, borrowed from the file; none when they do not all lie in it.
    std::optional<ByteView> block;
};

struct IconDirectory {
    std::uint16_t type = 0;
    std::vector<IconDirectoryEntry> entries;  // every entry the header counts, in file order
};

// Reads the directory of `file`; `wantedType` 0 takes icons and cursors alike. Fails NotThisFormat for a
// reserved word other than 0 or a type other than 1 or 2 (or than the one wanted); TooLarge when the
// header counts more than `maxEntries` images; Truncated when the header or an entry is cut short; Corrupt
// when the blocks that lie in the file are together larger than it: the entries share bytes, which no real
// file does, and a reader would copy or decode one block again for each of them.
ReadResult<IconDirectory> readIconDirectory(ByteView file, std::uint16_t wantedType = 0,
                                            std::size_t maxEntries = 0xFFFF);

} // namespace zelicon
