#pragma once
// TfrmAddLib: the "Add icon libraries" dialog. It takes icon libraries and zip archives chosen in a file
// dialog, unpacks every archive into its own cache folder, lists each library with the catalogue folder it
// names and its size, and on "&Add" copies the libraries into the Library folder (or leaves them where they
// lie) and files them in the Libraries pane under their catalogue folders. A library taken from an archive
// is always copied, since its cache folder goes when the dialog closes. ShowAddLibraries runs it.
//
// Archives are unpacked one at a time on a worker that reports each entry's name back through
// queued calls; the dialog keeps repainting meanwhile. Closing the dialog in any way stops the worker,
// waits for it (it stops within one block) and removes every cache folder. The listing, the texts and
// the sort order come from AddLibraries.h. Owned by its caller; UI thread only.

#include "core/library/ZipExtractor.h"
#include "librarian/model/AddLibraries.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace zelicon {
class WorkerJob;
} // namespace zelicon

namespace zelicon::librarian {

class TfrmLibs;

class TfrmAddLib final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddLib(TfrmLibs &libs, QWidget *parent = nullptr);
    ~TfrmAddLib() override;

    // The open dialog (through the dialog hook): the chosen files, none when cancelled.
    QStringList chooseFiles();
    // Takes the chosen files in order: archives are unpacked, libraries listed, other files ignored.
    void start(const QStringList &files);
    // True while archives are unpacked or libraries listed or added.
    bool isBusy() const { return m_busy; }

    // Unpacks one archive on the worker; its libraries are listed when it has ended.
    void UnzipArchive(const QString &ZipPath);
    void listvLibColumnClick(int column);
    void atAddExecute();

    const std::vector<AddLibraryItem> &items() const { return m_items; }
    const std::vector<std::string> &cacheFolders() const { return m_cache.folders(); }
    // Caps of the unpacking (tests lower them).
    ZipLimits Limits;

    QTreeWidget *listvLib;
    QLabel *lbTotal;
    QCheckBox *ckCopy;
    QPushButton *btnAdd;
    QPushButton *btnCancel;
    QFrame *panelProgress;
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QProgressBar *AbMeter1;
    QAction *atAdd;

public slots:
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void processNext();
    void unzipArchiveItemProgress(const QString &entryName, int percent);
    void unzipFinished();
    void listLibraries();
    void addRow(std::size_t index);
    void sortRows();
    void setControlsEnabled(bool enabled);
    void showUnzipProgress(const QString &text);
    void showBarProgress(const QString &text, int position);
    void hideProgress();
    void stopWorker();

    TfrmLibs &m_libs;
    QStringList m_pending;
    std::vector<AddLibraryItem> m_items;
    ArchiveCache m_cache;
    std::uint64_t m_count = 0;
    std::uint64_t m_totalBytes = 0;
    int m_sortColumn = -1;
    bool m_descending = false;
    bool m_busy = false;

    std::unique_ptr<WorkerJob> m_worker;
    ZipResult m_zipResult;  // written by the worker, read after it has ended
    QString m_zipPath;
    std::string m_zipFolder;
};

// Asks for the files, then shows the dialog modally; false at once when the file dialog was cancelled,
// else true when the dialog closed through "&Add".
bool ShowAddLibraries(TfrmLibs &libs, QWidget *parent = nullptr);

} // namespace zelicon::librarian
