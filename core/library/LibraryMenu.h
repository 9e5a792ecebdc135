#pragma once
// The content of a library menu: the library list file read into what the menu shows, one sub-menu per
// folder of the library tree and one entry per library, without widgets (the menu itself is TAddLibEx in
// core/ui). It reads the file through the list-file walker, so the menu sees the tree exactly as the
// Libraries pane does: no folders merged, no duplicates skipped, reading ended where the walker ends it.
// Pure functions over bytes and one file read; any thread.

#include "base/ByteReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

// The most of a list file a menu reads; a larger file gives an empty menu.
inline constexpr std::size_t kMaxLibraryListBytes = std::size_t(64) << 20;

struct LibraryMenuEntry {
    enum class Kind : std::uint8_t {
        FolderStart,  // opens a sub-menu captioned with the folder name as stored
        FolderEnd,    // closes the sub-menu opened last
        Library,      // an entry captioned with the library's file name without its extension
    };
    Kind kind = Kind::Library;
    std::string caption;
    int pathIndex = 0;  // a library's entry in LibraryMenuContent::paths
};

struct LibraryMenuContent {
    // Entry 0 is "None"; then the full path of every library, in menu order: the stored path trimmed and,
    // when it is relative, resolved below the library folder by the path codec, as the Libraries pane
    // resolves it.
    std::vector<std::string> paths{"None"};
    // In menu order; the root folder has no entry of its own, so its sub-folders and libraries come first.
    // Every FolderStart has its FolderEnd, also when the reading ended early.
    std::vector<LibraryMenuEntry> entries;
};

// The menu of a list file's bytes; relative library paths are resolved below `libraryRoot`. What was read
// before damage or the end of the data stays.
LibraryMenuContent readLibraryMenu(ByteView listFile, std::string_view libraryRoot);
// The same over a file: a missing, unreadable or too large file gives an empty menu.
LibraryMenuContent readLibraryMenuFile(const std::string &listFile, std::string_view libraryRoot);

} // namespace zelicon
