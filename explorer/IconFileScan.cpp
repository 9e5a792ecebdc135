#include "explorer/IconFileScan.h"

#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/library/UResourceFunction.h"
#include "platform/FileTypes.h"

#include <algorithm>
#include <vector>

namespace zelicon {

namespace {

QString translateText(const QString &text) { return Translate(text); }

TIconFileRow rowFor(const FolderEntry &entry, std::uint32_t count)
{
    const FileType type = fileTypeOf(entry.path, count == 0, &translateText);
    return {QString::fromStdString(entry.name), type.name, count, type.iconName, type.genericIconName};
}

} // namespace

std::size_t countFileIcons(const std::string &path) { return countIconGroupsInFile(path); }

bool passesFilter(std::string_view extension, std::string_view filter)
{
    const std::string ext = lowerAscii(trimmedView(extension));
    return !ext.empty() && filter.find("*" + ext + ";") != std::string_view::npos;
}

bool countsIconResources(std::string_view extension)
{
    const std::string ext = lowerAscii(trimmedView(extension));
    return ext == ".exe" || ext == ".dll" || ext == ".cpl" || ext == ".ocx" || ext == ".icl";
}

bool ScanIconFiles(const std::string &folder, const std::string &filter, const std::atomic<bool> &stop,
                   const IconCounter &count, const IconFileSink &sink)
{
    if (trimmedView(folder).empty() || trimmedView(filter).empty())
        return false;
    const std::vector<FolderEntry> entries = listFolder(folder, &stop, {.folderLinksAsFolders = true});
    const auto stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
    // A Linux folder carries the folder bit alone, so every folder is a folder row.
    for (const FolderEntry &entry : entries) {
        if (stopped())
            return true;
        if (hasOnlyKnownAttributes(entry.attributes) && entry.isFolder())
            sink(rowFor(entry, 0));
    }
    for (const FolderEntry &entry : entries) {
        if (stopped())
            return true;
        if (!hasOnlyKnownAttributes(entry.attributes) || entry.isFolder())
            continue;
        const std::string_view extension = fileExtension(entry.name);
        if (!passesFilter(extension, filter))
            continue;
        const std::size_t icons = countsIconResources(extension) ? count(entry.path) : 1;
        if (icons != 0)
            sink(rowFor(entry, static_cast<std::uint32_t>(std::min<std::size_t>(icons, UINT32_MAX))));
    }
    return true;
}

} // namespace zelicon
