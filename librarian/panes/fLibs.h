#pragma once
// The Libraries pane: the tree of library folders and icon libraries on the left of Librarian's main
// window, its commands (create folder, insert, rename, delete, send to) and the library list file it owns.
//
// The tree and every decision of the commands live in TLibraryTree (no widgets); this form shows the tree
// in a QTreeView through LibraryTreeModel, asks the user through the dialog hook and ShowConfirm, and runs
// the sends one at a time on the send-to queue. Created and owned by the main window. UI thread.

#include "librarian/model/LibraryTree.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeView;

namespace zelicon::librarian {

class LibraryDocument;
class LibraryTreeModel;
class SendToQueue;

class TfrmLibs final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLibs(QWidget *parent = nullptr);
    ~TfrmLibs() override;


    // Reads the list (first activation of the main window); a failed save after an import is shown.
    void LoadLibraryList();
    // Writes the list; a failure is shown. True when written (or not loaded yet).
    bool SaveLibraryList();
    void AddLibrary(const QString &Path, const QString &Category);
    const TLibListItem *FindLibrary(const QString &Path) const;
    void GetLibraryFiles(QStringList &List) const;
    void GetCategory(const QString &Path, QString &Category) const;
    bool LibraryOpened(const QString &Path, int IconCount, int OpenIncrement, int Flag);
    // Follows the document the main window shows: a library opened by its path counts in the node that
    // holds that path; the selection goes when the document has no library file or is closed.
    void followDocument(const LibraryDocument &document);
    // The library `Path` the pane asked to open could not be read: offers to remove it from the list.
    void LibraryOpenFailed(const QString &Path);
    void ClearSelection();
    void ApplyLanguage();
    // Sends the first selected library to "email", "desktop", "mydoc" or "release".
    void SendTo(const QString &Kind);

    bool ListLoaded() const { return m_tree.ListLoaded(); }
    TLibraryTree &LibraryItems() { return m_tree; }
    LibraryTreeModel *model() const { return m_model; }

    // The selection in tree order, and the first selected node: the current node when it is selected,
    // else the first selected in tree order.
    std::vector<LibraryNode *> selectedNodes() const;
    LibraryNode *firstSelected() const;
    void updateActions();

    QTreeView *treevLib;
    QToolBar *toolBar;
    QToolButton *btnSendTo;
    QMenu *pmLibList;
    QMenu *pmSendTo;
    QMenu *miSendTo;
    SendToQueue *SendThread;

    QAction *atLib_CreateFolder;
    QAction *atLib_Insert;
    QAction *atLib_Rename;
    QAction *atLib_Delete;
    QAction *atSendTo_Mail;
    QAction *atSendTo_Desktop;
    QAction *atSendTo_MyDoc;
    QAction *atSendTo_Release;

    void atLib_CreateFolderExecute();
    void atLib_InsertExecute();
    void atLib_RenameExecute();
    void atLib_DeleteExecute();
    // A click on the tree: asks to open the first selected library.
    void treevLibClick();

signals:
    // The user picked the library `Path`; whoever opens it tells LibraryOpenFailed when it cannot.
    void openLibraryRequested(const QString &Path);
    // A library file was renamed; the main window takes the new path when it had the old one open, so its
    // next save does not bring the old file back.
    void libraryRenamed(const QString &oldPath, const QString &newPath);

private:
    // Asks whether to remove a library that cannot be opened from the list, and does so on Yes.
    void offerRemoval(LibraryNode *node);
    void sendFinished(const QString &kind, const QString &fileName, const QString &errorText);

    TLibraryTree m_tree;
    LibraryTreeModel *m_model;
};

} // namespace zelicon::librarian
