// The File commands of the main window and the document they act on: open, save, close, recent files,
// back and forward, adding files, and the hand-over's poke.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/document/DocumentLoader.h"
#include "librarian/document/DocumentRules.h"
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
#include "core/ui/IdleUpdater.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace zelicon {

namespace {

std::vector<std::string> stdPaths(const QStringList &files)
{
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString &file : files)
        paths.push_back(pathToNative(file));
    return paths;
}

} // namespace

void TfrmMain::buildFileActions()
{
    atFile_Prev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    atFile_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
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

    SpeedButton4->setDefaultAction(atFile_Prev);
    SpeedButton2->setDefaultAction(atFile_Next);
    sbtnCloseFile->setObjectName("sbtnCloseFile");
    sbtnCloseFile->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    translateFileActions();
    connect(sbtnCloseFile, &QToolButton::clicked, this, [this] { CloseDocument(); });
}

void TfrmMain::translateFileActions()
{
    sbtnCloseFile->setToolTip(Translate(QStringLiteral("Close currently opened icon library")));
}

void TfrmMain::updateFileActions()
{
    // While a read runs, the commands that act on the document or add to it wait for the new one.
    const bool loading = IsLoading();
    const bool hasItems = m_model.Count() > 0 && !loading;
    atFile_Close->setEnabled(hasItems || (IsModified() && !loading));
    atFile_Save->setEnabled(IsModified() && !loading);
    atFile_Saveas->setEnabled(hasItems);
    for (QAction *action : {atFile_Properties, atTool_Files, atTool_Folders, atTool_FromImage, atTool_FromScnCap})
        action->setEnabled(!loading);
    for (int tag = 0; tag < kMaxRecentFiles; ++tag) {
        QAction *action = atFile_Recent[tag];
        const bool present = tag < m_recent.size() && !m_recent.at(tag).trimmed().isEmpty();
        action->setVisible(present);
        if (!present)
            continue;
        const QString &path = m_recent.at(tag);
        action->setText(QStringLiteral("&%1 %2").arg(tag + 1).arg(QFileInfo(path).fileName()));
        action->setStatusTip(TranslateFormatQ("Open icon library - %s", {path.toStdString()}));
    }
    const HistoryTargets targets = historyTargets(m_history, m_libraryPath);
    const auto showTarget = [](QAction *action, const QString &target) {
        action->setEnabled(!target.isEmpty());
        const QString hint = target.isEmpty() ? QString() : QFileInfo(target).fileName();
        action->setToolTip(hint);
        action->setStatusTip(hint);
    };
    showTarget(atFile_Prev, targets.back);
    showTarget(atFile_Next, targets.forward);
}

bool TfrmMain::IsModified() const
{
    return m_library.IsModified();
}

QString TfrmMain::DocumentName() const
{
    return documentName(m_libraryPath);
}

QString TfrmMain::OpenFilter() const
{
    return openFilter(IconIO());
}

bool TfrmMain::IsLoading() const
{
    return m_loader && m_loader->isLoading();
}

void TfrmMain::OpenFile(const QString &Path)
{
    m_openQueue.clear();
    openDocument(Path, OpenOrigin::User);
}

void TfrmMain::openDocument(const QString &Path, OpenOrigin origin)
{
    const QString given = documentPath(Path);
    if (!given.isEmpty() && given == m_loader->file())
        return;
    if (!given.isEmpty() && given == m_libraryPath) {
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
    m_legacy = false;
    startLoad(file, byPath, origin == OpenOrigin::Pane ? Path : QString());
}

bool TfrmMain::settleDocument()
{
    if (IsModified())
        return SaveLibrary(true);
    if (m_legacy && !m_libraryPath.trimmed().isEmpty())
        SaveLibrary(false);
    return true;
}

void TfrmMain::startLoad(const QString &file, bool byPath, const QString &panePath)
{
    m_loadByPath = byPath;
    m_loadPanePath = panePath;
    m_loader->start(file);
    showLoading(true);
}

void TfrmMain::cancelLoad()
{
    if (!IsLoading())
        return;
    m_loader->cancel();
    showLoading(false);
}

QString TfrmMain::loadingText() const
{
    return TranslateFormatQ("Loading %s…", {QFileInfo(m_loader->file()).fileName().toStdString()});
}

void TfrmMain::showLoading(bool loading)
{
    View->setEnabled(!loading);
    m_loadProgress->setVisible(loading);
    StatusPanels[0]->setText(loading ? loadingText() : QString());
    idleUpdater().schedule();
}

void TfrmMain::documentRead(DocumentRead &read)
{
    showLoading(false);
    if (read.ok && afterReadForTesting) {
        try {
            afterReadForTesting(read);
        } catch (const std::exception &e) {
            read.error = QString::fromUtf8(e.what());
            read.ok = false;
        }
    }
    if (!read.ok) {
        forgetPath(read.file);
        showMessage(read.error, MessageKind::Error, this);
        if (!m_loadPanePath.isEmpty())
            frmLibs->LibraryOpenFailed(m_loadPanePath);
    } else {
        replaceDocument(read);
        if (read.damaged)
            showMessage(TranslateFormatQ("Some icons of %s could not be read; the file may be damaged.",
                                         {QFileInfo(read.file).fileName().toStdString()}),
                        MessageKind::Warning, this);
    }
    idleUpdater().schedule();
    openQueued();
}

void TfrmMain::replaceDocument(DocumentRead &read)
{
    m_legacy = read.legacy;
    emptyDocument();
    // The read icons move into the document; nothing is copied.
    TQVIconList &from = *read.icons;
    std::vector<std::unique_ptr<TQVIcon>> icons;
    icons.reserve(static_cast<std::size_t>(from.Count()));
    for (int i = from.Count() - 1; i >= 0; --i)
        icons.push_back(from.Take(i));
    for (auto it = icons.rbegin(); it != icons.rend(); ++it)
        m_library.Add(std::move(*it));
    m_libraryPath = isLibraryFile(read.file) ? read.file : QString();
    m_damagedFile = read.damaged ? read.file : QString();
    if (!m_libraryPath.isEmpty()) {
        if (m_loadByPath)
            frmLibs->LibraryOpened(m_libraryPath, read.count, 1, 0);
        noteDocumentPath(m_libraryPath);
    }
    if (m_library.Count() > 0)
        m_model.AddItems(0, m_library.Count() - 1);
    if (m_libraryPath.isEmpty())
        frmLibs->ClearSelection();
    m_library.SetModified(false);
    RefreshView(true, true);
}

void TfrmMain::openQueued()
{
    while (!m_openQueue.isEmpty() && !IsLoading())
        openDocument(m_openQueue.takeFirst(), OpenOrigin::Queue);
}

void TfrmMain::emptyDocument()
{
    frmPreview->ShowIcon(nullptr);
    m_model.ClearItems();
    m_model.ClearUndelete();
    m_library.Clear();
}

void TfrmMain::noteDocumentPath(const QString &path)
{
    addRecent(m_recent, path);
    addHistory(m_history, path);
}

void TfrmMain::forgetPath(const QString &path)
{
    m_recent.removeAll(path);
    m_history.removeAll(path);
}

void TfrmMain::libraryRenamed(const QString &oldPath, const QString &newPath)
{
    const QString from = documentPath(oldPath);
    const QString to = documentPath(newPath);
    if (m_libraryPath == from)
        m_libraryPath = to;
    for (QStringList *list : {&m_recent, &m_history})
        std::replace(list->begin(), list->end(), from, to);
    idleUpdater().schedule();
}

bool TfrmMain::SaveLibrary(bool Prompt)
{
    if (Prompt) {
        const DialogButton answer = askQuestion(
            TranslateFormatQ("Icon library [%s] has changed. Do you want to save the changes?", {DocumentName().toStdString()}),
            DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes, this);
        if (answer == DialogButton::No)
            return true;
        if (answer != DialogButton::Yes)
            return false;
    }
    QString target = m_libraryPath;
    bool addToFolder = false;
    QString folderPath;
    if (target.trimmed().isEmpty()) {
        if (!ShowSaveLibrary(frmLibs->LibraryItems(), target, addToFolder, folderPath, this))
            return false;
        target = documentPath(target);
    }
    if (!mayReplace(target))
        return false;
    TQVIcl writer;
    QString catalogue; // stays empty for a library the tree does not list
    if (!m_libraryPath.trimmed().isEmpty())
        frmLibs->GetCategory(m_libraryPath, catalogue);
    else
        catalogue = folderPath;
    writer.Catalogue = catalogue.toStdString();
    if (!writer.SaveToFile(target.toStdString(), m_library)) {
        if (!QString::fromStdString(writer.LastError).trimmed().isEmpty())
            showMessage(QString::fromStdString(writer.LastError), MessageKind::Error, this);
        return false;
    }
    m_library.SetModified(false);
    m_model.ClearUndelete();
    m_libraryPath = target;
    if (target == m_damagedFile)
        m_damagedFile.clear();
    if (addToFolder) {
        frmLibs->AddLibrary(m_libraryPath, folderPath);
        frmLibs->SaveLibraryList();
    }
    noteDocumentPath(m_libraryPath);
    idleUpdater().schedule();
    return true;
}

bool TfrmMain::mayReplace(const QString &target)
{
    if (m_damagedFile.isEmpty() || target != m_damagedFile)
        return true;
    const QString question = TranslateFormatQ(
        "Some icons of %s could not be read. Do you want to replace the file with the icons that were read?",
        {QFileInfo(target).fileName().toStdString()});
    return askQuestion(question, DialogButton::Yes | DialogButton::No, DialogButton::No, this) == DialogButton::Yes;
}

bool TfrmMain::CloseDocument()
{
    // While a read runs, the document shown was settled when that open began.
    const bool settled = IsLoading();
    m_openQueue.clear();
    cancelLoad();
    if (!settled && IsModified() && !SaveLibrary(true))
        return false;
    m_libraryPath.clear();
    m_damagedFile.clear();
    frmPreview->ShowIcon(nullptr);
    View->SetDisablePaint(true);
    m_model.SelectAll();
    m_model.DeleteSelected(true);
    m_library.SetModified(false);
    View->SetDisablePaint(false);
    frmLibs->ClearSelection();
    RefreshView(true, true);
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
    const QString remembered = m_libraryPath;
    m_libraryPath.clear();
    if (!SaveLibrary(false))
        m_libraryPath = remembered;
}

void TfrmMain::atFile_PropertiesExecute()
{
    ShowLibraryProperties(m_library, m_libraryPath.toStdString());
}

void TfrmMain::atFile_RecentExecute(int Tag)
{
    if (Tag >= 0 && Tag < m_recent.size())
        OpenFile(m_recent.at(Tag));
}

void TfrmMain::atFile_PrevExecute()
{
    const QString target = historyTargets(m_history, m_libraryPath).back;
    if (!target.isEmpty())
        OpenFile(target);
}

void TfrmMain::atFile_NextExecute()
{
    const QString target = historyTargets(m_history, m_libraryPath).forward;
    if (!target.isEmpty())
        OpenFile(target);
}

void TfrmMain::LibsOpenLibrary(TfrmLibs *, const QString &Path, bool &Ok)
{
    // A read that fails later is reported to the pane then (TfrmLibs::LibraryOpenFailed).
    Ok = true;
    m_openQueue.clear();
    openDocument(Path, OpenOrigin::Pane);
}

void TfrmMain::AddFiles(const QStringList &Files, TQVImageListView2 *view)
{
    TVNIconList2 &model = view == FavView ? m_favModel : m_model;
    TQVIconList &list = *model.IconList();
    const int before = list.Count();
    int added = 0;
    if (Files.size() > 1) {
        ExtractIconsFromFiles(list, Files);
    } else if (!IconIO().ImportFiles(list, stdPaths(Files), added)) { // an unreadable file is skipped silently
        showMessage(QString::fromStdString(IconIO().LastError), MessageKind::Error, this);
        return;
    }
    added = list.Count() - before;
    if (added > 0) {
        model.AddItems(list.Count() - added, list.Count() - 1);
        RefreshView(true, false, view == FavView ? FavView : View);
        (view == FavView ? FavView : View)->ScrollToEdge(1);
    }
    idleUpdater().schedule();
}

void TfrmMain::SearchLibraries()
{
    if (!CloseDocument())
        return;
    QStringList libraries;
    frmLibs->GetLibraryFiles(libraries);
    const IconSearch &search = frmSearch->LastSearch();
    SearchIconsInLibraries(m_library, libraries, QString::fromStdString(search.keyword), search.colorMask, search.sizeMask);
    if (m_library.Count() > 0) {
        m_model.AddItems(0, m_library.Count() - 1);
        RefreshView(true, true);
    }
    idleUpdater().schedule();
}

void TfrmMain::ddeServerItemPokeData(const QStringList &Lines)
{
    bringToFront();
    if (!CloseDocument())
        return;
    if (Lines.size() == 1 && QFileInfo(Lines.first()).isDir()) {
        ExtractIconsFromFolder(m_library, Lines.first(), true);
        if (m_library.Count() > 0) {
            m_model.AddItems(0, m_library.Count() - 1);
            RefreshView(true, false);
        }
    } else {
        AddFiles(Lines, View);
    }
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

std::span<const MainActionRow> fileActionRows() { return kFileActions; }

} // namespace zelicon
