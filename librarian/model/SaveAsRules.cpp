/*
 * Flattens the folders of a library tree into rows for a panel and settles the small choices
 * around saving: the box's starting state, the completed file name and the overwrite question. The
 * functions keep no state between calls; the folder walk hands one path vector down its recursion.
 */
#include "librarian/model/SaveAsRules.h"

#include "base/PathCodec.h"
#include "core/config/uLanguage.h"
#include "librarian/model/LibraryTree.h"

#include <QFileInfo>

namespace zelicon::librarian {

namespace {

// `parts` names the folders from below the top down to `node`; the top's own path is empty.
void addFolders(const LibraryNode &node, std::vector<std::string> &parts, std::vector<LibraryFolderEntry> &out)
{
    const QString path = parts.empty() ? QString() : QString::fromStdString(joinStoredPath(parts));
    out.push_back({QString::fromStdString(node.Caption()), int(parts.size()), path});
    for (int row = 0; row < node.ChildCount(); ++row) {
        const LibraryNode &child = *node.Child(row);
        if (!child.isFolder())
            continue;
        // Siblings share this vector, so each push needs its pop. Its length is also the depth:
        // empty gives 0 for the top, {"Games", "Old"} gives 2.
        parts.push_back(child.Caption());
        addFolders(child, parts, out);
        parts.pop_back();
    }
}

} // namespace

std::vector<LibraryFolderEntry> libraryFolders(const LibraryNode *top)
{
    std::vector<LibraryFolderEntry> folders;
    std::vector<std::string> parts;
    if (top && top->isFolder())
        addFolders(*top, parts, folders);
    return folders;
}

AddToFolderState addToFolderState(int folderCount)
{
    if (folderCount <= 0)
        return {};
    return {true, true, 0};
}

QString fileWithSuffix(const QString &fileName, const QString &suffix)
{
    // Only a missing extension is filled in: "lib" becomes "lib.icl", while "lib.dat" stays as
    // typed.
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

QString replaceQuestion(const QString &fileName)
{
    return TranslateFormatQ("%s already exists, %sdo you want to replace it?",
                            {QFileInfo(fileName).fileName().toStdString(), "\r"});
}

} // namespace zelicon::librarian
