#pragma once
// What the add-libraries dialog decides, without widgets: the libraries it lists with their catalogue
// folders and sizes, the texts of its rows and total, the order its columns sort in, and the cache folders
// its archives unpack into.
//
// Plain values and functions; ArchiveCache belongs to one dialog run and to the UI thread (its folders
// are made before a worker unpacks into them and removed after the worker has ended).

#include <cstdint>
#include <string>
#include <vector>

namespace zelicon::librarian {

// One library listed for adding.
struct AddLibraryItem {
    std::string path;             // native
    std::string category = "\\";  // the catalogue folder the file names for itself
    std::uint64_t sizeBytes = 0;
    bool fromArchive = false;     // unpacked into a cache folder, which goes when the dialog closes
};

enum AddLibraryColumn { kFileNameColumn = 0, kCategoryColumn = 1, kFileSizeColumn = 2 };

// Reads the catalogue folder and the size of the item's file.
void readAddLibraryItem(AddLibraryItem &item);

// "1,234 bytes"; a size of 0 gives " bytes".
std::string librarySizeText(std::uint64_t sizeBytes);
// "Total 3 libraries, 1,234,567 bytes".
std::string librariesTotalText(std::uint64_t count, std::uint64_t totalBytes);
// The rows' comparison for a column: names and catalogue folders ignoring ASCII case, sizes as numbers;
// <0, 0 or >0. Descending negates it.
int compareAddLibraryItems(const AddLibraryItem &a, const AddLibraryItem &b, int column);
// The indexes of `items` in the order of the column (stable: equal rows keep their order).
std::vector<std::size_t> sortedItemOrder(const std::vector<AddLibraryItem> &items, std::vector<std::size_t> order,
                                         int column, bool descending);

// The cache folders of one dialog run, below the data folder's Cache. An archive gets the folder of its
// file name (icons.zip unpacks into Cache/icons.zip); a second archive of the same name in the same run
// gets icons.zip_2, then icons.zip_3, so rows listed from the first keep their files. A folder left by an
// earlier run is emptied first. Removing never follows a link: a planted link is removed as a link.
class ArchiveCache {
public:
    explicit ArchiveCache(std::string cacheRoot);
    ~ArchiveCache();
    ArchiveCache(const ArchiveCache &) = delete;
    ArchiveCache &operator=(const ArchiveCache &) = delete;

    // A new, empty folder for the archive, remembered for removal; empty when it cannot be made.
    std::string prepareFolder(const std::string &zipPath);
    // Empties one of the folders (a refused archive leaves nothing behind).
    void emptyFolder(const std::string &folder);
    // Removes every remembered folder with its content.
    void removeAll();
    const std::vector<std::string> &folders() const { return m_folders; }

private:
    std::string m_root;
    std::vector<std::string> m_folders;
};

} // namespace zelicon::librarian
