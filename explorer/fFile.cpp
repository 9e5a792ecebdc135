/*
 * Shows one folder's entries in a list and opens, sorts or collects what is selected there.
 * Choosing a folder ends in SetFolder, which records it in the history box and calls Rescan;
 * Rescan empties the model and starts a scan thread under a new generation number. The thread's
 * results come back through deliverRows and deliverEnd, which drop those of an older number. Both
 * views share one model and one selection, and the actions take their state and their targets from
 * that selection. Adding to a library is a separate job whose result reaches finishAddToLibrary
 * through a queued call.
 */
#include "explorer/fFile.h"

#include "base/AppPaths.h"
#include "core/config/FolderHistory.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/icon/uIconList.h"
#include "core/library/LibraryAppend.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uLibList.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"
#include "core/ui/uAddLibEx.h"
#include "explorer/FileListModel.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace zelicon::explorer {

namespace {

constexpr int kFolderStripHeight = 21;
// The longest the destructor holds up the user-interface thread for a running scan.
constexpr int kCloseWaitMs = 1000;
// An add that ends within this time shows no progress box.
constexpr int kProgressDelayMs = 300;
constexpr char kHistorySection[] = "FileForm";

constexpr char kHistoryPrefix[] = "HistFolder";

// The folder history as the folder box lists it, newest first.
QStringList historyIn(const QComboBox &box)
{
    QStringList history;
    for (int i = 0; i < box.count(); ++i)
        history.append(box.itemText(i));
    return history;
}

} // namespace

// ApplyLanguage writes to m_model and mAdd, and LoadHistory fills combFolder, so both come after
// the two build calls. A library picked in the menu comes back as a path through librarySelected.
TfrmFile::TfrmFile(QWidget *parent) : QWidget(parent)
{
    buildWidgets();
    buildActions();
    AddLib = new TAddLibEx(this);
    connect(AddLib, &TAddLibEx::librarySelected, this, [this](const QString &path) { AddToLibrary(path); });
    AddLib->FolderIcon = FileIconCache::builtInIcon(true);
    AddLib->LibraryIcon = FileIconCache::builtInIcon(false);
    idleUpdater().add(this, [this] { updateActions(); });
    ApplyLanguage();
    LoadHistory();
}

// The history is written first, while combFolder still exists. The scan is then told to stop and
// cut off from this receiver before the wait, so that it has no pane to deliver to if it outlives
// this one.
TfrmFile::~TfrmFile()
{
    SaveHistory();
    if (ScanThread) {
        ScanThread->requestStop();
        ScanThread->disconnectReceiver();
        // A worker stuck on a hung mount is left to end on its own.
        if (ScanThread->wait(kCloseWaitMs))
            ScanThread.reset();
        else
            TGetIconFilesThread::retire(std::move(ScanThread));
    }
}

void TfrmFile::buildWidgets()
{
    paneFolder = new QWidget(this);
    paneFolder->setFixedHeight(kFolderStripHeight);
    // This filter is in place before combFolder exists, which is why eventFilter tests that
    // pointer before it uses it.
    paneFolder->installEventFilter(this);
    combFolder = new QComboBox(paneFolder);
    combFolder->setEditable(true);
    combFolder->setInsertPolicy(QComboBox::NoInsert);
    // Enter can arrive at the box, at its line edit or at the completer's list, so each of the
    // three is watched.
    combFolder->installEventFilter(this);
    combFolder->lineEdit()->installEventFilter(this);
    // The history is offered in a list under the box, exactly as spelled; the text changes only when the
    // user picks an entry there, never by itself.
    combFolder->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combFolder->completer()->setCaseSensitivity(Qt::CaseSensitive);
    combFolder->completer()->popup()->installEventFilter(this);
    connect(combFolder, &QComboBox::activated, this, &TfrmFile::combFolderCloseUp);

    m_model = new TFileListModel(this);
    m_selection = new QItemSelectionModel(m_model, this);
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &TfrmFile::selectionChanged);
    // The actions follow the selection at once, not at the next idle moment: a shortcut pressed right
    // after a click finds its action ready.
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, &TfrmFile::updateActions);

    listvFile = new QStackedWidget(this);
    listvFile->setMinimumWidth(100);
    listvFileReport = new QTreeView(listvFile);
    listvFileReport->setRootIsDecorated(false);
    listvFileReport->setItemsExpandable(false);
    listvFileReport->setUniformRowHeights(true);
    listvFileReport->setAllColumnsShowFocus(true);
    listvFileReport->header()->setStretchLastSection(false);
    listvFileReport->header()->setSectionsClickable(true);
    connect(listvFileReport->header(), &QHeaderView::sectionClicked, this, &TfrmFile::listvFileColumnClick);
    listvFileIcons = new QListView(listvFile);
    listvFileIcons->setWrapping(true);
    listvFileIcons->setResizeMode(QListView::Adjust);
    listvFileIcons->setUniformItemSizes(true);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(listvFileReport),
                                    static_cast<QAbstractItemView *>(listvFileIcons)}) {
        // The model goes in first: setModel gives the view a selection model of its own, which the
        // next line replaces with the shared one.
        view->setModel(m_model);
        view->setSelectionModel(m_selection);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // QItemSelectionModel::selectedRows reports only rows selected in every column. The icon
        // view shows a single column, so without this its selection would count as no rows.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, &TfrmFile::atOpenExecute);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &at) { showContextMenu(view, at); });
        listvFile->addWidget(view);
    }
    listvFileReport->setIconSize(QSize(FileIconCache::kSmallSide, FileIconCache::kSmallSide));
    listvFile->setCurrentWidget(listvFileReport);
    listvFileResize();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(paneFolder);
    layout->addWidget(listvFile, 1);
}

// The pane adds both actions to itself, because a shortcut works only for an action that belongs
// to a widget; the context confines F7 and F8 to the pane and its children.
void TfrmFile::buildActions()
{
    atOpen = new QAction(this);
    atOpen->setShortcut(QKeySequence(Qt::Key_F7));
    atOpen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(atOpen, &QAction::triggered, this, &TfrmFile::atOpenExecute);
    atExtractFolder = new QAction(this);
    atExtractFolder->setShortcut(QKeySequence(Qt::Key_F8));
    atExtractFolder->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(atExtractFolder, &QAction::triggered, this, &TfrmFile::atExtractFolderExecute);
    addAction(atOpen);
    addAction(atExtractFolder);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction(atOpen);
    PopupMenu2->addAction(atExtractFolder);
    mAdd = PopupMenu2->addMenu(QString());
    // An empty child, so that the entry opens as a sub-menu before the library list fills it.
    mAdd->addAction(QString());
    connect(PopupMenu2, &QMenu::aboutToShow, this, &TfrmFile::PopupMenu2Popup);
}

// Switches between the two stacked views. Small icons and the list are both ListMode at the small
// side and differ only in flow: left to right for the first, top to bottom for the second. The
// report view was set up once and needs no more than being shown.
void TfrmFile::setViewStyle(TFileViewStyle style)
{
    m_style = style;
    if (style == TFileViewStyle::Report) {
        listvFile->setCurrentWidget(listvFileReport);
        return;
    }
    const bool large = style == TFileViewStyle::Icon;
    const int side = large ? FileIconCache::kLargeSide : FileIconCache::kSmallSide;
    listvFileIcons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    listvFileIcons->setFlow(style == TFileViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    listvFileIcons->setWrapping(true);
    listvFileIcons->setIconSize(QSize(side, side));
    // Icon mode lets items be dragged about unless the movement is static.
    listvFileIcons->setMovement(QListView::Static);
    listvFile->setCurrentWidget(listvFileIcons);
}

// The selection model reports rows in the order of its ranges, not of the list. If row 7 was
// clicked before row 2, sorting gives 2, 7.
std::vector<int> TfrmFile::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : m_selection->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The pointers lead into the model's rows, so they must be used up before anything clears, fills
// or sorts the model.
std::vector<const TIconFileRow *> TfrmFile::selection() const
{
    std::vector<const TIconFileRow *> rows;
    for (int row : selectedRows())
        rows.push_back(&m_model->row(row));
    return rows;
}

QStringList TfrmFile::selectedFilePaths() const
{
    QStringList paths;
    for (const TIconFileRow *row : selection()) {
        if (!row->isFolder())
            paths.append(rowPath(Folder, row->RowName));
    }
    return paths;
}

// Scans even when the folder is the one already shown, which is what refreshing relies on. The box
// is changed only when visitHistory says so; callers that need the box to show the folder in the
// other case set its text themselves.
void TfrmFile::SetFolder(const QString &path)
{
    // A typed relative folder is taken from the working folder, so every path handed on is absolute; the
    // history keeps each folder once, however it was spelled.
    if (path.trimmed().isEmpty())
        Folder = path;
    else
        Folder = normalFolder(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QStringList history = historyIn(*combFolder);
    if (visitHistory(history, Folder)) {
        // Room is made before the insertion: a box holding kMaxHistory entries loses its last one
        // and is back at kMaxHistory with the new one on top.
        while (combFolder->count() >= kMaxHistory)
            combFolder->removeItem(combFolder->count() - 1);
        combFolder->insertItem(0, Folder);
        combFolder->setCurrentIndex(0);
        combFolder->setEditText(Folder);
    }
    // Receivers see the new Folder here while the list still holds the old rows.
    emit folderChanged(Folder);
    Rescan();
}

// Kept in lower case, as passesFilter expects it. Patterns equal to the present ones start no
// scan, so a caller may pass the filter again right after SetFolder without listing the folder
// twice.
void TfrmFile::SetFilter(const QString &patterns)
{
    const QString filter = patterns.trimmed().toLower();
    if (filter.compare(Filter, Qt::CaseInsensitive) == 0)
        return;
    Filter = filter;
    Rescan();
}

// Replaces a running scan without waiting for it. The number is raised before the new thread gets
// it: if scan 4 is still delivering when scan 5 starts, its rows arrive marked 4 and are dropped.
void TfrmFile::Rescan()
{
    if (Folder.trimmed().isEmpty())
        return;
    if (ScanThread)
        TGetIconFilesThread::retire(std::move(ScanThread));
    ++m_generation;
    m_model->clear();
    listvFile->currentWidget()->update();
    // Converted here because the base is private: make_unique, being outside the class, could not
    // turn the pane into its receiver.
    IconFileReceiver *const receiver = this;
    ScanThread = std::make_unique<TGetIconFilesThread>(this, receiver, Folder, Filter, m_generation, m_counter);
    ScanThread->start();
}

void TfrmFile::deliverRows(std::uint64_t generation, std::vector<TIconFileRow> rows)
{
    if (generation != m_generation)
        return;
    // Counted before the move, which leaves the vector's contents unspecified.
    const int count = static_cast<int>(rows.size());
    m_model->appendRows(std::move(rows));
    emit rowsAdded(count);
}

// The rows are sorted before scanFinished goes out, and rows read before an error stay in the list
// beside the warning.
void TfrmFile::deliverEnd(std::uint64_t generation, int listError)
{
    if (generation != m_generation)
        return;
    endScan();
    // An empty list alone would look like an empty folder.
    if (listError != 0)
        showMessage(folderReadProblem(Folder, listError), MessageKind::Warning, this);
    emit scanFinished();
}

// Since this also sets SortColumn, the first click on the name header after a scan turns the order
// to descending.
void TfrmFile::endScan()
{
    // Always ascending by name: a scan's rows then come back in the order they were found.
    SortColumn = kColumnName;
    SortDescending = false;
    m_model->sortRows(SortColumn, SortDescending);
}

// Choosing the current column again turns the order round; another column keeps the direction in
// force. After a scan, Name gives names descending, then Type gives types descending, and Type
// once more gives them ascending.
void TfrmFile::Sort(int column)
{
    if (column == SortColumn)
        SortDescending = !SortDescending;
    SortColumn = column;
    m_model->sortRows(SortColumn, SortDescending);
}

int TfrmFile::listvFileCompare(int first, int second) const
{
    return compareFileRows(m_model->row(first), m_model->row(second), SortColumn, SortDescending);
}

void TfrmFile::listvFileColumnClick(int column) { Sort(column); }

void TfrmFile::listvFileResize()
{
    QHeaderView *header = listvFileReport->header();
    header->resizeSection(kColumnIcons, 50);
    header->resizeSection(kColumnType, 150);
    header->resizeSection(kColumnName, 150);
}

// The strip has no layout, so the box is fitted to it by hand at each resize.
void TfrmFile::paneFolderResize() { combFolder->setGeometry(0, 0, paneFolder->width(), paneFolder->height()); }

void TfrmFile::combFolderCloseUp(int index) { enterTypedFolder(combFolder->itemText(index)); }

void TfrmFile::combFolderKeyUp() { enterTypedFolder(combFolder->lineEdit()->text()); }

// Naming the folder already shown does nothing, so Enter on an unchanged box starts no new scan.
// The check for a problem comes before SetFolder, so a refused path reaches neither the history
// nor the list.
void TfrmFile::enterTypedFolder(const QString &typed)
{
    const QString folder = typedFolderToOpen(typed);
    if (folder.isEmpty() || normalFolder(folder) == Folder)
        return;
    if (const QString problem = folderBoxProblem(folder); !problem.isEmpty()) {
        showMessage(problem, MessageKind::Warning, this);
        return;
    }
    SetFolder(folder);
    // Puts the absolute, normal spelling in place of what was typed, also when SetFolder left the
    // box alone.
    combFolder->setEditText(Folder);
}

bool TfrmFile::eventFilter(QObject *watched, QEvent *event)
{
    // Valid only for a key event, since it casts without looking; the conditions below test the
    // type first and rely on && stopping there.
    const auto isEnter = [event] {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    };
    if (watched == paneFolder && event->type() == QEvent::Resize && combFolder)
        paneFolderResize();
    else if (watched == listvFileReport && event->type() == QEvent::Resize)
        listvFileResize();
    else if (event->type() == QEvent::KeyPress && combFolder && isEnter()
             && (watched == combFolder || watched == combFolder->lineEdit())) {
        // Enter takes the text as typed; the box's own handling would put a history entry that merely
        // resembles it in its place.
        combFolderKeyUp();
        return true;
    } else if (event->type() == QEvent::KeyPress && combFolder && isEnter() && watched == combFolder->completer()->popup()
               && !combFolder->completer()->popup()->currentIndex().isValid()) {
        // The offered list is open but the user picked nothing in it: the typed text again.
        combFolder->completer()->popup()->hide();
        combFolderKeyUp();
        return true;
    }
    else if ((watched == listvFileReport || watched == listvFileIcons) && event->type() == QEvent::KeyPress && isEnter()) {
        atOpenExecute();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A single row opens by its kind: a folder in this pane, a file in the program chosen for its
// name. Of several rows only the files go to Librarian, so two files and a folder send two paths,
// and folders alone send nothing.
void TfrmFile::atOpenExecute()
{
    const std::vector<const TIconFileRow *> rows = selection();
    if (rows.empty())
        return;
    if (rows.size() == 1) {
        // Built before SetFolder, whose scan empties the model that the row pointer leads into.
        const QString path = rowPath(Folder, rows.front()->RowName);
        if (rows.front()->isFolder())
            SetFolder(path);
        else if (m_routes)
            m_routes->startProgram(programForFile(rows.front()->RowName), path);
        return;
    }
    const QStringList paths = selectedFilePaths();
    if (!paths.isEmpty() && m_routes)
        m_routes->sendToLibrarian(paths);
}

void TfrmFile::atOpenUpdate()
{
    const OpenActionState state = openActionState(selection());
    atOpen->setText(state.caption);
    atOpen->setToolTip(state.hint);
    atOpen->setStatusTip(state.hint);
    // A sub-menu is hidden through the action that stands for it in its parent menu.
    mAdd->menuAction()->setVisible(state.showAddToLibrary);
}

void TfrmFile::atExtractFolderExecute()
{
    const std::vector<const TIconFileRow *> rows = selection();
    if (rows.size() == 1 && rows.front()->isFolder() && m_routes)
        m_routes->sendToLibrarian({rowPath(Folder, rows.front()->RowName)});
}

void TfrmFile::atExtractFolderUpdate()
{
    const ExtractActionState state = extractActionState(selection());
    atExtractFolder->setVisible(state.visible);
    atExtractFolder->setEnabled(state.visible);
    if (state.visible) {
        atExtractFolder->setText(state.caption);
        atExtractFolder->setToolTip(state.hint);
        atExtractFolder->setStatusTip(state.hint);
    }
}

void TfrmFile::updateActions()
{
    atOpenUpdate();
    atExtractFolderUpdate();
}

// The position counts from the viewport's corner, not the view's, so the viewport maps it to the
// screen. The actions are brought up to date first, so the menu opens with the right entries.
void TfrmFile::showContextMenu(QWidget *view, const QPoint &at)
{
    updateActions();
    PopupMenu2->popup(static_cast<QAbstractItemView *>(view)->viewport()->mapToGlobal(at));
}

// Built anew at each opening, so the sub-menu follows the library list as it is on disk at that
// moment.
void TfrmFile::PopupMenu2Popup()
{
    AddLib->BuildMenu(QString::fromStdString(AppPaths::dataFile(kLibraryListFile)),
                      QString::fromStdString(LibraryFolder()), mAdd);
}

// Filling an empty combo box makes its first entry current and shows its text. The index and the
// text are therefore reset afterwards, and the box starts blank with the history behind it.
void TfrmFile::LoadHistory()
{
    combFolder->clear();
    combFolder->setEditText(QString());
    combFolder->addItems(readFolderList(Config(), kHistorySection, kHistoryPrefix, kMaxHistory));
    combFolder->setCurrentIndex(-1);
    combFolder->setEditText(QString());
}

void TfrmFile::SaveHistory()
{
    writeFolderList(Config(), kHistorySection, kHistoryPrefix, historyIn(*combFolder), kMaxHistory);
}

void TfrmFile::ApplyLanguage()
{
    m_model->setCaptions({Translate(QStringLiteral("File Name")), Translate(QStringLiteral("File Type")),
                          Translate(QStringLiteral("Icons"))});
    // The doubled ampersand shows as one; the single one makes L the access key.
    mAdd->setTitle(Translate(QStringLiteral("Extract Icons && Add to Icon &Library")));
}

// Runs one add at a time. What the worker needs is copied out first: the paths, the options file's
// name and the library's name. Folders in the selection are left out.
void TfrmFile::AddToLibrary(const QString &libraryPath)
{
    if (selectedRows().empty() || m_adding)
        return;
    std::vector<std::string> files;
    for (const QString &path : selectedFilePaths())
        files.push_back(pathToNative(path));
    m_adding = true;
    // The empty button text leaves the box without a cancel button, and the range 0 to 0 makes it
    // show activity rather than progress.
    auto *progress = new QProgressDialog(Translate(QStringLiteral("Adding icons to the library...")), QString(), 0, 0, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->hide();
    // The box is the timer's context, so a box deleted before the delay is over takes the pending
    // call with it.
    QTimer::singleShot(kProgressDelayMs, progress, [this, progress] {
        if (m_adding)
            progress->show();
    });
    const std::string optionsFile = Config().FileName();
    const std::string library = libraryPath.toStdString();
    // Shared by the worker, which fills them, and the closing call, which reads them after the job
    // has ended.
    auto result = std::make_shared<LibraryAppendResult>();
    auto notice = std::make_shared<std::string>();
    m_addJob = std::make_unique<WorkerJob>();
    // A run that throws ends as a refused one.
    connect(m_addJob.get(), &WorkerJob::failed, this, [result](const QString &error) {
        *result = {};
        result->error = error.toStdString();
    });
    // Queued: the call that ends the job frees it.
    connect(
        m_addJob.get(), &WorkerJob::finished, this,
        [this, libraryPath, result, notice, progress] {
            // Goes before the result is shown, so the message does not open behind a modal box.
            delete progress;
            finishAddToLibrary(libraryPath, result->ok, QString::fromStdString(result->error), result->added,
                               QString::fromStdString(*notice));
        },
        Qt::QueuedConnection);
    // Captures no pointer to the pane: the worker sees only copies and the two shared results.
    m_addJob->start([files, optionsFile, library, result, notice](JobControl &) {
        // The worker's own registry: the program's one belongs to the user-interface thread.
        TIconIO io;
        io.Init(optionsFile);
        TQVIconList icons;
        int total = 0;
        if (!io.ImportFiles(icons, files, total)) {
            result->error = io.LastError;
            return;
        }
        *result = AppendIconsToLibrary(library, icons);
        *notice = io.Notice;
    });
}

// The flag and the job are cleared before the message, so the pane counts as idle while it is
// read. A notice turns a success into a warning: 12 icons added with a notice give the count and
// the library, a blank line, then the notice. The path is filled in last, so a percent sign in it
// is never taken for a placeholder. The signal follows failures too.
void TfrmFile::finishAddToLibrary(const QString &libraryPath, bool ok, const QString &error, int added,
                                  const QString &notice)
{
    m_adding = false;
    m_addJob.reset();
    if (!ok) {
        showMessage(error, MessageKind::Error, this);
    } else {
        // The icons saved, and then which images of their files are not among them.
        QString text = QStringLiteral("%1 icons has saved to icon library [%2]").arg(added).arg(libraryPath);
        if (!notice.isEmpty())
            text += QStringLiteral("\n\n") + notice;
        showMessage(text, notice.isEmpty() ? MessageKind::Information : MessageKind::Warning, this);
    }
    emit addToLibraryFinished();
}

} // namespace zelicon::explorer
