#pragma once
// The decisions of the save-as panel (fOpenImages), apart from its widgets: the folders of the Libraries
// tree it offers, the "Add to folder" box that follows them, the name a typed file name stands for, and the
// question before a file is replaced. UI thread (the texts pass through Translate).

#include <QString>

#include <vector>

namespace zelicon::librarian {

class LibraryNode;

// One folder of the Libraries tree as the panel lists it: its text, its depth below the top folder (the
// top is 0) and its folder path ("" for the top, "\Games", "\Games\Old").
struct LibraryFolderEntry {
    QString caption;
    int depth = 0;
    QString path;
    friend bool operator==(const LibraryFolderEntry &, const LibraryFolderEntry &) = default;
};

// The folder nodes (those that hold no library) of the tree below and including `top`, depth first in
// tree order; none for a null top.
std::vector<LibraryFolderEntry> libraryFolders(const LibraryNode *top);

// The "Add to folder" box: with no folder to add to it is cleared and disabled; otherwise checked, with
// the first folder chosen.
struct AddToFolderState {
    bool enabled = false;
    bool checked = false;
    int folder = -1;
};
AddToFolderState addToFolderState(int folderCount);

// The file a typed name stands for: with `suffix` ("icl") appended when the name has no extension.
QString fileWithSuffix(const QString &fileName, const QString &suffix);

// "lib.icl already exists, \rdo you want to replace it?" for the file `fileName` names.
QString replaceQuestion(const QString &fileName);

} // namespace zelicon::librarian
