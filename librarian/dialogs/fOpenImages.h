#pragma once
// TfrmOpenImages in its save mode: the save-as panel of an icon library. A file panel (an embedded file
// dialog in the data folder's Library) fills the window; below it the user may choose to add the saved
// library to a folder of the Libraries tree. The panel asks before it replaces a file and returns the file
// that will be written (a typed name gets ".icl"). The decisions live in SaveAsRules.h.
//
// User-interface thread only.

#include "librarian/model/SaveAsRules.h"

#include <QDialog>
#include <QFileDialog>

#include <vector>

class QCheckBox;
class QComboBox;

namespace zelicon {
class TConfig;
} // namespace zelicon

namespace zelicon::librarian {

class TLibraryTree;

// The file panel: a file dialog shown as a widget, whose accept asks before an existing file is replaced
// and stays open on anything but Yes.
class TStDialogPanel final : public QFileDialog {
    Q_OBJECT
public:
    explicit TStDialogPanel(QWidget *parent);
    // The file the accepted name stands for, its suffix applied.
    const QString &ChosenFile() const { return m_chosen; }
    void accept() override;

private:
    QString m_chosen;
};

class TfrmOpenImages final : public QDialog {
    Q_OBJECT
public:
    // The folders offered are those of the Libraries tree (libraryFolders); `config` holds GraphForm's
    // IsDialog and must outlive the form.
    TfrmOpenImages(std::vector<LibraryFolderEntry> folders, TConfig &config, QWidget *parent = nullptr);

    QString FileName() const { return StDialogPanel1->ChosenFile(); }
    bool AddToFolder() const;
    // The chosen folder's path; empty when there is none.
    QString FolderPath() const;
    void done(int result) override;

    TStDialogPanel *StDialogPanel1;
    QWidget *paneSave;
    QCheckBox *ckAdd;
    QComboBox *combFolder;
    QCheckBox *ckUse;

private:
    std::vector<LibraryFolderEntry> m_folders;
    TConfig &m_config;
};

// Runs the save-as panel over the folders of `libraries`. True on OK, with the file to write, whether
// "Add to folder" is checked and the chosen folder's path; false and the arguments unchanged otherwise.
bool ShowSaveLibrary(const TLibraryTree &libraries, QString &fileName, bool &addToFolder, QString &folderPath,
                     QWidget *parent = nullptr);

} // namespace zelicon::librarian
