/*
 * Backs a dialog that lists icon libraries: it fills and formats rows, works out their sorted
 * order and manages the folders that archives unpack into. The row functions keep no state;
 * sorting takes a list of indexes and returns it rearranged, leaving the items where they are.
 * ArchiveCache does keep state: prepareFolder records each folder it makes in m_folders, and
 * removeAll, which the destructor also runs, deletes what is recorded there.
 */
#include "AddLibraries.h"

#include "base/FolderWalk.h"
#include "base/PathCodec.h"
#include "base/TextUtil.h"
#include "core/library/LibraryCategory.h"
#include "core/library/uCommon.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace zelicon::librarian {

namespace {

std::int64_t asSigned(std::uint64_t value)
{
    // A value above the signed maximum would turn negative in the cast, so it is capped first.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// Removes a folder and its content; links are removed as links (std::filesystem never follows them here).
void removeTree(const std::string &path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

} // namespace

void readAddLibraryItem(AddLibraryItem &item) { ReadLibraryCategory(item.path, item.category, item.sizeBytes); }

// The last digit is always written, so that nothing reads "0 bytes", not " bytes".
std::string librarySizeText(std::uint64_t sizeBytes) { return formatNumber(asSigned(sizeBytes), "###,###,###0") + " bytes"; }

std::string librariesTotalText(std::uint64_t count, std::uint64_t totalBytes)
{
    return "Total " + std::to_string(count) + " libraries, " + formatNumber(asSigned(totalBytes), "###,###,###,###0") +
           " bytes";
}

int compareAddLibraryItems(const AddLibraryItem &a, const AddLibraryItem &b, int column)
{
    switch (column) {
    case kFileNameColumn:
        return compareTextAscii(fileName(a.path), fileName(b.path));
    case kCategoryColumn:
        return compareTextAscii(a.category, b.category);
    case kFileSizeColumn:
        return a.sizeBytes < b.sizeBytes ? -1 : a.sizeBytes > b.sizeBytes ? 1 : 0;
    default:
        return 0;
    }
}

std::vector<std::size_t> sortedItemOrder(const std::vector<AddLibraryItem> &items, std::vector<std::size_t> order,
                                         int column, bool descending)
{
    // Descending tests c > 0 instead of reversing an ascending result, so equal rows keep their
    // given order in both directions. The values in `order` index `items` directly and must be in
    // range.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = compareAddLibraryItems(items[a], items[b], column);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

ArchiveCache::ArchiveCache(std::string cacheRoot) : m_root(std::move(cacheRoot)) {}

ArchiveCache::~ArchiveCache() { removeAll(); }

std::string ArchiveCache::prepareFolder(const std::string &zipPath)
{
    const std::string name(fileName(zipPath));
    std::string folder = joinPath(m_root, name);
    // Only folders of this run count as taken; one that merely exists on disk is cleared below and
    // reused.
    for (int n = 2; std::find(m_folders.begin(), m_folders.end(), folder) != m_folders.end(); ++n)
        folder = joinPath(m_root, name + "_" + std::to_string(n));
    // Left by an earlier run (or planted): whatever stands there goes, links as links.
    if (pathExists(folder))
        removeTree(folder);
    if (!ForceFolders(folder))
        return {};
    // Recorded only once it exists, so a failed attempt does not use up the name.
    m_folders.push_back(folder);
    return folder;
}

void ArchiveCache::emptyFolder(const std::string &folder)
{
    EmptyFolder(folder);
    // The folder walk leaves links to folders alone; they go as links.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        removeTree(it->path().string());
}

void ArchiveCache::removeAll()
{
    for (const std::string &folder : m_folders)
        removeTree(folder);
    m_folders.clear();
}

} // namespace zelicon::librarian
