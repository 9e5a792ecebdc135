#pragma once
// The Libraries pane's tree of folders and libraries, and the library list file it is saved in.
//
// The tree has one top-level node, the root folder "Libraries"; below it sub-folders and libraries in the
// order they are shown (a folder's sub-folders and libraries may mix; the file stores the sub-folders
// first). A library node owns its record (TLibListItem); records are indexed by their path, which is
// unique in the tree and compared exactly. The tree knows nothing of widgets: it reports its changes to a
// listener (the pane's item model), and the commands' decisions and texts are made here, so they are
// tested without a display. The selection belongs to the view; operations that depend on it are given the
// first selected node. UI thread (one thread at a time).

#include "core/library/LibraryListFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelicon {
class TFolder;
} // namespace zelicon

namespace zelicon::librarian {

// File names of the list files besides kLibraryListFile, in the data folder (found ignoring case).
inline constexpr const char *kLibraryListBackup = "brill35.b40";
inline constexpr const char *kOldListFile = "brill35.l35";
inline constexpr const char *kOldListBackup = "brill35.b35";
inline constexpr const char *kLegacyStreamList = "brill35.lst";
inline constexpr const char *kLegacyIniList = "Gscout.ini";
inline constexpr const char *kRootFolderName = "Libraries";

struct TLibListItem {
    std::string Path;             // native path of the library file (a Windows path is kept as it stands)
    std::int32_t IconCount = 0;   // icons in it when last opened or listed
    std::int32_t OpenCount = 0;   // times it was opened from the tree
};

class LibraryNode {
public:
    bool isLibrary() const { return m_item.has_value(); }
    bool isFolder() const { return !m_item.has_value(); }
    const std::string &Caption() const { return m_caption; }
    const TLibListItem *Item() const { return m_item ? &*m_item : nullptr; }
    LibraryNode *Parent() const { return m_parent; }
    int Row() const { return m_row; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    LibraryNode *Child(int row) const { return m_children[static_cast<std::size_t>(row)].get(); }
    // The Icons column: the icon count, empty for 0 unless the main window reported the count.
    std::string IconsText() const;
    // Whether `ancestor` is this node or lies above it.
    bool isInside(const LibraryNode *ancestor) const;

private:
    friend class TLibraryTree;
    std::string m_caption;
    std::optional<TLibListItem> m_item;
    bool m_countReported = false;
    LibraryNode *m_parent = nullptr;
    int m_row = 0;
    std::vector<std::unique_ptr<LibraryNode>> m_children;
};

// What the tree tells its item model; each begin… is followed by its end… once the tree has changed.
class LibraryTreeListener {
public:
    virtual ~LibraryTreeListener() = default;
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    virtual void beginInsert(LibraryNode *parent, int row) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(LibraryNode *parent, int row) = 0;
    virtual void endRemove() = 0;
    virtual void beginMove(LibraryNode *from, int row, LibraryNode *to, int toRow) = 0;
    virtual void endMove() = 0;
    virtual void beginReorder() = 0;
    virtual void endReorder() = 0;
    virtual void nodeChanged(LibraryNode *node) = 0;
};

// The enabled states of the pane's actions for a selection.
struct LibraryActionStates {
    bool createFolder = false;
    bool insert = false;
    bool rename = false;
    bool remove = false;
    bool sendTo = false;
};

enum class RenameOutcome { Renamed, Unchanged, Refused };

enum class SortColumn { Name, Icons };

class TLibraryTree {
public:
    TLibraryTree();
    ~TLibraryTree();
    TLibraryTree(const TLibraryTree &) = delete;
    TLibraryTree &operator=(const TLibraryTree &) = delete;

    void setListener(LibraryTreeListener *listener) { m_listener = listener; }

    // The invisible holder of the top-level nodes, and the root folder (null before anything was added).
    LibraryNode *Holder() const { return m_holder.get(); }
    LibraryNode *Root() const;
    bool isRoot(const LibraryNode *node) const { return node && node == Root(); }
    // The library records by path. Keys view the records' own paths, so a path is stored once.
    using PathIndex = std::unordered_map<std::string_view, LibraryNode *>;
    const PathIndex &LibraryItems() const { return m_byPath; }
    int nodeCount() const;
    void Clear();

    // Reads the list file (restoring it from its backup when missing) and imports the older lists once;
    // the model is reset once. False with LastError when an import added libraries and the list could not
    // be saved (the older lists then stay).
    bool LoadLibraryList();
    // Writes the list file atomically, after copying the previous one to the backup when it was read
    // whole. Nothing happens before the list was loaded. False with LastError on failure; both files stay.
    bool SaveLibraryList();
    bool ListLoaded() const { return m_listLoaded; }
    const std::string &LastError() const { return m_lastError; }

    // Adds a library record below `node` (a folder, or a library's folder; the root when null). The path is
    // trimmed and resolved; a path already listed is skipped (null).
    LibraryNode *AddLibraryNode(std::string_view path, LibraryNode *node, std::int32_t iconCount, std::int32_t openCount);
    // Adds a library below the folder path `category` ("\A\B", "A-B"; "", "\" and "-" are the root).
    LibraryNode *AddLibrary(std::string_view path, std::string_view category);
    // Merges a legacy folder tree below `into`: folders by name ignoring case, each library whose file
    // exists renamed after its display name and added; libraries already listed or missing are skipped.
    // True when anything was added.
    bool AddFolderTree(const TFolder &folder, LibraryNode *into);
    LibraryNode *AddFolder(LibraryNode *parent, std::string_view name);
    LibraryNode *FindSubFolder(const LibraryNode *parent, std::string_view name) const;  // ignoring case

    TLibListItem *FindLibrary(std::string_view path) const;
    LibraryNode *FindLibraryNode(std::string_view path) const;
    // Every library's path in tree order.
    void GetLibraryFiles(std::vector<std::string> &list) const;
    // The folder path ("\", "\A", "\A\B") of the node holding `path` (trimmed); false (and `category`
    // untouched) when no node holds it.
    bool GetCategory(std::string_view path, std::string &category) const;
    // The main window opened `path`: the first selected node's counts follow when it is that library.
    bool LibraryOpened(std::string_view path, std::int32_t iconCount, std::int32_t openIncrement, std::int32_t flag,
                       const LibraryNode *firstSelected);

    // ---- the pane's commands -----------------------------------------------------------------------
    static LibraryActionStates actionStates(const std::vector<LibraryNode *> &selected, const LibraryNode *root);
    // The folder a new folder or inserted libraries go to for this selection.
    LibraryNode *targetFolder(LibraryNode *firstSelected) const;
    // Empty when `name` may become a new folder below `parent`; otherwise the text to show.
    std::string createFolderProblem(const LibraryNode *parent, std::string_view name) const;
    // Renames a folder, or a library and its file, after the user's answer. Refused: `problem` is the
    // text to show. A renamed library's old and new paths are left in `oldPath`/`newPath`.
    RenameOutcome Rename(LibraryNode *node, std::string_view answer, std::string &problem, std::string &oldPath,
                         std::string &newPath);
    // The question before deleting the selection.
    static std::string deleteQuestion(const std::vector<LibraryNode *> &selected);
    // Removes the nodes (and everything below them) with their records; with `destroyFiles` each removed
    // library's file is deleted when it is a file or link named "….icl".
    void RemoveNodes(const std::vector<LibraryNode *> &nodes, bool destroyFiles);
    // Adds chosen files below the selection's folder; returns the text to show (empty for none).
    std::string InsertLibraries(const std::vector<std::string> &files, LibraryNode *firstSelected);
    // Whether the selection may be dropped on `target`, and the move itself.
    bool canDrop(const LibraryNode *firstSelected, const LibraryNode *target) const;
    void MoveNodes(const std::vector<LibraryNode *> &nodes, LibraryNode *target);
    // Reorders every folder's children as the pane's sort rule says.
    void Sort(SortColumn column, bool descending);

private:
    LibraryNode *ensureRoot();
    LibraryNode *addChild(LibraryNode *parent, std::unique_ptr<LibraryNode> node);
    std::unique_ptr<LibraryNode> detach(LibraryNode *node);
    void forgetRecords(const LibraryNode *node, bool destroyFiles);
    bool readList(const std::string &file, ListLayout layout);
    bool importOlderLists(std::vector<std::string> &oldFiles);
    bool fail(std::string text);

    std::unique_ptr<LibraryNode> m_holder;
    PathIndex m_byPath;
    LibraryTreeListener *m_listener = nullptr;
    bool m_resetting = false;
    bool m_listLoaded = false;
    bool m_listReadWhole = true;  // the list file on disk may become the backup
    std::string m_lastError;
};

// The title without characters 0-32, 127 and \ / : * ? ' " < > |.
std::string LibraryFileTitle(std::string_view title);
// Renames a library file after `title` in its folder: T.icl, else "T (n).icl" for n up to 1999 (the file
// itself counts as taken). False when every name is taken or the rename failed; `newPath` is the name tried.
bool RenameToUniqueIcl(const std::string &oldPath, std::string_view title, std::string &newPath);

} // namespace zelicon::librarian
