/*
 * Runs an icon job on a worker and shows its progress in a modal dialog. The entry routines fill
 * an IconJobSpec and hand it to runJob, which calls Setup before exec; the first show event then
 * gets the worker started. The worker puts icons, counters and the current path into the Mailbox
 * under its mutex and wakes the pacer, whose callback takeOver moves them to the caller's list and
 * the labels. jobEnded makes the last take-over and turns Cancel into Close. Mailbox and pacer
 * must outlive the worker, which the destructor sees to.
 */
#include "librarian/dialogs/fExtractPathing.h"

#include "librarian/dialogs/IconPicture.h"

#include "base/SafeFormat.h"
#include "core/jobs/PacedTakeOver.h"
#include "core/jobs/WorkerJob.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/ui/DialogHook.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace zelicon::librarian {

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

constexpr int kTakeOverIntervalMs = 100;  // the counters and the picture change at most ten times a second

} // namespace

// What the worker has found and the user-interface thread has not taken over yet; each addition wakes
// the paced take-over.
struct TfrmSearch::Mailbox final : IconJobSink {
    explicit Mailbox(PacedTakeOver &pacer) : pacer(pacer) {}

    PacedTakeOver &pacer;
    // Guards the fields below it: the worker writes them in the two sink calls, and takeOver reads
    // them on the user-interface thread.
    std::mutex mutex;
    std::vector<std::unique_ptr<TQVIcon>> icons;
    // A snapshot that each call replaces whole, so a late take-over shows the newest figures,
    // while `icons` piles up until fetched.
    IconJobCounters counters;
    std::string path;
    bool pathChanged = false;

    void entryStarted(const std::string &entry, const IconJobCounters &now) override
    {
        {
            const std::lock_guard lock(mutex);
            path = entry;
            pathChanged = true;
            counters = now;
        }
        // Called after the lock is released, so a take-over set off by it does not meet a mutex
        // still held here.
        pacer.wake();
    }
    void iconsFound(std::vector<std::unique_ptr<TQVIcon>> found, const IconJobCounters &now) override
    {
        {
            const std::lock_guard lock(mutex);
            for (auto &icon : found)
                icons.push_back(std::move(icon));
            counters = now;
        }
        pacer.wake();
    }
};

TfrmSearch::TfrmSearch(QWidget *parent)
    : QDialog(parent), m_pacer(new PacedTakeOver(kTakeOverIntervalMs, [this] { takeOver(); }, this)),
      m_mailbox(std::make_unique<Mailbox>(*m_pacer))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(Translate(QStringLiteral("Extract icons")));
    lbPath = named(new QLabel(Translate(QStringLiteral("Ready")), this), "lbPath");
    lbPath->setMinimumWidth(360);
    lbDir = named(new QLabel(Translate(QStringLiteral("Find directories:")), this), "lbDir");
    lbDirCount = named(new QLabel(this), "lbDirCount");
    lbFile = named(new QLabel(Translate(QStringLiteral("Find files:")), this), "lbFile");
    lbFileCount = named(new QLabel(this), "lbFileCount");
    lbRet = named(new QLabel(Translate(QStringLiteral("Find icons:")), this), "lbRet");
    lbRetCount = named(new QLabel(this), "lbRetCount");
    imgIcon = named(new QLabel(this), "imgIcon");
    imgIcon->setFixedSize(32, 32);
    atCancel = named(new QAction(Translate(QStringLiteral("&Cancel")), this), "atCancel");
    btnCancel = named(new QPushButton(atCancel->text(), this), "btnCancel");
    connect(btnCancel, &QPushButton::clicked, atCancel, &QAction::trigger);
    connect(atCancel, &QAction::triggered, this, &TfrmSearch::atCancelExecute);
    // startJob and jobEnded change the text of the action alone; this makes the button's caption
    // follow it.
    connect(atCancel, &QAction::changed, this, [this] { btnCancel->setText(atCancel->text()); });

    auto *counts = new QGridLayout;
    counts->addWidget(lbDir, 0, 0);
    counts->addWidget(lbDirCount, 0, 1);
    counts->addWidget(lbFile, 1, 0);
    counts->addWidget(lbFileCount, 1, 1);
    counts->addWidget(lbRet, 2, 0);
    counts->addWidget(lbRetCount, 2, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(counts, 1);
    middle->addWidget(imgIcon);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbPath);
    layout->addLayout(middle);
    layout->addLayout(buttons);

}

TfrmSearch::~TfrmSearch()
{
    m_worker.reset();  // stops the job and waits for it, while the mailbox and its pacer still live
}

// The list is kept as a pointer and must outlive the dialog. Clearing m_started lets the next show
// event start a job.
void TfrmSearch::Setup(IconJobSpec spec, TQVIconList &target)
{
    m_spec = std::move(spec);
    m_target = &target;
    m_shown = {};
    m_started = false;
    setWindowTitle(Translate(m_spec.kind == IconJobKind::LibrarySearch ? QStringLiteral("Search icons")
                                                                      : QStringLiteral("Extract icons")));
}

void TfrmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once, for instance after the window was minimised; m_started
    // keeps a second one from starting the job again.
    if (!m_started && m_target) {
        m_started = true;
        // A zero timer lets this event return first, so the job starts from the event loop with
        // the dialog already shown.
        QTimer::singleShot(0, this, &TfrmSearch::startJob);
    }
}

void TfrmSearch::startJob()
{
    // Set before the worker starts, because atCancelExecute and closeEvent take it to mean that
    // m_worker exists and can be asked to stop.
    m_running = true;
    atCancel->setText(Translate(QStringLiteral("&Cancel")));
    // The job reads through a registry of its own, set up like the program's.
    m_job = std::make_shared<IconJob>(m_spec, IconIO().OptionsFile);
    m_failure.clear();
    m_worker = std::make_unique<WorkerJob>();
    connect(m_worker.get(), &WorkerJob::failed, this, [this](const QString &error) { m_failure = error; });
    connect(m_worker.get(), &WorkerJob::finished, this, &TfrmSearch::jobEnded);
    // The closure shares ownership of the engine, which so lives as long as the work; the mailbox
    // is a bare pointer and relies on the destructor ending the worker first.
    m_worker->start([job = m_job, mailbox = m_mailbox.get()](JobControl &control) {
        job->run(control.stopFlag(), *mailbox);
    });
}

void TfrmSearch::takeOver()
{
    std::vector<std::unique_ptr<TQVIcon>> icons;
    std::string path;
    bool pathChanged = false;
    {
        const std::lock_guard lock(m_mailbox->mutex);
        // The swap empties the mailbox in one step, so the worker waits only briefly; adding to
        // the list happens after the lock is released.
        icons.swap(m_mailbox->icons);
        m_shown = m_mailbox->counters;
        pathChanged = std::exchange(m_mailbox->pathChanged, false);
        path = m_mailbox->path;
    }
    for (auto &icon : icons)
        m_target->Add(std::move(icon));
    if (pathChanged)
        lbPath->setText(QString::fromStdString(m_spec.kind == IconJobKind::Folder ? " " + path : path));
    showCounters();
    // The loop above moved the icons out but left the vector its size, so this still tells whether
    // anything was added.
    if (!icons.empty())
        drawLastIcon();
}

void TfrmSearch::jobEnded()
{
    // Has to come before m_shown is read, so that what still waits in the mailbox is counted in
    // the closing text.
    m_pacer->flush();
    m_running = false;
    const bool search = m_spec.kind == IconJobKind::LibrarySearch;
    const char *english = search ? "Search icons finished, find %d icons" : "Extract icons finished, find %d icons";
    // With English texts and 12 icons, a folder job ends with "Extract icons finished, find 12
    // icons".
    lbPath->setText(QString::fromStdString(safeFormat(Translate(english), english, {m_shown.icons})));
    QFont bold = lbPath->font();
    bold.setBold(true);
    lbPath->setFont(bold);
    atCancel->setText(Translate(QStringLiteral("&Close")));
    // The job has ended, so its counters are the user-interface thread's to read. What a failure or a file
    // that could not be read cost is said before the dialog may close.
    const std::string report = iconJobReport(m_job->counters(), m_failure.toStdString());
    if (!report.empty())
        showMessage(QString::fromStdString(report), MessageKind::Warning, this);
    // A close asked for during the run comes first. Otherwise an import closes by itself half a
    // second later, while the other two jobs wait for the user.
    if (m_closeWhenEnded)
        done(QDialog::Rejected);
    else if (m_spec.kind == IconJobKind::Files)
        QTimer::singleShot(500, this, [this] { done(QDialog::Accepted); });
}

void TfrmSearch::showCounters()
{
    lbDirCount->setText(QString::number(m_shown.folders));
    lbFileCount->setText(QString::number(m_shown.files));
    lbRetCount->setText(QString::number(m_shown.icons));
}

void TfrmSearch::drawLastIcon()
{
    const TQVIcon *last = m_target->Count() > 0 ? m_target->Icon(m_target->Count() - 1) : nullptr;
    imgIcon->setPixmap(iconPicture(last, 32, imgIcon->palette().color(imgIcon->backgroundRole())));
}

void TfrmSearch::atCancelExecute()
{
    // A stop is only asked for: the dialog stays open, and jobEnded does the rest once the worker
    // has finished.
    if (m_running)
        m_worker->requestStop();
    else
        done(QDialog::Rejected);
}

void TfrmSearch::reject()
{
    atCancelExecute();  // Escape presses the cancel button
}

void TfrmSearch::closeEvent(QCloseEvent *event)
{
    if (!m_running) {
        QDialog::closeEvent(event);
        return;
    }
    // The close box: stop, and close once the worker has ended.
    m_worker->requestStop();
    m_closeWhenEnded = true;
    // Without this the dialog would close while the job still runs; jobEnded reads the flag and
    // closes it instead.
    event->ignore();
}

namespace {

void runJob(IconJobSpec spec, TQVIconList &target)
{
    TfrmSearch dialog(QApplication::activeWindow());  // centred on the main window
    dialog.Setup(std::move(spec), target);
    dialog.exec();
}

} // namespace

void ExtractIconsFromFolder(TQVIconList &Target, const QString &Folder, bool IncludeSub)
{
    IconJobSpec spec;
    spec.kind = IconJobKind::Folder;
    spec.folder = pathToNative(Folder);
    spec.includeSub = IncludeSub;
    runJob(std::move(spec), Target);
}

void ExtractIconsFromFiles(TQVIconList &Target, const QStringList &Files)
{
    IconJobSpec spec;
    spec.kind = IconJobKind::Files;
    spec.paths = pathsToNative(Files);
    runJob(std::move(spec), Target);
}

void SearchIconsInLibraries(TQVIconList &Target, const QStringList &Libraries, const QString &Keyword,
                            std::uint8_t ColorMask, std::uint16_t SizeMask)
{
    IconJobSpec spec;
    spec.kind = IconJobKind::LibrarySearch;
    spec.paths = pathsToNative(Libraries);
    spec.search = {Keyword.toStdString(), ColorMask, SizeMask};
    runJob(std::move(spec), Target);
}

} // namespace zelicon::librarian
