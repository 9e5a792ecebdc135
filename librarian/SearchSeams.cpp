/*
 * Offers a folder picker that changes the caller's folder only after a choice, and a flat folder
 * list built by a recursive walk. The whole walk shares one vector of captions for the current
 * node, so its size is the depth and its joined parts are the path.
 */
#include "librarian/SearchSeams.h"

#include "base/PathCodec.h"
#include "core/ui/DialogHook.h"
#include "librarian/LibraryTree.h"

namespace zelicon {

namespace {

void addFolders(const LibraryNode &node, std::vector<std::string> &parts, std::vector<SearchFolderItem> &out)
{
    const QString path = parts.empty() ? QString() : QString::fromStdString(joinStoredPath(parts));
    out.push_back({QString::fromStdString(node.Caption()), int(parts.size()), path});
    for (int row = 0; row < node.ChildCount(); ++row) {
        const LibraryNode &child = *node.Child(row);
        if (!child.isFolder())
            continue;
        // Push and pop stay paired, so each sibling starts again from the parent's path.
        parts.push_back(child.Caption());
        addFolders(child, parts, out);
        parts.pop_back();
    }
}

} // namespace

bool browseSearchFolder(QString &folder, QWidget *parent)
{
    const std::optional<QString> chosen = chooseFolder(parent, QString(), folder);
    if (!chosen)
        return false;
    folder = *chosen;
    return true;
}

std::vector<SearchFolderItem> searchFolders(const LibraryNode *top)
{
    std::vector<SearchFolderItem> folders;
    std::vector<std::string> parts;
    if (top && top->isFolder())
        addFolders(*top, parts, folders);
    return folders;
}

} // namespace zelicon
