#pragma once
// TfrmSearch: the modal progress dialog of the three icon jobs (extract from a folder, import files,
// search the libraries), and the entry routines that run it.
//
// The job (IconJob) runs on a worker of the dialog's own, into icons it owns; the dialog takes them over
// on the user-interface thread at most ten times a second and appends them to the caller's list in job
// order, together with the counters and the picture of the last icon. Cancel and Escape stop a running job
// (what was appended stays); the close box stops it too and closes once the worker has ended. When the job
// has ended, a failure that ended it and the files it skipped are told in a message (iconJobReport). The
// dialog never lets its worker outlive it. User-interface thread.

#include "librarian/model/IconJobs.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QPushButton;

namespace zelicon {
class PacedTakeOver;
class TQVIconList;
class WorkerJob;
} // namespace zelicon

namespace zelicon::librarian {


class TfrmSearch final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget *parent = nullptr);
    ~TfrmSearch() override;

    // Before the dialog is shown: the job and the list it appends to (owned by the caller).
    void Setup(IconJobSpec spec, TQVIconList &target);

    bool Running() const { return m_running; }
    const IconJobCounters &Counters() const { return m_shown; }
    void atCancelExecute();

    QLabel *lbPath;
    QLabel *lbDir;
    QLabel *lbDirCount;
    QLabel *lbFile;
    QLabel *lbFileCount;
    QLabel *lbRet;
    QLabel *lbRetCount;
    QLabel *imgIcon;
    QAction *atCancel;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct Mailbox;
    void startJob();
    void takeOver();
    void jobEnded();
    void showCounters();
    void drawLastIcon();

    IconJobSpec m_spec;
    // The job's engine: its worker's alone while the work runs, the dialog's once it has ended.
    std::shared_ptr<IconJob> m_job;
    // The text of a failure that ended the job; empty when none did.
    QString m_failure;
    TQVIconList *m_target = nullptr;
    PacedTakeOver *m_pacer;  // a child
    std::unique_ptr<Mailbox> m_mailbox;
    std::unique_ptr<WorkerJob> m_worker;
    IconJobCounters m_shown;
    bool m_started = false;
    bool m_running = false;
    bool m_closeWhenEnded = false;
};

// Extracts the icons of every icon file in `Folder` (and its sub-folders when `IncludeSub`) into `Target`;
// returns when the user closes the dialog.
void ExtractIconsFromFolder(TQVIconList &Target, const QString &Folder, bool IncludeSub);
// Imports `Files` into `Target`; the dialog closes by itself when done.
void ExtractIconsFromFiles(TQVIconList &Target, const QStringList &Files);
// Appends the icons of `Libraries` that match the search to `Target`.
void SearchIconsInLibraries(TQVIconList &Target, const QStringList &Libraries, const QString &Keyword,
                            std::uint8_t ColorMask, std::uint16_t SizeMask);

} // namespace zelicon::librarian
