#include "FolderWalk.h"

#include "PathCodec.h"
#include "TextUtil.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

// Builds the entry for `name` of the folder open as `dirFd`, or false when it is not a listed kind. The
// calls take the name relative to the open folder, so the kernel does not walk the whole path again for
// every entry.
// `statError` is the errno when the entry itself could not be looked at.
bool describe(int dirFd, const std::string &folder, const char *name, const ListOptions &options, FolderEntry &entry,
              int &statError)
{
    entry.name = name;
    entry.path = joinPath(folder, entry.name);
    struct stat link {};
    if (fstatat(dirFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0) {
        statError = errno;
        return false;
    }
    struct stat st = link;
    if (S_ISLNK(link.st_mode)) {
        if (fstatat(dirFd, name, &st, 0) != 0)
            return false;  // a dangling link
        if (S_ISDIR(st.st_mode) && !options.folderLinksAsFolders)
            return false;  // a link to a folder: never followed
    }
    if (S_ISDIR(st.st_mode)) {
        entry.attributes = kFolderAttribute;
    } else if (S_ISREG(st.st_mode)) {
        entry.attributes = kArchiveAttribute;
        if (faccessat(dirFd, name, W_OK, 0) != 0)
            entry.attributes |= kReadOnlyAttribute;
        if (isHiddenName(entry.name))
            entry.attributes |= kHiddenAttribute;
        entry.sizeBytes = static_cast<std::uint64_t>(st.st_size);
    } else {
        return false;  // sockets, pipes, devices
    }
    entry.modifiedSeconds = st.st_mtim.tv_sec;
    return true;
}

bool byName(const FolderEntry &a, const FolderEntry &b)
{
    const int c = compareTextAscii(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
}

} // namespace

bool pathExists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::vector<FolderEntry> listFolder(const std::string &folder, const std::atomic<bool> *stop,
                                    const ListOptions &options)
{
    return readFolder(folder, stop, options).entries;
}

FolderListing readFolder(const std::string &folder, const std::atomic<bool> *stop, const ListOptions &options)
{
    FolderListing listing;
    std::vector<FolderEntry> &entries = listing.entries;
    const UniqueDir dir(opendir(folder.c_str()));
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    for (;;) {
        errno = 0;
        const dirent *d = readdir(dir.get());
        if (!d) {
            if (errno != 0)
                listing.error = errno;  // else the end of the listing
            break;
        }
        if (stopped(stop)) {
            entries.clear();
            break;
        }
        const std::string_view name = d->d_name;
        if (name == "." || name == "..")
            continue;
        FolderEntry entry;
        int statError = 0;
        if (describe(dirfd(dir.get()), folder, d->d_name, options, entry, statError))
            entries.push_back(std::move(entry));
        else if (statError == EACCES && listing.error == 0)
            listing.error = EACCES;  // names that can be read, in a folder that may not be searched
    }
    std::sort(entries.begin(), entries.end(), byName);
    return listing;
}

bool walkFolder(const std::string &folder, const WalkOptions &options,
                const std::function<WalkStep(const FolderEntry &)> &visit)
{
    // Each level keeps its listing and the position reached in it.
    struct Level {
        std::vector<FolderEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({listFolder(folder, options.stop), 0});
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        if (stopped(options.stop))
            return false;
        FolderEntry &entry = level.entries[level.next++];
        entry.depth = static_cast<int>(stack.size()) - 1;
        const WalkStep step = visit(entry);
        if (step == WalkStep::Stop)
            return false;
        if (step == WalkStep::Continue && entry.isFolder() && options.recursive) {
            std::string path = entry.path;
            stack.push_back({listFolder(path, options.stop), 0});
        }
    }
    return !stopped(options.stop);
}

} // namespace zelicon
