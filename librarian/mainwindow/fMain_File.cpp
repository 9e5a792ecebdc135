// The File commands of the main window and the document they act on: open, save, close, recent files,
// back and forward, adding files, and the hand-over's poke.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/document/DocumentLoader.h"
#include "librarian/document/DocumentRules.h"
#include "librarian/document/LibraryDocument.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/dialogs/fLibProp.h"
#include "librarian/dialogs/fExtractPathing.h"
#include "librarian/panes/fIconSearchOpt.h"
#include "librarian/panes/fLibs.h"
#include "librarian/dialogs/fOpenImages.h"
#include "librarian/views/uImageListView2.h"

#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"
#include "core/library/uICL.h"
#include "core/ui/DialogHook.h"
#include "core/app/HandoverGate.h"
#include "core/app/IdleUpdater.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace zelicon::librarian {

// Meant to run once, since a second call would connect each command twice. New and Close share
// CloseDocument, so a new library is simply what is left once the current one is settled and
// closed. The enabled states and the recent files' captions are left to updateFileActions.
void TfrmMain::buildFileActions()
{
    atFile_Prev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    atFile_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Tags count from 0 and object names from 1, so tag 0 is atFile_Recent1. The actions stay
    // hidden until updateFileActions finds a path for their slot.
    for (int tag = 0; tag < kMaxRecentFiles; ++tag) {
        atFile_Recent[tag] = new QAction(this);
        atFile_Recent[tag]->setObjectName(QStringLiteral("atFile_Recent%1").arg(tag + 1));
        atFile_Recent[tag]->setVisible(false);
        connect(atFile_Recent[tag], &QAction::triggered, this, [this, tag] { atFile_RecentExecute(tag); });
    }
    connect(atFile_New, &QAction::triggered, this, [this] { CloseDocument(); });
    connect(atFile_Open, &QAction::triggered, this, [this] { OpenFile(QString()); });
    connect(atFile_Close, &QAction::triggered, this, [this] { CloseDocument(); });
    connect(atFile_Save, &QAction::triggered, this, &TfrmMain::atFile_SaveExecute);
    connect(atFile_Saveas, &QAction::triggered, this, &TfrmMain::atFile_SaveasExecute);
    connect(atFile_Exit, &QAction::triggered, this, &QWidget::close);
    connect(atFile_Properties, &QAction::triggered, this, &TfrmMain::atFile_PropertiesExecute);
    connect(atFile_Prev, &QAction::triggered, this, &TfrmMain::atFile_PrevExecute);
    connect(atFile_Next, &QAction::triggered, this, &TfrmMain::atFile_NextExecute);

    // A tool button mirrors its default action, later changes included, so updateFileActions only
    // has to touch the two actions.
    SpeedButton4->setDefaultAction(atFile_Prev);
    SpeedButton2->setDefaultAction(atFile_Next);
    sbtnCloseFile->setObjectName("sbtnCloseFile");
    sbtnCloseFile->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    translateFileActions();
    connect(sbtnCloseFile, &QToolButton::clicked, this, [this] { CloseDocument(); });
}

// Kept apart from the building so that the text can be set again without connecting anything a
// second time.
void TfrmMain::translateFileActions()
{
    sbtnCloseFile->setToolTip(Translate(QStringLiteral("Close currently opened icon library")));
}

void TfrmMain::updateFileActions()
{
    // While a read or an import runs, the commands that act on the document or add to it wait for it.
    const bool loading = isDocumentBusy();
    const bool hasItems = m_model.Count() > 0 && !loading;
    // A library emptied of its icons but not yet saved has no rows and is still modified, so Close
    // stays available for it while Save as does not.
    atFile_Close->setEnabled(hasItems || (IsModified() && !loading));
    atFile_Save->setEnabled(IsModified() && !loading);
    atFile_Saveas->setEnabled(hasItems);
    for (QAction *action : {atFile_Properties, atTool_Files, atTool_Folders, atTool_FromImage, atTool_FromScnCap})
        action->setEnabled(!loading);
    const QStringList &recent = Recent();
    // Each slot is tied to its place in the list. With three paths of which the second is blank,
    // tag 1 is hidden and tags 0 and 2 show as 1 and 3; the numbers do not close up, because the
    // tag is also the index atFile_RecentExecute opens.
    for (int tag = 0; tag < kMaxRecentFiles; ++tag) {
        QAction *action = atFile_Recent[tag];
        const bool present = tag < recent.size() && !recent.at(tag).trimmed().isEmpty();
        action->setVisible(present);
        if (!present)
            continue;
        const QString &path = recent.at(tag);
        // For tag 0 and a path ending in tools.icl this gives "&1 tools.icl", the digit being the
        // menu's access key. The number is filled in before the name, so a percent sign in the
        // file name is not taken for a place marker.
        action->setText(QStringLiteral("&%1 %2").arg(tag + 1).arg(QFileInfo(path).fileName()));
        action->setStatusTip(TranslateFormatQ("Open icon library - %s", {path.toStdString()}));
    }
    const HistoryTargets targets = m_document->historyTargets();
    const auto showTarget = [](QAction *action, const QString &target) {
        action->setEnabled(!target.isEmpty());
        const QString hint = target.isEmpty() ? QString() : QFileInfo(target).fileName();
        action->setToolTip(hint);
        action->setStatusTip(hint);
    };
    showTarget(atFile_Prev, targets.back);
    showTarget(atFile_Next, targets.forward);
}

// A blank path means that the icons shown belong to no file yet, and saveDocument then asks for a
// name.
const QString &TfrmMain::LibraryPath() const
{
    return m_document->path();
}

bool TfrmMain::LegacyFlag() const
{
    return m_document->isLegacy();
}

const QStringList &TfrmMain::Recent() const
{
    return m_document->recent();
}

const QStringList &TfrmMain::History() const
{
    return m_document->history();
}

TQVIconList &TfrmMain::Library()
{
    return m_document->icons();
}

const TQVIconList &TfrmMain::Library() const
{
    return m_document->icons();
}

bool TfrmMain::IsModified() const
{
    return m_document->isModified();
}

QString TfrmMain::DocumentName() const
{
    return m_document->name();
}

QString TfrmMain::OpenFilter() const
{
    return openFilter(IconIO());
}

bool TfrmMain::IsLoading() const
{
    return m_document->isLoading();
}

// Wider than IsLoading: it also covers an import, which adds to the document shown instead of
// replacing it.
bool TfrmMain::isDocumentBusy() const
{
    return IsLoading() || m_document->isImporting();
}

void TfrmMain::followDocument()
{
    const LibraryDocument *document = m_document.get();
    connect(document, &LibraryDocument::loadingChanged, this, &TfrmMain::showLoading);
    connect(document, &LibraryDocument::failed, this, &TfrmMain::documentFailed);
    // The grid follows the document by itself (TVNIconList2::SetDocument); the window shows its new icons
    // from the top and lists their formats, and the pane follows the library shown.
    connect(document, &LibraryDocument::opened, this, &TfrmMain::showDocumentIcons);
    connect(document, &LibraryDocument::closed, this, &TfrmMain::showDocumentIcons);
    connect(&m_model, &TVNIconList2::formatsChanged, this, &TfrmMain::showFormats);
    connect(document, &LibraryDocument::importingChanged, this, &TfrmMain::showImporting);
    connect(document, &LibraryDocument::filesImported, this, &TfrmMain::filesImported);
    frmLibs->followDocument(*document);
    // Connected last on purpose, as Qt calls slots in the order they were connected.
    // documentOpened may show messages and start the next queued open, so the grid and the pane
    // should have taken in this document before it runs.
    connect(document, &LibraryDocument::opened, this, &TfrmMain::documentOpened);
}

// An open asked for by the user drops whatever files were still queued. An empty path leads to the
// file dialog.
void TfrmMain::OpenFile(const QString &Path)
{
    m_openQueue.clear();
    openDocument(Path, OpenOrigin::User);
}

// Order matters here: first the cases that need no read, then settling the document shown, then
// the dialog, and only then the new read. Giving up at any step before open() leaves the document
// shown in place and a running read undisturbed.
void TfrmMain::openDocument(const QString &Path, OpenOrigin origin)
{
    const QString given = documentPath(Path);
    if (!given.isEmpty() && given == m_document->loadingFile())
        return;
    // The file asked for is already shown, so nothing is read again. If A is shown while B is
    // being read, asking for A stops B's read and keeps A.
    if (!given.isEmpty() && given == LibraryPath()) {
        cancelLoad();
        return;
    }
    // While a read runs, the document shown was settled when that open began.
    if (!IsLoading() && !settleDocument())
        return;
    QString file = given;
    const bool byPath = !given.isEmpty();
    if (!byPath) {
        file = documentPath(chooseOpenFile(this, Translate(QStringLiteral("Open files")), QString(),
                                           dialogFilter(OpenFilter())));
        if (file.isEmpty())
            return;
    }
    // Set before open() is called, so that a failure told from within that call is already counted
    // as this open's.
    m_openRunning = true;
    // Keeps the path exactly as the pane gave it, for handing back to the pane on failure. Other
    // origins clear it, so that the pane is not told of an open it did not ask for.
    m_loadPanePath = origin == OpenOrigin::Pane ? Path : QString();
    m_document->open(file, byPath ? LibraryDocument::OpenSource::Path : LibraryDocument::OpenSource::Dialog);
}

// True means the open may go on. Modified icons are asked about. An unmodified document with the
// legacy flag and a path is saved without the question about changes, and the result of that save
// is ignored, so its failure does not hold up the open.
bool TfrmMain::settleDocument()
{
    if (IsModified())
        return SaveLibrary(true);
    if (LegacyFlag() && !LibraryPath().trimmed().isEmpty())
        SaveLibrary(false);
    return true;
}

// The two marks are cleared before the document is told, so that a failure reported during the
// cancelling is not handled as that of an awaited open. CloseDocument calls this whether or not a
// read runs.
void TfrmMain::cancelLoad()
{
    m_openRunning = false;
    m_loadPanePath.clear();
    m_document->cancelOpen();
}

QString TfrmMain::loadingText() const
{
    return TranslateFormatQ("Loading %s…", {QFileInfo(m_document->loadingFile()).fileName().toStdString()});
}

void TfrmMain::showLoading(bool loading)
{
    // The icons still shown were settled when the open began and will not be asked about again, so
    // a change made to them during the read would be lost without a question.
    View->setEnabled(!loading);
    m_loadProgress->setVisible(loading);
    StatusPanels[0]->setText(loading ? loadingText() : QString());
    idleUpdater().schedule();
}

// Serves both opening and closing. The preview is emptied because the icon it shows may belong to
// the document that has just gone.
void TfrmMain::showDocumentIcons()
{
    frmPreview->ShowIcon(nullptr);
    View->ScrollToEdge(0);
}

void TfrmMain::showImporting(bool importing)
{
    // The icons of files dropped meanwhile, and hand-overs, would join before those still being read.
    View->setAcceptDrops(!importing);
    // m_handoversHeld keeps the gate's calls in pairs: true told twice begins one long job, and a
    // false with no job begun ends none.
    if (m_handoverGate && importing != m_handoversHeld) {
        m_handoversHeld = importing;
        if (importing)
            m_handoverGate->beginLongJob();
        else
            m_handoverGate->endLongJob();
    }
    idleUpdater().schedule();
}

void TfrmMain::filesImported(int count)
{
    if (count > 0)
        View->ScrollToEdge(1);
    idleUpdater().schedule();
}

void TfrmMain::documentOpened()
{
    // Cleared first, because openQueued at the end may start another open that sets both marks for
    // itself.
    m_openRunning = false;
    m_loadPanePath.clear();
    // The document did open, only with icons missing. mayReplace relies on the same damagedFile()
    // to ask before that file is saved over.
    if (const QString &damaged = m_document->damagedFile(); !damaged.isEmpty())
        showMessage(QString::fromStdString(damagedLibraryText(QFileInfo(damaged).fileName().toStdString())),
                    MessageKind::Warning, this);
    if (const QString &notice = m_document->openNotice(); !notice.isEmpty())
        showMessage(notice, MessageKind::Warning, this);
    idleUpdater().schedule();
    openQueued();
}

// Hears of every failure the document reports, not just those of opening. The message is shown for
// each; m_openRunning then tells whether an open has ended and needs the steps below.
void TfrmMain::documentFailed(const QString &message)
{
    showMessage(message, MessageKind::Error, this);
    // While an open's read runs nothing else reaches the document (saving and adding wait for the read),
    // so a failure told now is that read's.
    if (!std::exchange(m_openRunning, false))
        return;
    // The path is taken and cleared in one step, so that openQueued below starts with no pane path
    // left over.
    if (const QString panePath = std::exchange(m_loadPanePath, QString()); !panePath.isEmpty())
        frmLibs->LibraryOpenFailed(panePath);
    idleUpdater().schedule();
    // A file that cannot be opened does not stop the files queued behind it.
    openQueued();
}

// With A and B queued, opening A starts a read and the loop stops; documentOpened or
// documentFailed calls again for B. A file that starts no read, such as the one already shown, is
// passed over at once. Each path leaves the queue before it is opened, so a nested call does not
// open it twice.
void TfrmMain::openQueued()
{
    while (!m_openQueue.isEmpty() && !IsLoading())
        openDocument(m_openQueue.takeFirst(), OpenOrigin::Queue);
}

void TfrmMain::libraryRenamed(const QString &oldPath, const QString &newPath)
{
    m_document->renameFile(oldPath, newPath);
    idleUpdater().schedule();
}

bool TfrmMain::SaveLibrary(bool Prompt)
{
    return saveDocument(Prompt, LibraryPath());
}

// True means the caller may go on, not that a file was written: answering No also gives true, and
// the changes are then dropped by whoever closes or replaces the document. Cancel, a dismissed
// name dialog, a refused replacement and a failed save all give false. A blank current path brings
// up the name dialog.
bool TfrmMain::saveDocument(bool prompt, const QString &current)
{
    if (prompt) {
        const DialogButton answer = askQuestion(
            TranslateFormatQ("Icon library [%s] has changed. Do you want to save the changes?", {DocumentName().toStdString()}),
            DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes, this);
        if (answer == DialogButton::No)
            return true;
        if (answer != DialogButton::Yes)
            return false;
    }
    QString target = current;
    bool addToFolder = false;
    QString folderPath;
    if (target.trimmed().isEmpty()) {
        if (!ShowSaveLibrary(frmLibs->LibraryItems(), target, addToFolder, folderPath, this))
            return false;
        target = documentPath(target);
    }
    // Asked for names picked in the dialog too, since the user may pick the damaged file itself.
    if (!mayReplace(target))
        return false;
    QString catalogue; // stays empty for a library the tree does not list
    // A library that already has a file keeps the category the tree knows for it; a new one takes
    // the folder chosen in the dialog.
    if (!current.trimmed().isEmpty())
        frmLibs->GetCategory(current, catalogue);
    else
        catalogue = folderPath;
    if (!m_document->save(target, catalogue))
        return false;
    // Only after the save has succeeded, so that the tree does not list a file that was not
    // written.
    if (addToFolder) {
        frmLibs->AddLibrary(target, folderPath);
        frmLibs->SaveLibraryList();
    }
    idleUpdater().schedule();
    return true;
}

// Only saving over the damaged file itself needs consent; under another name the original stays as
// it is. No is the default button, because replacing the file drops the icons that could not be
// read for good.
bool TfrmMain::mayReplace(const QString &target)
{
    const QString &damaged = m_document->damagedFile();
    if (damaged.isEmpty() || target != damaged)
        return true;
    const QString question = TranslateFormatQ(
        "Some icons of %s could not be read. Do you want to replace the file with the icons that were read?",
        {QFileInfo(target).fileName().toStdString()});
    return askQuestion(question, DialogButton::Yes | DialogButton::No, DialogButton::No, this) == DialogButton::Yes;
}

// Returns false when the document stays open because the user cancelled or the save failed, and
// callers must then not go on. The queue is dropped and a running read stopped before the document
// closes, so that neither brings in another library afterwards.
bool TfrmMain::CloseDocument()
{
    // While a read runs, the document shown was settled when that open began.
    const bool settled = IsLoading();
    // The loading state had to be noted before this point: once cancelLoad has run, IsLoading no
    // longer tells that a read was under way.
    m_openQueue.clear();
    cancelLoad();
    if (!settled && IsModified() && !SaveLibrary(true))
        return false;
    m_document->close();
    idleUpdater().schedule();
    return true;
}

void TfrmMain::atFile_SaveExecute()
{
    if (IsModified())
        SaveLibrary(false);
}

void TfrmMain::atFile_SaveasExecute()
{
    // The blank path makes saveDocument ask for a name even when the document has a file, and
    // unmodified icons are saved as well.
    saveDocument(false, QString());
}

void TfrmMain::atFile_PropertiesExecute()
{
    ShowLibraryProperties(Library(), LibraryPath().toStdString());
}

void TfrmMain::atFile_RecentExecute(int Tag)
{
    // The list may have grown shorter since the menu was last updated, so the index is checked
    // again.
    if (Tag >= 0 && Tag < Recent().size())
        OpenFile(Recent().at(Tag));
}

void TfrmMain::atFile_PrevExecute()
{
    const QString target = m_document->historyTargets().back;
    if (!target.isEmpty())
        OpenFile(target);
}

void TfrmMain::atFile_NextExecute()
{
    const QString target = m_document->historyTargets().forward;
    if (!target.isEmpty())
        OpenFile(target);
}

// Like OpenFile, but marked as coming from the pane, so that documentFailed can tell frmLibs which
// library would not open.
void TfrmMain::LibsOpenLibrary(const QString &Path)
{
    m_openQueue.clear();
    openDocument(Path, OpenOrigin::Pane);
}

void TfrmMain::AddFiles(const QStringList &Files, TQVImageListView2 *view)
{
    if (view == FavView) {
        addFavoriteFiles(Files);
        return;
    }
    // Several files are read here and now, and the count taken before shows whether any icons
    // joined. A single file goes to the worker, and filesImported does the scrolling later.
    if (Files.size() > 1) {
        const int before = Library().Count();
        m_document->add([&Files](TQVIconList &icons) { ExtractIconsFromFiles(icons, Files); });
        if (Library().Count() > before)
            View->ScrollToEdge(1);
    } else {
        // Read on a worker: its icons join, and the grid shows its last rows, when the read ends.
        m_document->importFiles(Files);
    }
    idleUpdater().schedule();
}

void TfrmMain::addFavoriteFiles(const QStringList &files)
{
    const int before = m_favorites.Count();
    int added = 0;
    if (files.size() > 1) {
        ExtractIconsFromFiles(m_favorites, files);
    } else if (!IconIO().ImportFiles(m_favorites, pathsToNative(files), added)) { // an unreadable file is skipped silently
        showMessage(QString::fromStdString(IconIO().LastError), MessageKind::Error, this);
        return;
    }
    // The icons go straight into the list, so the model has to be told which rows are new: from 10
    // icons to 13 the rows are 10 to 12. With nothing added the range would run backwards, from 10
    // to 9, hence the check.
    if (m_favorites.Count() > before) {
        m_favModel.AddItems(before, m_favorites.Count() - 1);
        RefreshView(true, false, FavView);
        FavView->ScrollToEdge(1);
    }
    idleUpdater().schedule();
}

void TfrmMain::SearchLibraries()
{
    // The matches are gathered in an emptied document, so the current one must be settled first;
    // if the user cancels, no search is made.
    if (!CloseDocument())
        return;
    QStringList libraries;
    frmLibs->GetLibraryFiles(libraries);
    const IconSearch &search = frmSearch->LastSearch();
    m_document->add([&](TQVIconList &icons) {
        SearchIconsInLibraries(icons, libraries, QString::fromStdString(search.keyword), search.colorMask, search.sizeMask);
    });
    if (Library().Count() > 0)
        View->ScrollToEdge(0);
    idleUpdater().schedule();
}

void TfrmMain::ddeServerItemPokeData(const QStringList &Lines)
{
    // Brought forward first, because CloseDocument may have a question to ask. If it is cancelled,
    // the files handed over are not added.
    bringToFront();
    if (!CloseDocument())
        return;
    // Only a folder handed over alone is searched for icons here; several lines, or one file, go
    // the same way as dropped files.
    if (Lines.size() == 1 && QFileInfo(Lines.first()).isDir())
        m_document->add([&Lines](TQVIconList &icons) { ExtractIconsFromFolder(icons, Lines.first(), true); });
    else
        AddFiles(Lines, View);
    idleUpdater().schedule();
}

namespace {

using T = ActionTexts;
using B = MainBar;
using W = TfrmMainWidgets;

// The rows of the File menu's actions, with the two of the history (fMain_Bars.h tells how they are read).
const MainActionRow kFileActions[] = {
    {&W::atFile_New, "atFile_New", "&New", "Ctrl+N", "Create a new icon library", "File", T::Translated, nullptr, nullptr,
     {{B::File, 0}, {B::StandardBar, 0}}},
    {&W::atFile_Open, "atFile_Open", "&Open...", "Ctrl+O", "Open a icon library", "File", T::Translated, nullptr, nullptr,
     {{B::File, 0}, {B::StandardBar, 0}}},
    {&W::atFile_Close, "atFile_Close", "&Close", "", "Close currently opened icon library", "File", T::Translated, nullptr,
     nullptr, {{B::File, 0}}},
    {&W::atFile_Save, "atFile_Save", "&Save", "Ctrl+S", "Save current icon library", "File", T::Translated, nullptr, nullptr,
     {{B::File, 1}, {B::StandardBar, 0}}},
    {&W::atFile_Saveas, "atFile_Saveas", "Save Library &as...", "",
     "Save the active icon library with a different name or in a different location", "File", T::Translated, nullptr,
     nullptr, {{B::File, 1}}},
    {&W::atFile_ImpHardDisk, "atFile_ImpHardDisk", "By &Search Computer...", "",
     "Search icon libraries in local computer and insert these into library folder", "File", T::Translated,
     "from Search &Hard Disk...", nullptr, {{B::AddToLibraries, 0}}},
    {&W::atFile_ImpFiles, "atFile_ImpFiles", "Add &Files...", "", "Insert icon libraries into library folder", "File",
     T::Fixed, nullptr, nullptr, {{B::AddToLibraries, 1}}},
    {&W::atFile_Properties, "atFile_Properties", "Icon Library &Properties...", "", "Icon library properties", "File",
     T::Translated, nullptr, nullptr, {{B::File, 3}}},
    {&W::atFile_Exit, "atFile_Exit", "E&xit", "Alt+F4", "Close the open icon library and then close the product", "File",
     T::Translated, nullptr, nullptr, {{B::File, 5}}},
    {&W::atFile_Prev, "atFile_Prev", "", "", "", "File", T::Runtime, nullptr, nullptr, {}},
    {&W::atFile_Next, "atFile_Next", "", "", "", "File", T::Runtime, nullptr, nullptr, {}},
};

} // namespace

// The span only points at the table, which lives as long as the program, so callers may keep it.
std::span<const MainActionRow> fileActionRows() { return kFileActions; }

} // namespace zelicon::librarian
