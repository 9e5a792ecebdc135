#pragma once
// The two services of the export dialogs that the search dialogs use: the folder picker and the folder
// list of the Libraries tree. User-interface thread.

#include <QString>

#include <vector>

class QWidget;

namespace zelicon {

class LibraryNode;

// Asks for a folder, starting at `folder`; true with the chosen folder in `folder`.
bool browseSearchFolder(QString &folder, QWidget *parent);

// The folder nodes below and including `top`, depth first: caption, depth (0 for `top`) and folder path
// ("" for `top`, "\A" below it, "\A\B" inside A).
struct SearchFolderItem {
    QString caption;
    int depth = 0;
    QString path;
};
std::vector<SearchFolderItem> searchFolders(const LibraryNode *top);

} // namespace zelicon
