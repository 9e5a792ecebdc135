#pragma once
// Netpick's favourites: the folder "Favorites" in the data folder read into a tree, one TFavorite per
// folder with its sub-folders and its favourites. A favourite is a link file: an Internet Shortcut (".url",
// section [InternetShortcut], key URL, read as an ini file, so a Favorites folder copied from Windows works
// unchanged) or a Desktop Entry link (".desktop" of Type=Link, as desktops write them when a web link is
// dropped into a folder). The root also finds the Links folder, whose favourites become the Links bar.
//
// The tree is rebuilt from disk by Scan; nothing is written to the favourites except a folder that AddFolder
// creates. A node owns its sub-folders and items; Parent and Links only point into the tree, and every Scan
// frees the nodes below the one scanned. Plain objects of the user-interface thread.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelicon {
struct FolderEntry;
} // namespace zelicon

namespace zelicon::netpick {

// The favourites' folder, inside the data folder.
inline constexpr std::string_view kFavoritesFolderName = "Favorites";
// The Links folder's name when nothing else sets it.
inline constexpr std::string_view kDefaultLinksFolderName = "Links";
// Folders nested deeper than this below the root are not read.
inline constexpr int kMaxFavoriteDepth = 256;
// A link file larger than this is not read; it is left out like one without an address.
inline constexpr std::size_t kMaxLinkFileBytes = 64 * 1024;

struct TFavoriteItem {
    std::string Name;  // the link file's name with its extension, no folder
    std::string URL;   // the address as the file holds it, blanks around it kept
};

class TFavorite {
public:
    // A node named Name below Parent; without a parent, the root at the data folder's "Favorites" (the
    // path as it is when the root is made, whether or not the folder exists).
    TFavorite(TFavorite *Parent, std::string Name);
    // A root at RootPath, kept exactly as given.
    explicit TFavorite(std::string RootPath);
    TFavorite(const TFavorite &) = delete;
    TFavorite &operator=(const TFavorite &) = delete;

    std::string Name;               // the folder's name, empty for the root
    TFavorite *Parent = nullptr;    // none for the root
    std::string LastError;          // the text of the last failed AddItem or AddFolder
    std::string LinksFolderName;    // root only
    TFavorite *Links = nullptr;     // root only: the Links node of the last scan, or none

    // Frees every item and sub-folder (and so Links).
    void Clear();
    // The folder's full path: the root's own, else the parent's joined with Name; empty when the
    // parent's is.
    std::string GetPath() const;
    // Rebuilds this node and everything below it from disk.
    void Scan();

    int FolderCount() const { return static_cast<int>(m_folders.size()); }
    TFavorite *GetFolder(int i) const;
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    const TFavoriteItem *GetItem(int i) const;

    // Names compare exactly, as paths do: "A.url" and "a.url" are two favourites.
    bool HasItem(std::string_view Name) const;
    bool HasFolder(std::string_view Name) const;
    // Reads the link file FileName of this folder into a new item; false with LastError set when the name
    // is taken or the file holds no address or a script ("javascript:") address.
    bool AddItem(const std::string &FileName);
    // Adds a sub-folder node, creating the folder (and any missing parent) when there is none; none with
    // LastError set when the name is taken or the folder cannot be made.
    TFavorite *AddFolder(const std::string &Name);

private:
    // `folderFd`: the folder open for the scan, or AT_FDCWD.
    bool addItemIn(const std::string &folderPath, const std::string &fileName, int folderFd);
    TFavorite *addFolderIn(const std::string &folderPath, const std::string &name);
    void scanAt(const std::string &path, int depth);
    void readItems(const std::string &path, const std::vector<FolderEntry> &entries);
    bool isLinksFolderName(std::string_view name) const;

    std::string m_rootPath;
    std::vector<std::unique_ptr<TFavorite>> m_folders;
    std::vector<TFavoriteItem> m_items;
    std::unordered_set<std::string> m_folderNames;
    std::unordered_set<std::string> m_itemNames;
};

// The address of a link file's text, by the kind its name's extension gives (".desktop": a Desktop Entry
// link, anything else: an Internet Shortcut); empty when it holds none.
std::string linkFileAddress(std::string_view fileName, std::string_view text);

} // namespace zelicon::netpick
