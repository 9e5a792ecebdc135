/*
 * Searches a disk folder for icon libraries on a worker thread and adds the new ones to the
 * libraries pane while the dialog stays responsive. The worker only writes to the mailbox and
 * wakes the pacer; takeOver then empties the mailbox on the user-interface thread and feeds the
 * tally, which reaches the pane through an adapter. One flag, m_running, decides what the search
 * and cancel actions do and whether the window may close. A search runs from atSearchExecute to
 * scanEnded, which returns the dialog to idle whether the scan finished or was stopped.
 */
#include "librarian/dialogs/fSearchICL.h"

#include "base/SafeFormat.h"
#include "base/UserHome.h"
#include "core/jobs/PacedTakeOver.h"
#include "core/jobs/WorkerJob.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "librarian/model/SaveAsRules.h"
#include "librarian/panes/fLibs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <mutex>

namespace zelicon::librarian {

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

constexpr int kTakeOverIntervalMs = 100;

} // namespace

// The folders and libraries the worker has met and the user-interface thread has not taken over yet;
// each addition wakes the paced take-over.
struct TfrmSearchICL::Mailbox final : LibraryScanSink {
    explicit Mailbox(PacedTakeOver &pacer) : pacer(pacer) {}

    PacedTakeOver &pacer;
    std::mutex mutex;
    // Filled by the worker and emptied by takeOver, both under the mutex. Paths pile up here, so
    // none is lost between two take-overs.
    std::vector<std::string> libraries;
    // Holds just the latest folder: it is for display, so folders passed between two take-overs
    // may go unseen.
    std::string folder;

    void folderEntered(const std::string &path) override
    {
        {
            // The inner block frees the mutex before the wake, so a take-over that follows never
            // waits for a lock held by this call.
            const std::lock_guard lock(mutex);
            folder = path;
        }
        pacer.wake();
    }
    void libraryFound(const std::string &path) override
    {
        {
            const std::lock_guard lock(mutex);
            libraries.push_back(path);
        }
        pacer.wake();
    }
};

// Gives the tally the three pane operations it needs and converts between standard and Qt strings.
// It reaches widgets, so it must be used on the user-interface thread only.
class TfrmSearchICL::PaneAdapter final : public LibraryFinderTally::Pane {
public:
    explicit PaneAdapter(TfrmLibs &libs) : m_libs(libs) {}
    bool isListed(const std::string &path) const override
    {
        return m_libs.FindLibrary(QString::fromStdString(path)) != nullptr;
    }
    void add(const std::string &path, const std::string &category) override
    {
        m_libs.AddLibrary(QString::fromStdString(path), QString::fromStdString(category));
    }
    void save() override { m_libs.SaveLibraryList(); }

private:
    TfrmLibs &m_libs;
};

// Members are initialised in the order of their declaration, which has to keep m_pacer ahead of
// m_mailbox, as the mailbox binds a reference to the pacer.
TfrmSearchICL::TfrmSearchICL(TfrmLibs &libs, QWidget *parent)
    : QDialog(parent), m_libs(libs), m_pacer(new PacedTakeOver(kTakeOverIntervalMs, [this] { takeOver(); }, this)),
      m_mailbox(std::make_unique<Mailbox>(*m_pacer)),
      m_pane(std::make_unique<PaneAdapter>(libs)), m_clock(std::make_unique<QElapsedTimer>())
{
    setObjectName(QStringLiteral("frmSearchICL"));
    setWindowTitle(Translate(QStringLiteral("Search Icon Libraries from Local Computer")));
    groupBox = named(new QGroupBox(Translate(QStringLiteral("Search in")), this), "groupBox");
    lbSearchIn = named(new QLabel(Translate(QStringLiteral("Search in")) + ':', groupBox), "lbSearchIn");
    editFolder = named(new QLineEdit(groupBox), "editFolder");
    treevFolder = named(new QTreeView(groupBox), "treevFolder");
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QStringLiteral("/"));
    treevFolder->setModel(m_folders);
    treevFolder->setRootIndex(m_folders->index(QStringLiteral("/")));
    // Column 0 holds the folder name; size, type and date are hidden.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        treevFolder->hideColumn(column);
    treevFolder->header()->hide();
    const std::string homePath = homeFolder();
    const QModelIndex home = m_folders->index(homePath.empty() ? QStringLiteral("/") : QString::fromStdString(homePath));
    treevFolder->setCurrentIndex(home);
    treevFolder->scrollTo(home);
    // Connected after the home folder was made current, so that first selection leaves the edit
    // empty, and searching stays disabled until another folder is picked or one is typed.
    connect(treevFolder->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { editFolder->setText(m_folders->filePath(current)); });
    ckSub = named(new QCheckBox(Translate(QStringLiteral("Include sub-directories")), groupBox), "ckSub");
    lbAddTo = named(new QLabel(Translate(QStringLiteral("Add to:")), groupBox), "lbAddTo");
    combFolder = named(new QComboBox(groupBox), "combFolder");
    atSearch = named(new QAction(Translate(QStringLiteral("&Search")), this), "atSearch");
    atCancel = named(new QAction(this), "atCancel");
    btnSearch = named(new QPushButton(atSearch->text(), this), "btnSearch");
    btnSearch->setDefault(true);
    btnCancel = named(new QPushButton(this), "btnCancel");
    bevel = named(new QFrame(this), "bevel");
    bevel->setFrameShape(QFrame::HLine);
    progressPart = named(new QWidget(this), "progressPart");
    lbPath = named(new QLabel(progressPart), "lbPath");
    lbCount = named(new QLabel(progressPart), "lbCount");
    lbAlready = named(new QLabel(progressPart), "lbAlready");
    lbAdd = named(new QLabel(progressPart), "lbAdd");

    connect(btnSearch, &QPushButton::clicked, atSearch, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, atCancel, &QAction::trigger);
    connect(atSearch, &QAction::triggered, this, &TfrmSearchICL::atSearchExecute);
    connect(atCancel, &QAction::triggered, this, &TfrmSearchICL::atCancelExecute);
    connect(atSearch, &QAction::changed, this, [this] { btnSearch->setEnabled(atSearch->isEnabled()); });
    // The cancel button is created without text and gets it through this connection, so showIdle
    // must run after it.
    connect(atCancel, &QAction::changed, this, [this] { btnCancel->setText(atCancel->text()); });
    connect(editFolder, &QLineEdit::textChanged, this, &TfrmSearchICL::atSearchUpdate);
    connect(combFolder, &QComboBox::currentIndexChanged, this, &TfrmSearchICL::atSearchUpdate);

    auto *group = new QGridLayout(groupBox);
    group->addWidget(lbSearchIn, 0, 0);
    group->addWidget(editFolder, 0, 1);
    group->addWidget(treevFolder, 1, 0, 1, 2);
    group->addWidget(ckSub, 2, 0, 1, 2);
    group->addWidget(lbAddTo, 3, 0);
    group->addWidget(combFolder, 3, 1);
    auto *progress = new QVBoxLayout(progressPart);
    progress->setContentsMargins(0, 0, 0, 3);
    progress->addWidget(lbPath);
    progress->addWidget(lbCount);
    progress->addWidget(lbAlready);
    progress->addWidget(lbAdd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupBox, 1);
    layout->addLayout(buttons);
    layout->addWidget(bevel);
    layout->addWidget(progressPart);

    fillAddTo();
    ckSub->setChecked(Config().GetBool("SearchICL", "IncludeSub"));
    showIdle();
}

TfrmSearchICL::~TfrmSearchICL()
{
    m_worker.reset();  // stops the scan and waits for it, while the mailbox and its pacer still live
    Config().SetBool("SearchICL", "IncludeSub", ckSub->isChecked());
}

void TfrmSearchICL::fillAddTo()
{
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const LibraryFolderEntry &item : libraryFolders(m_libs.LibraryItems().Root())) {
        // The item's data is the index its path is about to get in m_paths, so the path must be
        // appended right after. Depth shows as leading blanks: depth 2 gives 2 * 4 = 8.
        combFolder->addItem(folderIcon, QString(item.depth * 4, QLatin1Char(' ')) + item.caption, int(m_paths.size()));
        m_paths.push_back(item.path);
    }
    if (combFolder->count() > 0)
        combFolder->setCurrentIndex(0);
}

// Callers set m_running before they switch the view, because atSearchUpdate reads it to decide on
// the search action.
void TfrmSearchICL::showIdle()
{
    bevel->hide();
    progressPart->hide();
    atCancel->setText(Translate(QStringLiteral("&Close")));
    for (QWidget *widget : {static_cast<QWidget *>(editFolder), static_cast<QWidget *>(treevFolder),
                            static_cast<QWidget *>(lbAddTo), static_cast<QWidget *>(combFolder),
                            static_cast<QWidget *>(ckSub)})
        widget->setEnabled(true);
    atSearchUpdate();
    // Lets the window shrink again once the progress part is hidden.
    adjustSize();
}

void TfrmSearchICL::showRunning()
{
    bevel->show();
    progressPart->show();
    atCancel->setText(Translate(QStringLiteral("&Stop")));
    for (QWidget *widget : {static_cast<QWidget *>(editFolder), static_cast<QWidget *>(treevFolder),
                            static_cast<QWidget *>(lbAddTo), static_cast<QWidget *>(combFolder),
                            static_cast<QWidget *>(ckSub)})
        widget->setEnabled(false);
    atSearchUpdate();
    adjustSize();
}

void TfrmSearchICL::atSearchUpdate()
{
    // Needs no scan under way, a folder that is more than blanks, and a target folder in the combo
    // box.
    atSearch->setEnabled(!m_running && !editFolder->text().trimmed().isEmpty() && combFolder->currentIndex() >= 0);
}

void TfrmSearchICL::atSearchExecute()
{
    // Guards direct calls as well, since this method is public and a second start would replace
    // the tally and worker in use.
    if (m_running || !atSearch->isEnabled())
        return;
    const int item = combFolder->currentData().toInt();
    // An index outside m_paths falls back to an empty category.
    const std::string category = item >= 0 && item < m_paths.size() ? m_paths[item].toStdString() : std::string();
    // A fresh tally for each search starts the counters anew. It must exist before the worker
    // starts, because takeOver uses it without a null check.
    m_tally = std::make_unique<LibraryFinderTally>(*m_pane, category);
    lbPath->clear();
    showCounters();
    m_running = true;
    showRunning();
    m_clock->start();
    // The worker gets copies of the inputs and never reads a widget. The mailbox goes in as a
    // plain pointer, which holds because the destructor ends the worker before the mailbox is
    // destroyed.
    const std::string folder = editFolder->text().trimmed().toStdString();
    const bool includeSub = ckSub->isChecked();
    m_worker = std::make_unique<WorkerJob>();
    // Connected before the start, so that even a scan that ends at once is noticed.
    connect(m_worker.get(), &WorkerJob::finished, this, &TfrmSearchICL::scanEnded);
    m_worker->start([folder, includeSub, mailbox = m_mailbox.get()](JobControl &control) {
        scanForLibraries(folder, includeSub, control.stopFlag(), *mailbox);
    });
}

void TfrmSearchICL::takeOver()
{
    std::vector<std::string> libraries;
    std::string folder;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        // Swapping with an empty vector keeps the lock short and hands over each path once: with 3
        // paths waiting, the local vector gets 3 and the mailbox is left with none. The slower
        // pane work below then runs without holding up the worker.
        libraries.swap(m_mailbox->libraries);
        folder = m_mailbox->folder;
    }
    lbPath->setText(QString::fromStdString(folder));
    for (const std::string &path : libraries)
        m_tally->take(path, m_clock->elapsed());
    showCounters();
}

void TfrmSearchICL::scanEnded()
{
    // The order matters: what still waits in the mailbox has to reach the tally before it is
    // finished, and m_running must be false before showIdle, or the search action would stay
    // disabled.
    m_pacer->flush();
    m_tally->finish();
    m_worker.reset();
    m_running = false;
    showIdle();
    // The English text is both the translation key and the pattern given to safeFormat. A
    // translation has to keep three %d in this order: found, already listed, added.
    const char *english = "Find %d icon libraries, %d libraries already in folder, add %d libraries";
    showMessage(QString::fromStdString(safeFormat(Translate(english), english,
                                                  {m_tally->found(), m_tally->already(), m_tally->added()})),
                MessageKind::Information, this);
}

void TfrmSearchICL::showCounters()
{
    // Without a tally the counts read 0.
    const int found = m_tally ? m_tally->found() : 0, already = m_tally ? m_tally->already() : 0,
              added = m_tally ? m_tally->added() : 0;
    lbCount->setText(Translate(QStringLiteral("Find icon libraries:")) + ' ' + QString::number(found));
    lbAlready->setText(Translate(QStringLiteral("Aready in folder:")) + ' ' + QString::number(already));
    lbAdd->setText(Translate(QStringLiteral("Add to folder:")) + ' ' + QString::number(added));
}

void TfrmSearchICL::atCancelExecute()
{
    // During a scan this only asks the worker to stop; the dialog stays open until scanEnded makes
    // it idle, and a further press then closes it. It calls done and not reject, since reject is
    // overridden to come back here and would recurse without end.
    if (m_running)
        m_worker->requestStop();
    else
        done(QDialog::Rejected);
}

// Escape arrives here, so it stops a running scan first, just as the button does.
void TfrmSearchICL::reject()
{
    atCancelExecute();
}

void TfrmSearchICL::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open while the worker winds down. When idle, the base
    // class goes on to call reject, which ends the dialog through atCancelExecute.
    if (m_running) {
        m_worker->requestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ShowSearchLibraries(TfrmLibs &libs)
{
    TfrmSearchICL dialog(libs, QApplication::activeWindow());  // centred on the main window
    dialog.exec();
}

} // namespace zelicon::librarian
