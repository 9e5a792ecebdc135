/*
 * Collects icon libraries from chosen files and archives, lists them and adds them to the
 * Libraries pane. start queues processNext, which takes files in order and leaves at each archive;
 * unzipFinished stores that archive's libraries and calls processNext again, until the empty queue
 * leads to listLibraries. m_items holds the libraries in the order found, and the rows refer to it
 * by index. m_busy marks a running listing or adding, and clearing it makes late callbacks do
 * nothing. The worker has to be stopped before the cache folders are removed.
 */
#include "fAddLib.h"

#include "librarian/panes/fLibs.h"

#include "base/AppPaths.h"
#include "base/TextUtil.h"
#include "core/jobs/WorkerJob.h"
#include "core/library/uLibList.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zelicon::librarian {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }
std::string s(const QString &text) { return text.toStdString(); }

// Role under which a row keeps its index in m_items, so that it still finds its library after
// sorting.
constexpr int kItemIndexRole = Qt::UserRole;

const QString kOpenFilter =
    QStringLiteral("All Support Files (*.icl,*.zip)|*.icl;*.zip|Icon Library (*.icl)|*.icl|ZIP (*.zip)|*.zip");

AddLibraryItem listedItem(std::string path, bool fromArchive)
{
    AddLibraryItem item;
    item.path = std::move(path);
    item.fromArchive = fromArchive;
    return item;
}

// i × 100 / N in integers.
int barPosition(std::size_t i, std::size_t n) { return n == 0 ? 0 : static_cast<int>(i * 100 / n); }

} // namespace

TfrmAddLib::TfrmAddLib(TfrmLibs &libs, QWidget *parent)
    : QDialog(parent), m_libs(libs), m_cache(AppPaths::dataFile("Cache"))
{
    setObjectName(QStringLiteral("frmAddLib"));
    setWindowTitle(QStringLiteral("Add icon libraries"));
    setSizeGripEnabled(true);
    resize(420, 360);

    listvLib = new QTreeWidget(this);
    listvLib->setObjectName(QStringLiteral("listvLib"));
    listvLib->setRootIsDecorated(false);
    listvLib->setSelectionBehavior(QAbstractItemView::SelectRows);
    listvLib->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listvLib->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Category"), QStringLiteral("File Size")});
    listvLib->setColumnWidth(kFileNameColumn, 150);
    listvLib->setColumnWidth(kCategoryColumn, 100);
    listvLib->setColumnWidth(kFileSizeColumn, 120);
    listvLib->header()->setSectionsClickable(true);
    connect(listvLib->header(), &QHeaderView::sectionClicked, this, &TfrmAddLib::listvLibColumnClick);

    lbTotal = new QLabel(this);
    QFont bold = lbTotal->font();
    bold.setBold(true);
    lbTotal->setFont(bold);
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ckCopy = new QCheckBox(QStringLiteral("Copy icon libraries to ZelIcon Pro Library folder"), this);
    ckCopy->setChecked(true);

    // The button triggers the action, so both ways of adding share one slot and one enabled state.
    atAdd = new QAction(QStringLiteral("&Add"), this);
    connect(atAdd, &QAction::triggered, this, &TfrmAddLib::atAddExecute);
    btnAdd = new QPushButton(atAdd->text(), this);
    btnAdd->setDefault(true);
    connect(btnAdd, &QPushButton::clicked, atAdd, &QAction::trigger);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ckCopy, 1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listvLib, 1);
    layout->addWidget(lbTotal);
    layout->addLayout(buttons);

    // Above the layout, in the middle of the form; not managed by the layout.
    panelProgress = new QFrame(this);
    panelProgress->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panelProgress->setAutoFillBackground(true);
    panelProgress->resize(320, 80);
    Label1 = new QLabel(panelProgress);
    ProgressBar1 = new QProgressBar(panelProgress);
    ProgressBar1->setRange(0, 100);
    AbMeter1 = new QProgressBar(panelProgress);
    AbMeter1->setRange(0, 100);
    AbMeter1->setTextVisible(false);
    QPalette navy = AbMeter1->palette();
    navy.setColor(QPalette::Highlight, QColor(0, 0, 128));
    AbMeter1->setPalette(navy);
    auto *panelLayout = new QVBoxLayout(panelProgress);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(ProgressBar1);
    panelLayout->addWidget(AbMeter1);
    panelProgress->hide();
    setControlsEnabled(true);
}

TfrmAddLib::~TfrmAddLib()
{
    // The worker may still be writing into a cache folder or m_zipResult, so it must be gone
    // before the folders are.
    stopWorker();
    m_cache.removeAll();
}

QStringList TfrmAddLib::chooseFiles()
{
    return chooseOpenFiles(parentWidget(), QStringLiteral("Add icon libraries"), {}, dialogFilter(kOpenFilter));
}

void TfrmAddLib::start(const QStringList &files)
{
    m_items.clear();
    listvLib->clear();
    m_count = 0;
    m_totalBytes = 0;
    m_pending = files;
    // Set before the queued call, since processNext does nothing while m_busy is false.
    m_busy = true;
    setControlsEnabled(false);
    // Runs once the dialog's own loop does, so the dialog is on the screen while it works.
    QMetaObject::invokeMethod(this, &TfrmAddLib::processNext, Qt::QueuedConnection);
}

void TfrmAddLib::processNext()
{
    while (m_busy && !m_pending.isEmpty()) {
        const QString file = m_pending.takeFirst();
        const std::string extension = lowerAscii(fileExtension(s(file)));
        if (extension == ".zip") {
            // Either the worker now runs, or the call failed early and unzipFinished has already
            // carried on with the rest of the queue; in both cases this loop must not take another
            // file.
            UnzipArchive(file);
            return;  // goes on when the worker has ended
        }
        if (extension == ".icl")
            m_items.push_back(listedItem(s(file), false));
    }
    if (m_busy)
        listLibraries();
}

void TfrmAddLib::UnzipArchive(const QString &ZipPath)
{
    showUnzipProgress(QStringLiteral("Unzip %1").arg(ZipPath));
    m_zipPath = ZipPath;
    m_zipFolder = m_cache.prepareFolder(s(ZipPath));
    // No worker exists on this path; unzipFinished is called directly, reports the error and goes
    // on with the next file.
    if (m_zipFolder.empty()) {
        m_zipResult = {};
        m_zipResult.error = "cannot make its cache folder";
        unzipFinished();
        return;
    }
    // The worker gets its own copies of the path, folder and limits and so reads none of these
    // members from its thread.
    const std::string path = s(ZipPath);
    const std::string folder = m_zipFolder;
    m_worker = std::make_unique<WorkerJob>();
    // An unpacking that throws ends as a refused one.
    connect(m_worker.get(), &WorkerJob::failed, this, [this](const QString &error) {
        m_zipResult = {};
        m_zipResult.error = s(error);
    });
    connect(m_worker.get(), &WorkerJob::finished, this, &TfrmAddLib::unzipFinished);
    m_worker->start([this, path, folder, limits = Limits](JobControl &control) {
        ZipOptions options;
        options.limits = limits;
        options.stop = &control.stopFlag();
        options.progress = [this, &control](const ZipProgress &progress) {
            // Bytes read are capped at the archive size, so the result stays within 0 to 100: 50
            // of 200 bytes give 25, 210 of 200 give 100. An empty archive gives 0 rather than a
            // division by zero.
            const int percent = progress.archiveSizeBytes == 0
                                    ? 0
                                    : static_cast<int>(std::min<std::uint64_t>(progress.archiveBytesRead, progress.archiveSizeBytes) *
                                                       100 / progress.archiveSizeBytes);
            // Widgets belong to the interface thread, so the report is posted there with copies of
            // the name and percentage.
            control.post([this, name = q(progress.entryName), percent] { unzipArchiveItemProgress(name, percent); });
        };
        m_zipResult = extractIconLibraries(path, folder, options);
    });
}

void TfrmAddLib::unzipArchiveItemProgress(const QString &entryName, int percent)
{
    if (!m_worker)
        return;  // a report that arrived after the worker was stopped
    Label1->setText(QStringLiteral("Unzip ") + entryName);
    AbMeter1->setValue(percent);
}

void TfrmAddLib::unzipFinished()
{
    if (!m_busy)
        return;  // closed meanwhile: the worker was stopped and the cache folders removed
    m_worker.reset();
    hideProgress();
    // A failed archive adds no items and has its folder emptied, but the files after it are still
    // handled.
    if (!m_zipResult.ok) {
        if (!m_zipFolder.empty())
            m_cache.emptyFolder(m_zipFolder);
        showMessage(QStringLiteral("Unzip %1 failed: %2").arg(m_zipPath, q(m_zipResult.error)), MessageKind::Information, this);
    } else {
        // Marked as coming from an archive, which makes atAddExecute copy it whatever ckCopy says.
        for (const ZipLibrary &library : m_zipResult.libraries)
            m_items.push_back(listedItem(m_zipFolder + "/" + library.relativePath, true));
    }
    // Cleared before going on, so that the next archive starts without this one's result or
    // folder.
    m_zipResult = {};
    m_zipFolder.clear();
    processNext();
}

void TfrmAddLib::listLibraries()
{
    const std::size_t n = m_items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The bar shows the work before item i: four libraries give 0, 25, 50 and 75.
        showBarProgress(QStringLiteral("Get info [%1]").arg(q(std::string(fileName(m_items[i].path)))), barPosition(i, n));
        readAddLibraryItem(m_items[i]);
        addRow(i);
        ++m_count;
        m_totalBytes += m_items[i].sizeBytes;
    }
    hideProgress();
    lbTotal->setText(q(librariesTotalText(m_count, m_totalBytes)));
    m_busy = false;
    // Add becomes available only if some row was made, so this comes after the loop.
    setControlsEnabled(true);
}

void TfrmAddLib::addRow(std::size_t index)
{
    const AddLibraryItem &item = m_items[index];
    auto *row = new QTreeWidgetItem(listvLib, {q(std::string(fileName(item.path))), q(item.category),
                                               q(librarySizeText(item.sizeBytes))});
    row->setData(0, kItemIndexRole, QVariant::fromValue<qulonglong>(index));
}

void TfrmAddLib::listvLibColumnClick(int column)
{
    // A second click on the same column reverses the order; another column starts ascending.
    // m_sortColumn begins at -1, so the first click is ascending too.
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    sortRows();
}

void TfrmAddLib::sortRows()
{
    std::vector<QTreeWidgetItem *> rows;
    std::vector<std::size_t> order;
    // Taking a row out hands its ownership to this function until it is added again below; m_items
    // itself is not reordered. order ends up as 0, 1, 2 and so on, the rows as now displayed.
    while (listvLib->topLevelItemCount() > 0) {
        rows.push_back(listvLib->takeTopLevelItem(0));
        order.push_back(rows.size() - 1);
    }
    std::vector<AddLibraryItem> shown;
    // shown runs parallel to rows, so that a position returned by sortedItemOrder fits both: an
    // answer of 2, 0, 1 puts the third row first.
    for (QTreeWidgetItem *row : rows)
        shown.push_back(m_items[row->data(0, kItemIndexRole).toULongLong()]);
    for (const std::size_t i : sortedItemOrder(shown, order, m_sortColumn, m_descending))
        listvLib->addTopLevelItem(rows[i]);
    listvLib->header()->setSortIndicatorShown(true);
    listvLib->header()->setSortIndicator(m_sortColumn, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfrmAddLib::atAddExecute()
{
    if (m_busy || m_items.empty())
        return;
    m_busy = true;
    setControlsEnabled(false);
    int successes = 0;
    const std::size_t n = m_items.size();
    for (std::size_t i = 0; i < n; ++i) {
        const AddLibraryItem &item = m_items[i];
        std::string path = item.path;
        // An archive's library lies in a cache folder that done removes, so the pane must be given
        // the path of the copy.
        if (ckCopy->isChecked() || item.fromArchive) {
            std::string copy;
            // A failed copy skips only this library; the others are still added.
            if (!CopyIntoLibraryFolder(item.path, item.category, copy)) {
                showMessage(QStringLiteral("%1 add failed. [copy file failed]").arg(q(item.path)), MessageKind::Information, this);
                continue;
            }
            path = copy;
        }
        m_libs.AddLibrary(q(path), q(item.category));
        showBarProgress(QStringLiteral("Add library [%1] to [%2]").arg(q(std::string(fileName(item.path))), q(item.category)),
                        barPosition(i, n));
        ++successes;
    }
    showMessage(QStringLiteral("%1 icon libraries has succeeded add").arg(successes), MessageKind::Information, this);
    hideProgress();
    m_busy = false;
    setControlsEnabled(true);
    // Closes the dialog even when some or all copies failed, so ShowAddLibraries returns true then
    // as well.
    accept();
}

void TfrmAddLib::done(int result)
{
    // With the worker gone, nothing writes into the folders being removed. The cleared flag and
    // queue keep a finished signal or processNext call that is still queued from starting more
    // work.
    stopWorker();
    m_busy = false;
    m_pending.clear();
    m_cache.removeAll();
    QDialog::done(result);
}

void TfrmAddLib::stopWorker()
{
    m_worker.reset();  // stops within one block and waits
}

void TfrmAddLib::setControlsEnabled(bool enabled)
{
    listvLib->setEnabled(enabled);
    ckCopy->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
    atAdd->setEnabled(enabled && listvLib->topLevelItemCount() > 0);
    btnAdd->setEnabled(atAdd->isEnabled());
}

void TfrmAddLib::showUnzipProgress(const QString &text)
{
    // The two bars share the panel, so showing one hides the other.
    ProgressBar1->hide();
    AbMeter1->setValue(0);
    AbMeter1->show();
    Label1->setText(text);
    panelProgress->show();
    panelProgress->raise();
}

void TfrmAddLib::showBarProgress(const QString &text, int position)
{
    AbMeter1->hide();
    ProgressBar1->show();
    ProgressBar1->setValue(position);
    Label1->setText(text);
    panelProgress->show();
    panelProgress->raise();
    // No event loop runs during the listing and the adding: paint now.
    Label1->repaint();
    ProgressBar1->repaint();
    panelProgress->repaint();
}

void TfrmAddLib::hideProgress() { panelProgress->hide(); }

void TfrmAddLib::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // At 420 by 360 the panel of 320 by 80 goes to 50, 140.
    panelProgress->move((width() - panelProgress->width()) / 2, (height() - panelProgress->height()) / 2);
}

bool ShowAddLibraries(TfrmLibs &libs, QWidget *parent)
{
    TfrmAddLib form(libs, parent);
    const QStringList files = form.chooseFiles();
    if (files.isEmpty())
        return false;
    // start only queues the work; exec then runs the loop that carries it out, with form alive
    // until exec returns.
    form.start(files);
    return form.exec() == QDialog::Accepted;
}

} // namespace zelicon::librarian
