/*
 * Keeps a tree of folders and icon libraries, reads and writes it as a list file, and carries out
 * renaming, removing, moving and sorting. A holder node above the root owns it, parents own their
 * children, and a path index finds library nodes without a walk. Changes must keep three things in
 * step: the child vectors, the row numbers stored in the nodes, and the index. A listener, when
 * set, gets a begin call before and an end call after structural changes, and one enclosing reset
 * while a list loads. Loading has to come before saving, which otherwise writes nothing.
 */
#include "LibraryTree.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/FolderWalk.h"
#include "base/PathCodec.h"
#include "base/TextUtil.h"
#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uLibList.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon::librarian {

namespace {

constexpr std::size_t kMaxCategoryPartChars = 512;
constexpr int kMaxNumberedNames = 1999;

// AddLibrary splits a category at both characters, so a folder name holding either one could not
// be addressed as a single part.
bool hasFolderSeparator(std::string_view name)
{
    return name.find('\\') != std::string_view::npos || name.find('-') != std::string_view::npos;
}

// A library's caption: its file name without extension (a Windows path's too, which has "\" folders).
std::string libraryCaption(std::string_view path)
{
    if (isWindowsAbsolutePath(path)) {
        const std::vector<std::string> parts = storedPathParts(path);
        return parts.empty() ? std::string() : fileStem(parts.back());
    }
    return fileStem(path);
}

// The result keeps its final slash, so a file name can be appended directly: "icons/a.icl" gives
// "icons/", and a bare "a.icl" gives an empty string.
std::string folderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool isRegularOrLink(const std::string &path)
{
    // lstat looks at the link itself, so a symbolic link passes even when its target is missing; a
    // directory or a path that cannot be examined does not.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// Pre-order through every node below `top` (not `top` itself); the visitor may stop the walk.
template <typename Visit> void forEachBelow(const LibraryNode *top, Visit visit)
{
    // The explicit stack replaces recursion, so a deep tree costs heap instead of call stack.
    // Children are pushed last to first: for A and B, B goes in before A, and A is visited with
    // its whole subtree before B.
    std::vector<const LibraryNode *> pending;
    for (int i = top->ChildCount() - 1; i >= 0; --i)
        pending.push_back(top->Child(i));
    while (!pending.empty()) {
        const LibraryNode *node = pending.back();
        pending.pop_back();
        if (!visit(node))
            return;
        for (int i = node->ChildCount() - 1; i >= 0; --i)
            pending.push_back(node->Child(i));
    }
}

} // namespace

std::string LibraryNode::IconsText() const
{
    // A count of 0 from a file or a new entry gives blank text; it gives "0" only once
    // LibraryOpened has recorded a changed count.
    if (!m_item || (m_item->IconCount == 0 && !m_countReported))
        return {};
    return std::to_string(m_item->IconCount);
}

// The walk starts at the node itself, so a node counts as inside itself; callers that need a true
// descendant also compare the pointers.
bool LibraryNode::isInside(const LibraryNode *ancestor) const
{
    for (const LibraryNode *node = this; node; node = node->m_parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// Builds the tree from the records the walker reports: folders of the same name merge, and the file's
// root merges into the tree's root whatever its name.
class ListTreeBuilder final : public ListRecordVisitor {
public:
    explicit ListTreeBuilder(TLibraryTree &tree) : m_tree(tree) {}

    void folderStart(const std::string &name, int depth) override
    {
        // The walker must report a folder at depth 0 before anything else, because deeper folders
        // and libraries take their parent from the top of m_open.
        LibraryNode *node = nullptr;
        if (depth == 0)
            node = m_tree.Root() ? m_tree.Root() : m_tree.AddFolder(m_tree.Holder(), name);
        else if (!(node = m_tree.FindSubFolder(m_open.back(), name)))
            node = m_tree.AddFolder(m_open.back(), name);
        m_open.push_back(node);
    }
    void library(const std::string &storedPath, std::int32_t iconCount, std::int32_t openCount) override
    {
        // The result is ignored: a path already listed yields null and its record is dropped, so
        // the first occurrence keeps its place and counts.
        m_tree.AddLibraryNode(storedPath, m_open.back(), iconCount, openCount);
    }
    void folderEnd() override { m_open.pop_back(); }

private:
    TLibraryTree &m_tree;
    std::vector<LibraryNode *> m_open;
};

TLibraryTree::TLibraryTree() : m_holder(std::make_unique<LibraryNode>()) {}

// Clear() reports a reset, so a listener that is still set must be alive when the tree is
// destroyed.
TLibraryTree::~TLibraryTree() { Clear(); }

LibraryNode *TLibraryTree::Root() const { return m_holder->m_children.empty() ? nullptr : m_holder->m_children.front().get(); }

int TLibraryTree::nodeCount() const
{
    int count = 0;
    // The root is counted, the holder is not.
    forEachBelow(m_holder.get(), [&](const LibraryNode *) { return ++count, true; });
    return count;
}

void TLibraryTree::Clear()
{
    const bool notify = m_listener && !m_resetting;
    if (notify)
        m_listener->beginReset();
    // The index goes first, since its entries point to the nodes about to be freed.
    m_byPath.clear();
    // Freed level by level, so a deep tree cannot exhaust the call stack.
    std::vector<std::unique_ptr<LibraryNode>> doomed = std::move(m_holder->m_children);
    m_holder->m_children.clear();
    while (!doomed.empty()) {
        std::unique_ptr<LibraryNode> node = std::move(doomed.back());
        doomed.pop_back();
        for (auto &child : node->m_children)
            doomed.push_back(std::move(child));
    }
    if (notify)
        m_listener->endReset();
}

LibraryNode *TLibraryTree::addChild(LibraryNode *parent, std::unique_ptr<LibraryNode> node)
{
    // The new node goes last, so its row equals the count before the insertion. During a reset
    // single insertions are not announced, because the reset already covers them.
    const int row = parent->ChildCount();
    const bool notify = m_listener && !m_resetting;
    if (notify)
        m_listener->beginInsert(parent, row);
    node->m_parent = parent;
    node->m_row = row;
    LibraryNode *raw = node.get();
    parent->m_children.push_back(std::move(node));
    if (notify)
        m_listener->endInsert();
    return raw;
}

// Hands the subtree to the caller and leaves its index entries alone; forgetRecords must drop
// those before the nodes are freed.
std::unique_ptr<LibraryNode> TLibraryTree::detach(LibraryNode *node)
{
    LibraryNode *parent = node->m_parent;
    const int row = node->m_row;
    const bool notify = m_listener && !m_resetting;
    if (notify)
        m_listener->beginRemove(parent, row);
    auto &siblings = parent->m_children;
    std::unique_ptr<LibraryNode> owned = std::move(siblings[static_cast<std::size_t>(row)]);
    siblings.erase(siblings.begin() + row);
    // Everything behind the gap moves up one: taking row 1 out of four turns rows 2 and 3 into 1
    // and 2. A stale m_row would make the next detach or move take the wrong sibling.
    for (std::size_t i = static_cast<std::size_t>(row); i < siblings.size(); ++i)
        siblings[i]->m_row = static_cast<int>(i);
    owned->m_parent = nullptr;
    if (notify)
        m_listener->endRemove();
    return owned;
}

// The holder has to be passed explicitly: with a null parent AddFolder would call ensureRoot again
// without end.
LibraryNode *TLibraryTree::ensureRoot() { return Root() ? Root() : AddFolder(m_holder.get(), kRootFolderName); }

// An existing folder of the same name is not looked for here; callers that merge folders ask
// FindSubFolder first.
LibraryNode *TLibraryTree::AddFolder(LibraryNode *parent, std::string_view name)
{
    auto node = std::make_unique<LibraryNode>();
    node->m_caption = std::string(name);
    return addChild(parent ? parent : ensureRoot(), std::move(node));
}

LibraryNode *TLibraryTree::FindSubFolder(const LibraryNode *parent, std::string_view name) const
{
    for (const auto &child : parent->m_children) {
        if (child->isFolder() && sameTextAscii(child->m_caption, name))
            return child.get();
    }
    return nullptr;
}

TLibListItem *TLibraryTree::FindLibrary(std::string_view path) const
{
    // The index holds library nodes only, so m_item is set. The pointer reaches into the node and
    // is valid only as long as the node lives.
    LibraryNode *node = FindLibraryNode(path);
    return node ? &*node->m_item : nullptr;
}

LibraryNode *TLibraryTree::FindLibraryNode(std::string_view path) const
{
    // The text is looked up as passed; trimming and resolving are left to the caller.
    const auto found = m_byPath.find(path);
    return found == m_byPath.end() ? nullptr : found->second;
}

LibraryNode *TLibraryTree::AddLibraryNode(std::string_view path, LibraryNode *node, std::int32_t iconCount,
                                          std::int32_t openCount)
{
    // A library stands for the folder it lies in, and null for the root. The holder is swapped for
    // the root below, because Root() expects the root as the holder's first child.
    LibraryNode *folder = node ? (node->isLibrary() ? node->m_parent : node) : ensureRoot();
    if (folder == m_holder.get())
        folder = ensureRoot();
    // The duplicate test uses the resolved path, the form that is also stored and indexed, so two
    // spellings that resolve alike give one node.
    std::string resolved = ResolveLibraryPath(trimmedView(path));
    if (FindLibraryNode(resolved))
        return nullptr;
    auto library = std::make_unique<LibraryNode>();
    // The caption must be taken before the next line moves resolved away.
    library->m_caption = libraryCaption(resolved);
    library->m_item = TLibListItem{std::move(resolved), iconCount, openCount};
    LibraryNode *added = addChild(folder, std::move(library));
    m_byPath.emplace(added->m_item->Path, added);
    return added;
}

LibraryNode *TLibraryTree::AddLibrary(std::string_view path, std::string_view category)
{
    // A path listed exactly as given is turned away before any category folder is created.
    if (FindLibrary(path))
        return nullptr;
    LibraryNode *folder = ensureRoot();
    if (!category.empty() && category != "\\" && category != "-") {
        if (category.front() == '\\' || category.front() == '-')
            category.remove_prefix(1);
        // For "\Work-Old" the leading separator is already gone; the loop yields "Work" (0 to 4)
        // and "Old" (5 to 8), then start becomes 9, past the size of 8, and the loop ends. Folders
        // that exist are reused, missing ones created.
        std::size_t start = 0;
        while (start <= category.size()) {
            std::size_t end = category.find_first_of("\\-", start);
            if (end == std::string_view::npos)
                end = category.size();
            // Parts are cut to 512 characters; an empty part (a doubled separator) names no folder.
            const std::string part = truncatedUtf8(category.substr(start, end - start), kMaxCategoryPartChars);
            if (!part.empty()) {
                LibraryNode *sub = FindSubFolder(folder, part);
                folder = sub ? sub : AddFolder(folder, part);
            }
            start = end + 1;
        }
    }
    return AddLibraryNode(path, folder, 0, 0);
}

bool TLibraryTree::AddFolderTree(const TFolder &top, LibraryNode *into)
{
    bool added = false;
    // A stack of source and target folder pairs stands in for recursion; a null target means the
    // root.
    std::vector<std::pair<const TFolder *, LibraryNode *>> pending = {{&top, into ? into : ensureRoot()}};
    while (!pending.empty()) {
        const auto [folder, node] = pending.back();
        pending.pop_back();
        for (int i = folder->FolderCount() - 1; i >= 0; --i) {
            const TFolder *sub = folder->Folder(i);
            LibraryNode *target = FindSubFolder(node, sub->Name);
            if (!target) {
                target = AddFolder(node, sub->Name);
                added = true;
            }
            pending.emplace_back(sub, target);
        }
        for (int i = 0; i < folder->LibraryCount(); ++i) {
            const TLibraryItem *item = folder->Library(i);
            const std::string file = ResolveLibraryPath(item->LibraryFileName);
            // A library already listed keeps its name: renaming it would leave its entry dangling.
            if (!pathExists(file) || FindLibrary(file))
                continue;
            // The file on disk is renamed after its library name before it is listed, so the tree
            // records the path it has afterwards.
            std::string renamed;
            if (RenameToUniqueIcl(file, item->LibraryName, renamed) && !FindLibrary(renamed))
                added = AddLibraryNode(renamed, node, 0, 0) || added;
        }
    }
    return added;
}

// Paths are appended in tree order; what the list already holds stays.
void TLibraryTree::GetLibraryFiles(std::vector<std::string> &list) const
{
    forEachBelow(m_holder.get(), [&](const LibraryNode *node) {
        if (node->isLibrary())
            list.push_back(node->m_item->Path);
        return true;
    });
}

bool TLibraryTree::GetCategory(std::string_view path, std::string &category) const
{
    // Records hold trimmed paths, each once: the selected node with that path is the only one.
    const LibraryNode *node = FindLibraryNode(trimmedView(path));
    if (!node)
        return false;
    std::vector<std::string> parts;
    // The walk up stops below the root, so a library directly in the root gets no parts. Inserting
    // at the front turns the order round: B, then its parent A, becomes A, B.
    for (const LibraryNode *folder = node->m_parent; folder && folder->m_parent && !isRoot(folder); folder = folder->m_parent)
        parts.insert(parts.begin(), folder->m_caption);
    category = joinStoredPath(parts);
    return true;
}

// Books an opened library into its record, but only when flag is 0 and the first selected node is
// that library; otherwise the tree stays as it is. The result is true either way.
bool TLibraryTree::LibraryOpened(std::string_view path, std::int32_t iconCount, std::int32_t openIncrement,
                                 std::int32_t flag, const LibraryNode *firstSelected)
{
    if (flag != 0 || !firstSelected || !firstSelected->isLibrary() ||
        trimmedView(firstSelected->m_item->Path) != trimmedView(path))
        return true;
    LibraryNode *node = const_cast<LibraryNode *>(firstSelected);
    node->m_item->OpenCount += openIncrement;
    // A changed open count alone is not announced. A negative icon count is recorded and announced
    // even when it equals the old one.
    if (iconCount < 0 || iconCount != node->m_item->IconCount) {
        node->m_item->IconCount = iconCount;
        node->m_countReported = true;
        if (m_listener)
            m_listener->nodeChanged(node);
    }
    return true;
}

// ---- the list file ------------------------------------------------------------------------------------

bool TLibraryTree::fail(std::string text)
{
    m_lastError = std::move(text);
    return false;
}

bool TLibraryTree::readList(const std::string &file, ListLayout layout)
{
    Bytes bytes;
    std::string error;
    if (!readWholeFile(file, bytes, error))
        return false;
    // A library record takes some 30 bytes or more: room for that many saves rehashing a large list.
    constexpr std::size_t kTypicalRecordBytes = 32, kMaxReserved = std::size_t(1) << 20;
    // The cap bounds what a huge file can reserve: 64 KB makes room for 2048 entries, and from 32
    // MB on the figure stays at 1048576.
    m_byPath.reserve(m_byPath.size() + std::min(bytes.size() / kTypicalRecordBytes, kMaxReserved));
    ListTreeBuilder builder(*this);
    // Records enter the tree as they are reported, so those that arrived before a failure stay
    // there; false tells the caller that the list was not read whole.
    return walkLibraryList(bytes, layout, builder);
}

bool TLibraryTree::LoadLibraryList()
{
    // One reset encloses clearing, reading and importing. m_resetting silences the notices of
    // Clear() and addChild() in between, which would otherwise nest inside it.
    if (m_listener)
        m_listener->beginReset();
    m_resetting = true;
    Clear();
    const std::string list = AppPaths::dataFile(kLibraryListFile);
    const std::string backup = AppPaths::dataFile(kLibraryListBackup);
    // Remembered for SaveLibraryList, which copies the current file over the backup only when that
    // file was read whole.
    m_listReadWhole = true;
    if (pathExists(list)) {
        m_listReadWhole = readList(list, ListLayout::Counts);
    } else if (pathExists(backup)) {
        Bytes bytes;
        std::string error;
        // Restored byte for byte; when the copy fails the backup is read where it is.
        const bool restored = readWholeFile(backup, bytes, error) && writeFileAtomically(list, bytes, error);
        m_listReadWhole = readList(restored ? list : backup, ListLayout::Counts);
    }
    std::vector<std::string> oldFiles;
    const bool imported = importOlderLists(oldFiles);
    // With no list to read the tree still ends up with a root folder.
    ensureRoot();
    m_resetting = false;
    if (m_listener)
        m_listener->endReset();
    // This must be set before the save below: while it is false SaveLibraryList returns true
    // without writing, and the older files would be deleted with their content stored nowhere.
    m_listLoaded = true;
    // The older lists go only once their content is safe in the current list.
    if (imported && !SaveLibraryList())
        return false;
    for (const std::string &file : oldFiles)
        ::unlink(file.c_str());
    return true;
}

bool TLibraryTree::importOlderLists(std::vector<std::string> &oldFiles)
{
    // Comparing node counts shows whether the old list brought in anything new: 12 before and 12
    // after means that it did not.
    const int before = nodeCount();
    const std::string l35 = AppPaths::dataFile(kOldListFile);
    const std::string b35 = AppPaths::dataFile(kOldListBackup);
    if (pathExists(l35))
        readList(l35, ListLayout::PathOnly);
    else if (pathExists(b35))
        readList(b35, ListLayout::PathOnly);
    bool added = nodeCount() != before;
    for (const std::string &file : {l35, b35}) {
        if (pathExists(file))
            oldFiles.push_back(file);
    }

    // Both legacy forms are merged into the tree in turn, which merges their folders of the same name and
    // skips their duplicates one by one.
    const std::string lst = AppPaths::dataFile(kLegacyStreamList);
    if (pathExists(lst)) {
        Bytes bytes;
        std::string error;
        TFolder folder(kRootFolderName, "");
        if (readWholeFile(lst, bytes, error)) {
            ByteReader in(bytes);
            folder.LoadFromStream(in);
        }
        // AddFolderTree stands first because || would skip the import once added is true.
        added = AddFolderTree(folder, ensureRoot()) || added;
        oldFiles.push_back(lst);
    }
    const std::string ini = AppPaths::dataFile(kLegacyIniList);
    if (pathExists(ini)) {
        TFolder folder(kRootFolderName, "");
        folder.LoadFromIni(IniFile(ini));
        added = AddFolderTree(folder, ensureRoot()) || added;
        oldFiles.push_back(ini);
    }
    return added;
}

bool TLibraryTree::SaveLibraryList()
{
    // Before a load the tree does not reflect the file, so writing it could replace a full list
    // with an empty one.
    if (!m_listLoaded)
        return true;
    const std::string list = AppPaths::dataFile(kLibraryListFile);
    std::string error;
    // After a partial read the backup may be the better copy and is left alone. A failed backup
    // ends the save before the list itself is touched.
    if (m_listReadWhole && pathExists(list)) {
        Bytes previous;
        if (!readWholeFile(list, previous, error) ||
            !writeFileAtomically(AppPaths::dataFile(kLibraryListBackup), previous, error))
            return fail(TranslateFormat("Save library list failed: %s", {error}));
    }
    LibraryListWriter writer(nodeCount());
    if (const LibraryNode *root = Root()) {
        // Per folder: its sub-folders' records in tree order, then its libraries in tree order.
        const auto folderCount = [](const LibraryNode *folder) {
            return static_cast<std::int32_t>(std::count_if(folder->m_children.begin(), folder->m_children.end(),
                                                           [](const auto &c) { return c->isFolder(); }));
        };
        struct Frame {
            const LibraryNode *folder;
            // Index of the next child to look at, so a folder resumes behind the sub-folder just
            // finished.
            std::size_t next;
        };
        std::vector<Frame> stack = {{root, 0}};
        writer.folderStart(trimmedView(root->m_caption), folderCount(root));
        while (!stack.empty()) {
            Frame &top = stack.back();
            const auto &children = top.folder->m_children;
            // Libraries are passed over here and written once the folder's sub-folders are done.
            // With children X (library), A (folder), Y (library), B (folder), the order is A, B,
            // then a count of 4 - 2 = 2, then X, Y.
            while (top.next < children.size() && children[top.next]->isLibrary())
                ++top.next;
            if (top.next < children.size()) {
                // next is advanced before push_back, which may move the frames in memory and leave
                // top dangling; the continue fetches it afresh.
                const LibraryNode *sub = children[top.next++].get();
                writer.folderStart(trimmedView(sub->m_caption), folderCount(sub));
                stack.push_back({sub, 0});
                continue;
            }
            writer.libraries(static_cast<std::int32_t>(children.size()) - folderCount(top.folder));
            for (const auto &child : children) {
                if (child->isLibrary())
                    writer.library(MakeLibraryPathRelative(child->m_item->Path), child->m_item->IconCount,
                                   child->m_item->OpenCount);
            }
            stack.pop_back();
        }
    }
    if (!writeFileAtomically(list, writer.take(), error))
        return fail(TranslateFormat("Save library list failed: %s", {error}));
    // The file now holds the whole tree, so the next save may copy it to the backup.
    m_listReadWhole = true;
    return true;
}

// ---- commands -----------------------------------------------------------------------------------------

LibraryActionStates TLibraryTree::actionStates(const std::vector<LibraryNode *> &selected, const LibraryNode *root)
{
    LibraryActionStates states;
    const bool one = selected.size() == 1;
    const bool rootSelected = std::find(selected.begin(), selected.end(), root) != selected.end();
    states.createFolder = one;
    states.insert = one;
    states.rename = one && !rootSelected;
    states.remove = !selected.empty() && !rootSelected;
    // The test of one comes first, so front() is not reached with an empty selection.
    states.sendTo = one && selected.front()->isLibrary();
    return states;
}

LibraryNode *TLibraryTree::targetFolder(LibraryNode *firstSelected) const
{
    // This is null while the tree has no root; AddLibraryNode then creates it.
    if (!firstSelected)
        return Root();
    return firstSelected->isLibrary() ? firstSelected->m_parent : firstSelected;
}

// Returns an empty string when neither check objects; with a null parent the duplicate test is
// skipped.
std::string TLibraryTree::createFolderProblem(const LibraryNode *parent, std::string_view name) const
{
    if (hasFolderSeparator(name))
        return Translate("A folder name cannot contain character: \\");
    if (parent && FindSubFolder(parent, name))
        return TranslateFormat("The folder [%s] has already exists", {name});
    return {};
}

// Changes a folder's caption, or a library's file, record and caption together. The problem text
// is set on refusal, oldPath and newPath only when a library file was renamed. The checks and the
// file rename come before any change to the tree, so a refusal leaves it as it was.
RenameOutcome TLibraryTree::Rename(LibraryNode *node, std::string_view answer, std::string &problem,
                                   std::string &oldPath, std::string &newPath)
{
    const std::string name = trimmed(answer);
    if (name.empty()) {
        problem = Translate("Folder/Icon library name cannot empty");
        return RenameOutcome::Refused;
    }
    if (sameTextAscii(name, node->m_caption))
        return RenameOutcome::Unchanged;
    if (node->isFolder()) {
        if (hasFolderSeparator(name)) {
            problem = Translate("A folder name cannot contain character: \\");
            return RenameOutcome::Refused;
        }
        if (FindSubFolder(node->m_parent, name)) {
            problem = TranslateFormat("The folder name [%s] has already exists", {name});
            return RenameOutcome::Refused;
        }
    } else {
        // The answer is taken as a name without extension: "Tools" for "icons/Old.icl" gives
        // "icons/Tools.icl".
        const std::string target = folderOf(node->m_item->Path) + name + ".icl";
        // A "/" would move the file to another folder.
        if (name.find('/') != std::string::npos || pathExists(target)) {
            problem = TranslateFormat("The icon library [%s] has already exists or incorrect file name", {name + ".icl"});
            return RenameOutcome::Refused;
        }
        if (::rename(node->m_item->Path.c_str(), target.c_str()) != 0) {
            problem = TranslateFormat("Rename icon library from %s to %s failed",
                                      {std::string(fileName(node->m_item->Path)), std::string(fileName(target))});
            return RenameOutcome::Refused;
        }
        oldPath = node->m_item->Path;
        newPath = target;
        // The index is keyed by path, so its entry must be replaced along with Path; otherwise
        // FindLibraryNode would miss the library under its new path.
        m_byPath.erase(oldPath);
        node->m_item->Path = target;
        m_byPath.emplace(node->m_item->Path, node);
    }
    node->m_caption = name;
    if (m_listener)
        m_listener->nodeChanged(node);
    return RenameOutcome::Renamed;
}

std::string TLibraryTree::deleteQuestion(const std::vector<LibraryNode *> &selected)
{
    if (selected.size() == 1 && selected.front()->isFolder())
        return TranslateFormat("Are you sure you want remove library folder [%s] from folder?", {selected.front()->m_caption});
    if (selected.size() == 1)
        return TranslateFormat("Are you sure you want remove icon library [%s] from folder?", {selected.front()->m_caption});
    return TranslateFormat("Are you sure you want remove these %d items from folder?", {static_cast<int>(selected.size())});
}

// Drops the index entries of the node and everything below it, and deletes files when asked. The
// nodes themselves stay, so this must run before they are freed.
void TLibraryTree::forgetRecords(const LibraryNode *node, bool destroyFiles)
{
    const auto forget = [&](const LibraryNode *n) {
        if (!n->isLibrary())
            return true;
        const std::string &path = n->m_item->Path;
        // A list can name any path: only an icon library file is destroyed.
        if (destroyFiles && endsWithAscii(path, ".icl") && isRegularOrLink(path))
            ::unlink(path.c_str());
        m_byPath.erase(path);
        return true;
    };
    forget(node);
    forEachBelow(node, forget);
}

void TLibraryTree::RemoveNodes(const std::vector<LibraryNode *> &nodes, bool destroyFiles)
{
    // What to remove is settled before the first node is freed, because isInside follows parent
    // pointers. Each node may appear in the input only once, as a second entry would refer to a
    // freed node.
    std::vector<LibraryNode *> doomed;
    for (LibraryNode *node : nodes) {
        // A node inside another removed folder goes with it; the root stays.
        const bool covered = std::any_of(nodes.begin(), nodes.end(), [&](const LibraryNode *other) {
            return other != node && node->isInside(other);
        });
        // When the root is among the nodes, the rest count as covered by it and nothing is
        // removed.
        if (!covered && !isRoot(node) && node != m_holder.get())
            doomed.push_back(node);
    }
    for (LibraryNode *node : doomed) {
        forgetRecords(node, destroyFiles);
        std::unique_ptr<LibraryNode> owned = detach(node);
        // The subtree is taken apart with a heap stack, as in Clear(), so no chain of destructors
        // runs down its depth.
        std::vector<std::unique_ptr<LibraryNode>> level;
        level.push_back(std::move(owned));
        while (!level.empty()) {
            std::unique_ptr<LibraryNode> n = std::move(level.back());
            level.pop_back();
            for (auto &child : n->m_children)
                level.push_back(std::move(child));
        }
    }
}

std::string TLibraryTree::InsertLibraries(const std::vector<std::string> &files, LibraryNode *firstSelected)
{
    int listed = 0, added = 0;
    LibraryNode *folder = targetFolder(firstSelected);
    for (const std::string &file : files) {
        // Known files are counted instead of added: three files of which one is known give listed
        // 1 and added 2, and the message reports both.
        if (FindLibrary(file)) {
            ++listed;
        } else if (AddLibraryNode(file, folder, 0, 0)) {
            ++added;
        }
    }
    if (files.size() == 1 && listed == 1)
        return TranslateFormat("Icon library [%s] has already in folder", {files.front()});
    if (files.size() > 1 && listed > 0)
        return TranslateFormat("%d libraries has already in folder, add %d libraries", {listed, added});
    return {};
}

bool TLibraryTree::canDrop(const LibraryNode *firstSelected, const LibraryNode *target) const
{
    if (!firstSelected || !target || !target->isFolder() || target == m_holder.get())
        return false;
    if (isRoot(firstSelected) || firstSelected == m_holder.get())
        return false;
    // Moving a folder into its own subtree would cut it off from the root, and dropping onto the
    // present parent would change nothing. Only the first selected node is judged here; MoveNodes
    // checks each one again.
    return target != firstSelected && target != firstSelected->m_parent && !target->isInside(firstSelected);
}

void TLibraryTree::MoveNodes(const std::vector<LibraryNode *> &nodes, LibraryNode *target)
{
    for (LibraryNode *node : nodes) {
        // The isInside test also catches target == node, since a node is inside itself.
        if (isRoot(node) || node == m_holder.get() || node->m_parent == target || target->isInside(node))
            continue;
        // A child selected together with its folder is still inside it after the folder has moved,
        // so it travels along and keeps its place there.
        const bool covered = std::any_of(nodes.begin(), nodes.end(), [&](const LibraryNode *other) {
            return other != node && node->isInside(other);
        });
        if (covered)
            continue;
        LibraryNode *from = node->m_parent;
        // A node already in target was skipped above, so taking this one out leaves target's child
        // count alone, and the row announced is the row assigned later.
        const int row = node->m_row;
        if (m_listener)
            m_listener->beginMove(from, row, target, target->ChildCount());
        auto &siblings = from->m_children;
        // The path index needs no update: the node keeps its address and its path, only its owner
        // changes.
        std::unique_ptr<LibraryNode> owned = std::move(siblings[static_cast<std::size_t>(row)]);
        siblings.erase(siblings.begin() + row);
        for (std::size_t i = static_cast<std::size_t>(row); i < siblings.size(); ++i)
            siblings[i]->m_row = static_cast<int>(i);
        owned->m_parent = target;
        owned->m_row = target->ChildCount();
        target->m_children.push_back(std::move(owned));
        if (m_listener)
            m_listener->endMove();
    }
}

void TLibraryTree::Sort(SortColumn column, bool descending)
{
    // Folders come before libraries and count as equal among themselves. 64 bits keep the
    // difference of two counts from overflowing, as 2000000000 minus -2000000000 would in 32.
    const auto compare = [column](const LibraryNode &a, const LibraryNode &b) -> std::int64_t {
        if (a.isFolder() != b.isFolder())
            return a.isFolder() ? -1 : 1;
        if (a.isFolder())
            return 0;
        if (column == SortColumn::Icons)
            return std::int64_t(a.m_item->IconCount) - b.m_item->IconCount;
        return compareTextAscii(fileStem(a.m_item->Path), fileStem(b.m_item->Path));
    };
    if (m_listener)
        m_listener->beginReorder();
    std::vector<LibraryNode *> pending = {m_holder.get()};
    while (!pending.empty()) {
        LibraryNode *folder = pending.back();
        pending.pop_back();
        auto &children = folder->m_children;
        // Descending reverses the whole comparison, so folders then follow the libraries; the
        // stable sort keeps equal elements in their present order either way.
        std::stable_sort(children.begin(), children.end(), [&](const auto &a, const auto &b) {
            const std::int64_t result = compare(*a, *b);
            return descending ? result > 0 : result < 0;
        });
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Rows must match the new order before endReorder, and before detach or MoveNodes next
            // uses them as an index.
            children[i]->m_row = static_cast<int>(i);
            if (children[i]->isFolder())
                pending.push_back(children[i].get());
        }
    }
    if (m_listener)
        m_listener->endReorder();
}

// ---- file helpers -------------------------------------------------------------------------------------

std::string LibraryFileTitle(std::string_view title)
{
    static constexpr std::string_view kRefused = "\\/:*?'\"<>|";
    std::string out;
    for (const char c : title) {
        // As unsigned char the bytes of non-ASCII UTF-8 letters are 128 or more and pass; as
        // negative char values they would fall under code <= 32. Blanks are dropped too: "My
        // Icons: 2" becomes "MyIcons2".
        const auto code = static_cast<unsigned char>(c);
        if (code <= 32 || code == 127 || kRefused.find(c) != std::string_view::npos)
            continue;
        out += c;
    }
    return out;
}

// Renames the file within its folder to a free name built from title, or from its old name when
// nothing of title is left.
bool RenameToUniqueIcl(const std::string &oldPath, std::string_view title, std::string &newPath)
{
    const std::string folder = folderOf(oldPath);
    std::string name = trimmed(LibraryFileTitle(title));
    if (name.empty())
        name = fileStem(oldPath);
    std::string candidate = folder + name + ".icl";
    // With "Tools.icl" and "Tools (1).icl" taken, the loop stops at "Tools (2).icl". It gives up
    // once number 1999 is taken as well, and newPath then stays unchanged.
    for (int n = 1; pathExists(candidate); ++n) {
        if (n > kMaxNumberedNames)
            return false;
        candidate = folder + name + " (" + std::to_string(n) + ").icl";
    }
    // newPath is set below even when the rename fails, so callers must check the result before
    // using it.
    const bool renamed = ::rename(oldPath.c_str(), candidate.c_str()) == 0;
    newPath = candidate;  // last: it may be the caller's oldPath
    return renamed;
}

} // namespace zelicon::librarian
