/*
 * Reads a folder once and sends a row for each sub-folder, then for each file that passes the
 * filter and holds an icon. The two passes over one listing put folders ahead of files. Rows reach
 * the sink as they are found, on the calling thread, and a stop request is noticed between
 * entries. Files that can hold icon resources go to the caller's counter; others count as one icon
 * without being opened.
 */
#include "explorer/IconFileScan.h"

#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/library/UResourceFunction.h"
#include "platform/FileTypes.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelicon::explorer {

namespace {

QString translateText(const QString &text) { return Translate(text); }

// The type of each extension met in one scan, looked up once: a folder of many pictures asks the MIME
// database a few times instead of once per file.
class TypeCache {
public:
    // The reference stays valid while the cache lives: an unordered_map does not move its elements
    // when it grows, and m_folder is set once.
    const FileType &typeOf(const FolderEntry &entry)
    {
        if (entry.isFolder()) {
            if (!m_folder)
                m_folder = fileTypeOf(entry.path, true, &translateText);
            return *m_folder;
        }
        // Lower-cased so that ".PNG" and ".png" share an entry. The first file met with an
        // extension settles the type for the rest of the scan.
        const std::string extension = lowerAscii(fileExtension(entry.name));
        auto found = m_files.find(extension);
        if (found == m_files.end())
            found = m_files.emplace(extension, fileTypeOf(entry.path, false, &translateText)).first;
        return found->second;
    }

private:
    std::optional<FileType> m_folder;
    std::unordered_map<std::string, FileType> m_files;
};

TIconFileRow rowFor(const FolderEntry &entry, std::uint32_t count, TypeCache &types)
{
    const FileType &type = types.typeOf(entry);
    return {pathFromNative(entry.name), type.name, count, type.iconName, type.genericIconName};
}

} // namespace

std::size_t countFileIcons(const std::string &path) { return countIconGroupsInFile(path); }

bool passesFilter(std::string_view extension, std::string_view filter)
{
    const std::string ext = lowerAscii(trimmedView(extension));
    // The "*" and ";" make the match exact: ".jp" searches for "*.jp;" and does not hit "*.jpg;".
    // The filter is not lower-cased, so its patterns must be in lower case, and the last one needs
    // its ";" too. A file without an extension does not pass.
    return !ext.empty() && filter.find("*" + ext + ";") != std::string_view::npos;
}

bool countsIconResources(std::string_view extension)
{
    const std::string ext = lowerAscii(trimmedView(extension));
    return ext == ".exe" || ext == ".dll" || ext == ".cpl" || ext == ".ocx" || ext == ".icl";
}

ScanResult ScanIconFiles(const std::string &folder, const std::string &filter, const std::atomic<bool> &stop,
                         const IconCounter &count, const IconFileSink &sink)
{
    if (trimmedView(folder).empty() || trimmedView(filter).empty())
        return {};
    // The stop flag goes in as well, so that reading a large folder can be cut short, not just the
    // loops below.
    const FolderListing listing = readFolder(folder, &stop, {.folderLinksAsFolders = true});
    // An error does not end the scan here: entries read before it still become rows, and the
    // caller gets the error with the result.
    const ScanResult result{true, listing.error};
    const std::vector<FolderEntry> &entries = listing.entries;
    TypeCache types;
    // Relaxed order is enough, because the flag guards no other data.
    const auto stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
    // A Linux folder carries the folder bit alone, so every folder is a folder row.
    for (const FolderEntry &entry : entries) {
        if (stopped())
            return result;
        if (hasOnlyKnownAttributes(entry.attributes) && entry.isFolder())
            sink(rowFor(entry, 0, types));
    }
    for (const FolderEntry &entry : entries) {
        if (stopped())
            return result;
        if (!hasOnlyKnownAttributes(entry.attributes) || entry.isFolder())
            continue;
        const std::string_view extension = fileExtension(entry.name);
        if (!passesFilter(extension, filter))
            continue;
        // The filter is tested first because a count may have to open the file. An ".exe" without
        // icons gives 0 and gets no row; a ".png" gives 1.
        const std::size_t icons = countsIconResources(extension) ? count(entry.path) : 1;
        // The count is capped before the cast; otherwise a value above 32 bits would wrap, and
        // 4294967296 would show as 0.
        if (icons != 0)
            sink(rowFor(entry, static_cast<std::uint32_t>(std::min<std::size_t>(icons, UINT32_MAX)), types));
    }
    return result;
}

} // namespace zelicon::explorer
