#pragma once
// TfrmImpWebPage: the Create icons dialog. It shows the images Netpick collected from a page in the
// animated thumbnail grid, narrows them by format and size class, deletes unwanted ones from the list, and
// turns every image still shown into an icon: written as .ico files into a folder asked for by
// TfrmSaveIcons, or appended to an icon library picked from the library menu. Icons are made on workers
// (IconMaker) while a progress dialog can stop them, then written as files on a WorkerJob while the
// progress dialog follows them; the filter rules are in CreateIconsRules.h.
//
// The image list is borrowed: it belongs to the browser window, outlives the dialog and keeps the
// deletions. The list does not change while the dialog is open. UI thread only.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QWidget;

namespace zelicon {
class TAddLibEx;
class TQVIconList;
class WorkerJob;
} // namespace zelicon

namespace zelicon::netpick {

class IconMaker;
class TQVImageFileList;
class TQVImageListView;

class TfrmImpWebPage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImpWebPage(QWidget *owner = nullptr);
    ~TfrmImpWebPage() override;

    QWidget *ToolBar1;
    QLabel *Panel1;
    QComboBox *combType;
    QLabel *Panel2;
    QComboBox *combSize;
    QFrame *paneIcons;
    QWidget *paneButtons;
    QWidget *Panel3;
    QPushButton *btnExtract;
    QPushButton *btnAddLibs;
    QPushButton *btnCancel;
    QMenu *PopupMenu1;
    QMenu *pmLibs;

    QAction *atExtract_Icons;
    QAction *atExtract_Library;
    QAction *atDelete;
    QAction *atSelectAll;
    QAction *atCancel;

    // The page title: the base name of exported files.
    QString PageTitle;
    // Borrowed; see the header comment.
    TQVImageFileList *Images = nullptr;
    // A child of paneIcons, freed with the dialog.
    TQVImageListView *Grid = nullptr;
    // The library menu builder; a child of the dialog.
    TAddLibEx *LibMenu = nullptr;

    void SetImages(const QString &Title, TQVImageFileList &Images);
    void ApplyLanguage();
    // The library menu's callback: makes the icons and appends them to the library at `Path`.
    void AddToLibrary(const QString &Path);

    void FormCreate();
    void FormClose();
    void FormShow();
    void atDeleteExecute();
    void atDeleteUpdate();
    void atExtract_IconsExecute();
    void atExtract_IconsUpdate();
    void atExtract_LibraryExecute();
    void atSelectAllExecute();
    void atCancelExecute();
    void combTypeSelect();

    // Whether icons are being made or written (the progress dialog may not be up yet).
    bool IsMaking() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Where the icons being made go.
    struct Target {
        bool toLibrary = false;
        QString folder;       // icon files: the trimmed folder
        QStringList history;  // icon files: the folder dialog's history
        QString library;      // library: its path
    };

    // What the writing of the icon files gives: written on the worker, read once it has finished.
    struct Save {
        int made = 0;
        int exported = 0;
        bool succeeded = true;
        std::string error;
    };

    void buildActions();
    void buildWidgets();
    void startMaking(Target target);
    void madeIcons();
    void stopMaking();
    void exportIcons(std::unique_ptr<TQVIconList> icons);
    void iconsSaved(Save save);
    void appendToLibrary(const Target &target, TQVIconList &icons);

    IconMaker *m_maker = nullptr;          // child of the dialog
    QProgressDialog *m_progress = nullptr; // child of the dialog while icons are made and written
    QProgressBar *m_progressBar = nullptr; // the progress dialog's, owned by it
    std::optional<Target> m_target;
    std::unique_ptr<WorkerJob> m_saving;   // while the icon files are written
};

// Shows the dialog over `Images` modally; true when it closed with OK (after icons were made).
bool ShowImpWebPage(const QString &Title, TQVImageFileList &Images, QWidget *Owner = nullptr);

} // namespace zelicon::netpick
