#pragma once
// The icon resources of executables: reading them from 32-bit and 64-bit (PE) and 16-bit (NE) files,
// and laying out an icon library as a minimal 32-bit executable.
//
// Readers work on the whole file in memory and check every offset, size and count against it; a bad or
// truncated file fails with the reader's text and never reads past the end. The same walk answers the cheap
// question (how many icon groups) and the full one (every image's bytes), so the two never disagree.
// Pure functions over byte buffers, except countIconGroupsInFile; any thread.

#include "base/ByteReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelicon {

// The icon library reader's failure texts: English patterns, which TQVIcl fills with the file's path
// through TranslateFormat, so that a user learns which file failed in a text that reads wherever no CJK
// font is installed. The PE reader's failures carry the pattern alone (it knows bytes, not files).
inline constexpr const char *kPeCannotOpen = "Cannot open file: %s";
inline constexpr const char *kPeNotRecognised = "The format of %s is not recognised.";
inline constexpr const char *kPeNotWin32 = "%s is not a Win32 executable file.";
inline constexpr const char *kPeNoResources = "No resources were found in %s.";

// One icon group found in an executable: its images as icon image blocks, in group order. The blocks are
// views into the bytes read, which the caller keeps alive as long as it uses them.
struct ResourceIcon {
    std::vector<ByteView> images;
    std::size_t groupIndex = 0;  // the group's position among all groups of the file (names bind to it)
};

struct ExecutableIcons {
    std::vector<ResourceIcon> icons;   // groups with at least one readable image, in directory order
    std::optional<Bytes> nameBlock;    // the name block (PE: first language of type 301's first id)
    std::size_t groupCount = 0;        // every group entry, readable or not
    // A directory, group or image lay past the end of the file: it was cut short, and what it still
    // holds was read.
    bool damaged = false;
};

// CountGroups: the group count only. NameBlock: the group count and the name block, no images.
// Everything: the groups' images too.
enum class ReadDepth { CountGroups, NameBlock, Everything };

// Which groups a read takes the images of, by group position (ResourceIcon::groupIndex); empty: every group.
using GroupFilter = std::function<bool(std::size_t groupIndex)>;

// Reads the icon groups of a PE file; only the groups `wanted` takes have their images read. A failure
// carries one of the kPe… patterns as its message, the file's name still to be filled in.
ReadResult<ExecutableIcons> readPeIcons(ByteView file, ReadDepth depth = ReadDepth::Everything,
                                        const GroupFilter &wanted = {});
// Reads the icon groups of an NE file; its name block is the resident-name table, ordinals skipped.
ReadResult<ExecutableIcons> readNeIcons(ByteView file, ReadDepth depth = ReadDepth::Everything);
// The PE read, and when it fails the NE read; `peFailure` gets the PE read's pattern when it failed.
ReadResult<ExecutableIcons> readExecutableIcons(ByteView file, std::string &peFailure);
// The number of icon groups of a PE or NE file, walking only the resource directory; 0 for other files.
std::size_t countIconGroups(ByteView file);
// The same count for a file on disk, read through a mapping so that only the pages the walk touches are
// read; 0 also for a file that cannot be read.
std::size_t countIconGroupsInFile(const std::string &path);

// The names and catalogue of a name block: strings (a length byte and that many bytes, cut at a 0 byte)
// until a length of 0; strings before "ICL" are ignored, later ones name the icons in order; the string
// after "QRZCAT:" is the catalogue. Names are UTF-8 (Windows-1252 when not valid UTF-8).
struct NameBlock {
    std::vector<std::string> names;
    std::optional<std::string> catalogue;
};
NameBlock parseNameBlock(ByteView block, std::size_t iconCount);

// What the library writer needs of one image: its block and the fields of its header.
struct LibraryImage {
    ByteView block;
    int width = 0;        // header width (PNG: from its header)
    int height = 0;       // image height (header height / 2)
    int planes = 1;
    int bitCount = 0;
};
struct LibraryIcon {
    std::string name;
    std::vector<LibraryImage> images;
};

// The name block written for `icons`: "ICL", each name trimmed (or "Icon n" when blank; at most 255 bytes),
// then "QRZCAT:" and the catalogue when the trimmed catalogue is not empty and fits a string (255 bytes).
Bytes buildNameBlock(const std::vector<LibraryIcon> &icons, const std::string &catalogue);

// The whole library file. `dayCount` is the time stamp: days from 1 January 0001 to the date, plus 1.
Bytes buildLibraryFile(const std::vector<LibraryIcon> &icons, const std::string &catalogue, std::uint32_t dayCount);

// The same file in the order it is written, without joining the image blocks into one buffer: `head`
// (headers, resource directories, data entries), then every image block in icon order, then `tail`
// (group directories, name block, padding).
struct LibraryFileParts {
    Bytes head;
    Bytes tail;
};
LibraryFileParts buildLibraryFileParts(const std::vector<LibraryIcon> &icons, const std::string &catalogue,
                                       std::uint32_t dayCount);
// The file's pieces in order: `parts.head`, the blocks of `icons`, `parts.tail`.
std::vector<ByteView> libraryFileViews(const LibraryFileParts &parts, const std::vector<LibraryIcon> &icons);

// Today's day count by the system clock.
std::uint32_t dayCountToday();

} // namespace zelicon
