#pragma once
// TfrmDirectory: Librarian's folder picker, a tree of the file system's folders from "/" in which folders
// can also be made (New Folder, in the tree's context menu and as a button), renamed and moved by dragging. BrowseFolder asks for a folder through the dialog hook;
// Librarian's hook (LibrarianDialogHook.h) answers with this dialog, and tests answer from a script.
//
// User-interface thread only.

#include <QDialog>

#include <optional>

class QAction;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace zelicon::librarian {

class TfrmDirectory final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDirectory(QWidget *parent = nullptr);

    // Opens the tree at `folder` and takes it as the chosen folder when it exists; otherwise the tree stays
    // at its root and nothing is chosen.
    void OpenAt(const QString &folder);
    const QString &Directory() const { return m_directory; }
    // Makes a folder named "New Folder" ("New Folder (2)" … when taken) in the chosen folder, chooses it and
    // opens its name for editing; a folder that cannot be made is reported through the dialog hook.
    void NewFolder();

    QLabel *lbDirectory;
    QTreeView *shtreevDirectory;
    QCheckBox *ckSub;
    QAction *atNewFolder;
    QPushButton *btnNewFolder;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void folderChosen();
    void setDirectory(const QString &folder);
    void folderRenamed(const QString &parent, const QString &oldName, const QString &newName);

    QFileSystemModel *m_model;
    QString m_directory;
};

// The first of "<base>", "<base> (2)", "<base> (3)" … that names nothing in `parent`.
QString freeFolderName(const QString &parent, const QString &base);

// Runs TfrmDirectory at `folder`: the chosen folder, or nothing when the user cancelled.
std::optional<QString> RunDirectoryDialog(QWidget *parent, const QString &folder);

// Asks for a folder, starting at `folder` when it exists. True with the chosen folder in `folder`; false
// and `folder` unchanged when the user cancelled.
bool BrowseFolder(QString &folder, QWidget *parent = nullptr);

} // namespace zelicon::librarian
