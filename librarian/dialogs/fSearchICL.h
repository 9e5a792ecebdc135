#pragma once
// TfrmSearchICL: the library finder. It looks for icon library files (".icl", any case) in a folder of
// the disk and adds the ones the Libraries pane does not list yet under a folder of the pane's tree.
//
// The scan (scanForLibraries) runs on a worker of the dialog's own; the libraries it meets are counted
// and added on the user-interface thread (LibraryFinderTally), which alone touches the pane. The dialog
// never lets its worker outlive it. User-interface thread.

#include "librarian/model/IconJobs.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QElapsedTimer;
class QFileSystemModel;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace zelicon {
class PacedTakeOver;
class WorkerJob;
} // namespace zelicon

namespace zelicon::librarian {

class TfrmLibs;

class TfrmSearchICL final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchICL(TfrmLibs &libs, QWidget *parent = nullptr);
    // Stores the check box; waits for a running scan after stopping it.
    ~TfrmSearchICL() override;

    bool Running() const { return m_running; }
    void atSearchUpdate();
    void atSearchExecute();
    void atCancelExecute();

    QGroupBox *groupBox;
    QLabel *lbSearchIn;
    QLineEdit *editFolder;
    QTreeView *treevFolder;
    QCheckBox *ckSub;
    QLabel *lbAddTo;
    QComboBox *combFolder;
    QAction *atSearch;
    QAction *atCancel;
    QPushButton *btnSearch;
    QPushButton *btnCancel;
    QFrame *bevel;
    QWidget *progressPart;
    QLabel *lbPath;
    QLabel *lbCount;
    QLabel *lbAlready;
    QLabel *lbAdd;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct Mailbox;
    class PaneAdapter;
    void fillAddTo();
    void showIdle();
    void showRunning();
    void takeOver();
    void scanEnded();
    void showCounters();

    TfrmLibs &m_libs;
    QFileSystemModel *m_folders;
    QStringList m_paths;  // the folder path of each "Add to" item
    PacedTakeOver *m_pacer;  // a child
    std::unique_ptr<Mailbox> m_mailbox;
    std::unique_ptr<PaneAdapter> m_pane;
    std::unique_ptr<LibraryFinderTally> m_tally;
    std::unique_ptr<QElapsedTimer> m_clock;
    std::unique_ptr<WorkerJob> m_worker;
    bool m_running = false;
};

// Runs the library finder over `libs` modally.
void ShowSearchLibraries(TfrmLibs &libs);

} // namespace zelicon::librarian
