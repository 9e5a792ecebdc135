#pragma once
// Listing and walking folders.
//
// Entries come sorted by name ignoring ASCII case (exact byte order breaks ties), so "the first one found"
// is the same on every run. Only folders and regular files are listed: sockets, pipes and devices are
// skipped, and so are symbolic links to folders (never followed, so a link loop cannot trap a walk;
// a one-level listing may ask for them as folders, see ListOptions); a link to a regular file is listed
// as the file. Each entry carries the attribute word of the suite's walk
// convention: folders are exactly kFolderAttribute; files carry kArchiveAttribute, plus kReadOnlyAttribute
// when the user cannot write them and kHiddenAttribute when the name starts with ".". A walk keeps its
// own stack (no recursion on the call stack) and checks the stop flag before each entry.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

constexpr std::uint32_t kReadOnlyAttribute = 0x01;
constexpr std::uint32_t kHiddenAttribute = 0x02;
constexpr std::uint32_t kSystemAttribute = 0x04;
constexpr std::uint32_t kVolumeAttribute = 0x08;
constexpr std::uint32_t kFolderAttribute = 0x10;
constexpr std::uint32_t kArchiveAttribute = 0x20;
constexpr std::uint32_t kKnownAttributes = 0x3F;

// The walk convention: an entry with a bit outside kKnownAttributes is skipped; an entry is a folder
// exactly when its word is the folder bit alone.
constexpr bool hasOnlyKnownAttributes(std::uint32_t attributes) { return (attributes & ~kKnownAttributes) == 0; }
constexpr bool isFolderAttributes(std::uint32_t attributes) { return (attributes & kFolderAttribute) == attributes; }

struct FolderEntry {
    std::string name;            // without folder
    std::string path;            // folder + "/" + name
    std::uint32_t attributes = 0;
    std::uint64_t sizeBytes = 0;
    std::int64_t modifiedSeconds = 0;  // since the epoch
    int depth = 0;               // 0 for the entries of the walk's own folder

    bool isFolder() const { return isFolderAttributes(attributes); }
};

// Whether an entry of this name is hidden: on Linux, a name that starts with ".". Walks that look for
// icons or libraries do not descend into hidden folders below the one they were given.
inline bool isHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

// Whether anything (a file, a folder, a link, even a dangling one) has this name.
bool pathExists(const std::string &path);

// How a one-level listing treats links. A file pane that shows one folder at a time may list a link to a
// folder as the folder it points to: opening it lists one more level, which no loop can trap. Walks never
// take this option, so they still never follow a link.
struct ListOptions {
    bool folderLinksAsFolders = false;
};

// The entries of one folder, sorted; empty when it cannot be read or `stop` is set.
std::vector<FolderEntry> listFolder(const std::string &folder, const std::atomic<bool> *stop = nullptr,
                                    const ListOptions &options = {});

// One folder's listing and why it could not be read whole: `error` is 0, or the errno of opening or reading
// it, or EACCES when its entries cannot be looked at (a folder that may be read but not searched). The
// entries are those that could be read, sorted; none when `stop` is set.
struct FolderListing {
    std::vector<FolderEntry> entries;
    int error = 0;
};
FolderListing readFolder(const std::string &folder, const std::atomic<bool> *stop = nullptr,
                         const ListOptions &options = {});

enum class WalkStep { Continue, SkipFolder, Stop };

struct WalkOptions {
    bool recursive = true;
    const std::atomic<bool> *stop = nullptr;
};

// Visits every entry below `folder` depth first, a folder before its content; the visitor may skip a
// folder's content or stop the walk. Returns false when the walk was stopped.
bool walkFolder(const std::string &folder, const WalkOptions &options,
                const std::function<WalkStep(const FolderEntry &)> &visit);

} // namespace zelicon
