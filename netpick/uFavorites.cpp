#include "netpick/uFavorites.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/FolderWalk.h"
#include "base/PathCodec.h"
#include "base/TextUtil.h"
#include "base/UniqueFd.h"
#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"
#include "netpick/BrowserRules.h"
#include "platform/XdgAssociations.h"

#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace zelicon::netpick {

namespace {

constexpr std::string_view kDesktopExtension = ".desktop";
constexpr std::string_view kShortcutExtension = ".url";

bool isLinkFileName(std::string_view name)
{
    const std::string_view extension = fileExtension(name);
    return sameTextAscii(extension, kShortcutExtension) || sameTextAscii(extension, kDesktopExtension);
}

std::string desktopLinkAddress(std::string_view text)
{
    DesktopEntryFile entry;
    entry.parse(text);
    if (entry.value("Desktop Entry", "Type").value_or(std::string()) != "Link")
        return {};
    return entry.value("Desktop Entry", "URL").value_or(std::string());
}

// An entry name that names exactly one entry of its folder.
bool isSingleEntryName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

} // namespace

std::string linkFileAddress(std::string_view fileName, std::string_view text)
{
    if (sameTextAscii(fileExtension(fileName), kDesktopExtension))
        return desktopLinkAddress(text);
    return IniFile::fromText(text).readUntrimmedString("InternetShortcut", "URL");
}

TFavorite::TFavorite(TFavorite *Parent, std::string Name) : Name(std::move(Name)), Parent(Parent)
{
    if (!Parent) {
        // Windows reads the name from the browser's toolbar settings; Linux has no such setting.
        LinksFolderName = kDefaultLinksFolderName;
        m_rootPath = AppPaths::dataFile(std::string(kFavoritesFolderName));
    }
}

TFavorite::TFavorite(std::string RootPath) : LinksFolderName(kDefaultLinksFolderName), m_rootPath(std::move(RootPath))
{
}

void TFavorite::Clear()
{
    Links = nullptr;
    m_folders.clear();
    m_items.clear();
    m_folderNames.clear();
    m_itemNames.clear();
}

std::string TFavorite::GetPath() const
{
    if (!Parent)
        return m_rootPath;
    const std::string parentPath = Parent->GetPath();
    return parentPath.empty() ? std::string() : joinPath(parentPath, Name);
}

TFavorite *TFavorite::GetFolder(int i) const
{
    return i >= 0 && i < FolderCount() ? m_folders[static_cast<std::size_t>(i)].get() : nullptr;
}

const TFavoriteItem *TFavorite::GetItem(int i) const
{
    return i >= 0 && i < ItemCount() ? &m_items[static_cast<std::size_t>(i)] : nullptr;
}

bool TFavorite::HasItem(std::string_view Name) const
{
    return m_itemNames.contains(std::string(Name));
}

bool TFavorite::HasFolder(std::string_view Name) const
{
    return m_folderNames.contains(std::string(Name));
}

void TFavorite::Scan()
{
    int depth = 0;
    for (const TFavorite *node = Parent; node; node = node->Parent)
        ++depth;
    scanAt(GetPath(), depth);
}

void TFavorite::scanAt(const std::string &path, int depth)
{
    Clear();
    if (path.empty())
        return;
    // listFolder lists no symbolic link to a folder, so a link loop cannot trap the scan, and no socket,
    // pipe or device; its order (sorted by name) is the tree's.
    const std::vector<FolderEntry> entries = listFolder(path);
    readItems(path, entries);
    for (const FolderEntry &entry : entries) {
        if (!entry.isFolder() || !hasOnlyKnownAttributes(entry.attributes) || depth >= kMaxFavoriteDepth)
            continue;
        TFavorite *folder = addFolderIn(path, entry.name);
        if (!folder)
            continue;
        if (!Parent && isLinksFolderName(entry.name))
            Links = folder;
        folder->scanAt(joinPath(path, entry.name), depth + 1);
    }
}

void TFavorite::readItems(const std::string &path, const std::vector<FolderEntry> &entries)
{
    // Each link file is opened inside the open folder rather than by its whole path: a scan runs on the
    // user-interface thread, and most of its time is the kernel's. The folder is closed before the
    // sub-folders are scanned, so a deep tree holds no descriptor per level.
    const UniqueFd folderFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const FolderEntry &entry : entries) {
        if (!entry.isFolder() && hasOnlyKnownAttributes(entry.attributes) && isLinkFileName(entry.name))
            addItemIn(path, entry.name, folderFd ? folderFd.get() : AT_FDCWD);
    }
}

bool TFavorite::isLinksFolderName(std::string_view name) const
{
    const std::string wanted = lowerAscii(trimmedView(LinksFolderName));
    return !wanted.empty() && lowerAscii(trimmedView(name)) == wanted;
}

bool TFavorite::AddItem(const std::string &FileName)
{
    return addItemIn(GetPath(), FileName, AT_FDCWD);
}

bool TFavorite::addItemIn(const std::string &folderPath, const std::string &fileName, int folderFd)
{
    if (HasItem(fileName)) {
        LastError = Translate("This URL is already exists");
        return false;
    }
    // A file that cannot be read, or is too large to be a link, holds no address.
    Bytes bytes;
    std::string readError;
    std::string address;
    const bool read = folderFd == AT_FDCWD
        ? readWholeFile(joinPath(folderPath, fileName), bytes, readError, kMaxLinkFileBytes)
        : readWholeFile(fileName, bytes, readError, kMaxLinkFileBytes, folderFd);
    if (read)
        address = linkFileAddress(fileName, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (trimmedView(address).empty()) {
        LastError = Translate("URL is empty");
        return false;
    }
    if (isScriptAddress(address)) {
        LastError = Translate("The address runs a script");
        return false;
    }
    m_items.push_back({fileName, std::move(address)});
    m_itemNames.insert(fileName);
    return true;
}

TFavorite *TFavorite::AddFolder(const std::string &Name)
{
    return addFolderIn(GetPath(), Name);
}

TFavorite *TFavorite::addFolderIn(const std::string &folderPath, const std::string &name)
{
    if (HasFolder(name)) {
        LastError = Translate("This folder is already exists");
        return nullptr;
    }
    bool made = !folderPath.empty() && isSingleEntryName(name);
    if (made) {
        const std::string path = joinPath(folderPath, name);
        std::error_code ec;
        made = std::filesystem::is_directory(path, ec) || std::filesystem::create_directories(path, ec);
    }
    if (!made) {
        LastError = Translate("Create favorite folder failed");
        return nullptr;
    }
    m_folders.push_back(std::make_unique<TFavorite>(this, name));
    m_folderNames.insert(name);
    return m_folders.back().get();
}

} // namespace zelicon::netpick
