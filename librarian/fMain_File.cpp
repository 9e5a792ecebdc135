// The File commands of the main window and the document they act on: open, save, close, recent files,
// back and forward, adding files, and the hand-over's poke.

#include "fMain.h"

#include "librarian/DocumentRules.h"
#include "librarian/fIconPreview.h"
#include "librarian/fLibProp.h"
#include "librarian/fExtractPathing.h"
#include "librarian/fIconSearchOpt.h"
#include "librarian/fLibs.h"
#include "librarian/fOpenImages.h"
#include "librarian/views/uImageListView2.h"

#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"
#include "core/library/uICL.h"
#include "core/ui/DialogHook.h"
#include "core/ui/IdleUpdater.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace zelicon {

namespace {

// The rows of the window's actions: caption, shortcut, hint, category. Texts are translation keys. A
// "Favorites" action takes the caption of its main counterpart and no shortcut.
struct ActionRow {
    // A pointer to member lets one table both create the actions and find them again for
    // translation, since it is resolved against the window at run time.
    QAction *TfrmMain::*action;
    const char *name;
    const char *caption;
    // An empty text makes an empty key sequence, which leaves the action without a shortcut.
    const char *shortcut;
    const char *hint;
    const char *category;
};

// buildFileActions and translateFileActions both walk this table, so a new row is created and
// translated without further code. Its signal is not connected that way: buildFileActions connects
// the rows of category "File" one by one and leaves the other categories unconnected.
const ActionRow kFileActions[] = {
    {&TfrmMain::atFile_New, "atFile_New", "&New", "Ctrl+N", "Create a new icon library", "File"},
    {&TfrmMain::atFile_Open, "atFile_Open", "&Open...", "Ctrl+O", "Open a icon library", "File"},
    {&TfrmMain::atFile_Close, "atFile_Close", "&Close", "", "Close currently opened icon library", "File"},
    {&TfrmMain::atFile_Save, "atFile_Save", "&Save", "Ctrl+S", "Save current icon library", "File"},
    {&TfrmMain::atFile_Saveas, "atFile_Saveas", "Save Library &as...", "",
     "Save the active icon library with a different name or in a different location", "File"},
    {&TfrmMain::atFile_Exit, "atFile_Exit", "E&xit", "Alt+F4", "Close the open icon library and then close the product", "File"},
    {&TfrmMain::atFile_Properties, "atFile_Properties", "Icon Library &Properties...", "", "Icon library properties", "File"},
    {&TfrmMain::atFile_Prev, "atFile_Prev", "", "", "", "File"},
    {&TfrmMain::atFile_Next, "atFile_Next", "", "", "", "File"},
    {&TfrmMain::atIcon_Delete, "atIcon_Delete", "&Delete", "Del", "Remove current selected icon(s) from library", "Icon"},
    {&TfrmMain::atIcon_Undelete, "atIcon_Undelete", "&Undelete", "Ctrl+Z", "Reinsert the icons you delete", "Icon"},
    {&TfrmMain::atIcon_SelectAll, "atIcon_SelectAll", "&Select All", "Ctrl+A", "selects all items in the window", "Icon"},
    {&TfrmMain::atIcon_InvertSelect, "atIcon_InvertSelect", "&Invert Select", "",
     "Toggles the selected state of all items in the view", "Icon"},
    {&TfrmMain::atIcon_Rename, "atIcon_Rename", "&Rename...", "F2", "Renames the selected icon", "Icon"},
    {&TfrmMain::atIcon_Properties, "atIcon_Properties", "Icon &Properties...", "Ctrl+P",
     "Shows the properties of the selected icon", "Icon"},
    {&TfrmMain::atIcon_UserShell, "atIcon_UserShell", "", "Shift+E", "", "Icon"},
    {&TfrmMain::atIcon_EditWith, "atIcon_EditWith", "Edit &With...", "Shift+Alt+E", "Sets the associated editing application", "Icon"},
    {&TfrmMain::atIcon_Cut, "atIcon_Cut", "Cu&t", "Ctrl+X",
     "Remove the selected icons from current library and place them on the IconClipboard", "Icon"},
    {&TfrmMain::atIcon_Copy, "atIcon_Copy", "&Copy", "Ctrl+C", "Place an exact copy of the selected icons on the IconClipboard", "Icon"},
    {&TfrmMain::atIcon_Paste, "atIcon_Paste", "&Paste", "Ctrl+V", "Insert the icons of the IconClipboard into the current library", "Icon"},
    {&TfrmMain::atIcon_AddFav, "atIcon_AddFav", "Add to &Favorites", "Ctrl+F", "Add the currently selected icons to favorites", "Icon"},
    {&TfrmMain::atIcon_Transparent, "atIcon_Transparent", "&Make Icon Transparent", "", "", "Icon"},
    {&TfrmMain::atTool_Clean, "atTool_Clean", "&Eliminate Duplicate Icons", "Ctrl+L", "Eliminate duplicate icons from current library", "Tools"},
    {&TfrmMain::atTool_SaveICO, "atTool_SaveICO", "Save as &ICO...", "", "Save current selected icons to  ICO files", "Tools"},
    {&TfrmMain::atTool_SaveBMP, "atTool_SaveBMP", "Save as &BMP...", "", "Save current selected icons to BMP files", "Tools"},
    {&TfrmMain::atTool_SaveJPG, "atTool_SaveJPG", "Save as &JPG...", "", "Save current selected icons to JPG files", "Tools"},
    {&TfrmMain::atTool_SavePNG, "atTool_SavePNG", "Save as &PNG...", "", "Save current selected icons to PNG files", "Tools"},
    {&TfrmMain::atTool_Export, "atTool_Export", "E&xport Icons to ...", "F8", "Export currently selected icons to files in 16 formats", "Tools"},
    {&TfrmMain::atTool_Camera, "atTool_Camera", "&Camera", "Ctrl+Shift+C", "Capture currently icon view to a bitmap...", "Tools"},
    {&TfrmMain::atTool_HTMLGen, "atTool_HTMLGen", "&HTML Generator", "Ctrl+Shift+H", "Generate html file for currently selected icons", "Tools"},
    {&TfrmMain::atView_Desktop, "atView_Desktop", "&Desktop mode (Large)", "", "Displays a large icon", "View"},
    {&TfrmMain::atView_Windows, "atView_Windows", "&Windows mode (Large && Small)", "", "Displays both large and small icons", "View"},
    {&TfrmMain::atView_Species, "atView_Species", "&Specific mode", "", "Displays specific image", "View"},
    {&TfrmMain::atView_All, "atView_All", "&Raw mode", "", "Displays all image formats included in each icon", "View"},
    {&TfrmMain::atView_SortName, "atView_SortName", "&Name", "", "Sorts items by name", "View"},
    {&TfrmMain::atView_SortImageCount, "atView_SortImageCount", "Image Count", "", "Sorts items by images count", "View"},
    {&TfrmMain::atView_SortFormat, "atView_SortFormat", "Icon Format", "", "Sorts items by specific image format", "View"},
    {&TfrmMain::atView_BackColor, "atView_BackColor", "Change &Background Color...", "", "Change background color...", "View"},
    {&TfrmMain::atFav_Delete, "atFav_Delete", "&Delete", "", "Remove current selected icon(s) from library", "Favorites"},
    {&TfrmMain::atFav_SelectAll, "atFav_SelectAll", "&Select All", "", "selects all items in the window", "Favorites"},
    {&TfrmMain::atFav_InvertSelect, "atFav_InvertSelect", "&Invert Select", "",
     "Toggles the selected state of all items in the view", "Favorites"},
    {&TfrmMain::atFav_Rename, "atFav_Rename", "&Rename...", "", "Renames the selected icon", "Favorites"},
    {&TfrmMain::atFav_CleanUp, "atFav_CleanUp", "&Eliminate Duplicate Icons", "", "Eliminate duplicate icons from current library", "Favorites"},
    {&TfrmMain::atFav_SaveICO, "atFav_SaveICO", "Save as &ICO...", "", "Save current selected icons to  ICO files", "Favorites"},
    {&TfrmMain::atFav_SaveBMP, "atFav_SaveBMP", "Save as &BMP...", "", "Save current selected icons to BMP files", "Favorites"},
    {&TfrmMain::atFav_SaveJPG, "atFav_SaveJPG", "Save as &JPG...", "", "Save current selected icons to JPG files", "Favorites"},
    {&TfrmMain::atFav_SavePNG, "atFav_SavePNG", "Save as &PNG...", "", "Save current selected icons to PNG files", "Favorites"},
    {&TfrmMain::atFav_Export, "atFav_Export", "E&xport Icons to ...", "", "Export currently selected icons to files in 16 formats", "Favorites"},
    {&TfrmMain::atFav_CopyTo, "atFav_CopyTo", "", "", "Copys the selected icons to Untitled", "Favorites"},
    {&TfrmMain::atFav_DeleteAll, "atFav_DeleteAll", "Delete A&ll", "", "Delete all icons in favorites", "Favorites"},
};

// A cursor that shows the work while it lives.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set needs one restore. Tying the pair to a
    // scope keeps it balanced on early returns and exceptions.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

std::vector<std::string> stdPaths(const QStringList &files)
{
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString &file : files)
        paths.push_back(file.toStdString());
    return paths;
}

} // namespace

// Creates the actions first, because the connections, the menu and the tool buttons below use the
// member pointers that the first loop fills. The three tool buttons must exist before this call.
void TfrmMain::buildFileActions()
{
    for (const ActionRow &row : kFileActions) {
        QAction *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        action->setProperty("category", QString::fromLatin1(row.category));
        this->*row.action = action;
        // Adding the action to the window itself makes its shortcut work even when no menu holds
        // the action.
        addAction(action);
    }
    atFile_Prev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    atFile_Next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Tags count from 0 and names from 1, so tag 0 belongs to atFile_Recent1. The actions start
    // hidden, and updateFileActions shows those that have a path.
    for (int tag = 0; tag < kMaxRecentFiles; ++tag) {
        atFile_Recent[tag] = new QAction(this);
        atFile_Recent[tag]->setObjectName(QStringLiteral("atFile_Recent%1").arg(tag + 1));
        atFile_Recent[tag]->setVisible(false);
        // Only the tag is captured. The path is looked up in m_recent when the action fires, so
        // the connection stays right while the list changes.
        connect(atFile_Recent[tag], &QAction::triggered, this, [this, tag] { atFile_RecentExecute(tag); });
    }
    // New and Close share one handler, since a new library is simply the empty, untitled document
    // that closing leaves behind.
    connect(atFile_New, &QAction::triggered, this, [this] { CloseDocument(); });
    connect(atFile_Open, &QAction::triggered, this, [this] { OpenFile(QString()); });
    connect(atFile_Close, &QAction::triggered, this, [this] { CloseDocument(); });
    connect(atFile_Save, &QAction::triggered, this, &TfrmMain::atFile_SaveExecute);
    connect(atFile_Saveas, &QAction::triggered, this, &TfrmMain::atFile_SaveasExecute);
    connect(atFile_Exit, &QAction::triggered, this, &QWidget::close);
    connect(atFile_Properties, &QAction::triggered, this, &TfrmMain::atFile_PropertiesExecute);
    connect(atFile_Prev, &QAction::triggered, this, &TfrmMain::atFile_PrevExecute);
    connect(atFile_Next, &QAction::triggered, this, &TfrmMain::atFile_NextExecute);

    // The title is empty here because translateFileActions sets it, as it does for the captions.
    miFile = menuBar()->addMenu(QString());
    miFile->addActions({atFile_New, atFile_Open, atFile_Close});
    miFile->addSeparator();
    miFile->addActions({atFile_Save, atFile_Saveas});
    miFile->addSeparator();
    miFile->addAction(atFile_Properties);
    miFile->addSeparator();
    for (QAction *recent : atFile_Recent)
        miFile->addAction(recent);
    miFile->addSeparator();
    miFile->addAction(atFile_Exit);

    SpeedButton4->setDefaultAction(atFile_Prev);
    SpeedButton2->setDefaultAction(atFile_Next);
    sbtnCloseFile->setObjectName("sbtnCloseFile");
    sbtnCloseFile->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // Must follow the creation of miFile and of every action in the table, because it dereferences
    // them all.
    translateFileActions();
    connect(sbtnCloseFile, &QToolButton::clicked, this, [this] { CloseDocument(); });
}

// Starts from the keys in the table and not from the current texts, so it can run again after a
// change of language. It also overwrites the hints of Prev and Next, so updateFileActions has to
// run afterwards for these to name their targets.
void TfrmMain::translateFileActions()
{
    for (const ActionRow &row : kFileActions) {
        QAction *action = this->*row.action;
        action->setText(Translate(QString::fromUtf8(row.caption)));
        action->setStatusTip(Translate(QString::fromUtf8(row.hint)));
        action->setToolTip(action->statusTip());
    }
    miFile->setTitle(Translate(QStringLiteral("&File")));
    sbtnCloseFile->setToolTip(Translate(QStringLiteral("Close currently opened icon library")));
}

// Derives the state of the actions afresh from the document, the recent list and the history,
// keeping nothing between calls. It has to run after any of them changes.
void TfrmMain::updateFileActions()
{
    const bool hasItems = m_model.Count() > 0;
    // A library whose icons were all deleted is empty but modified, and it can still be closed.
    // Save as, in contrast, needs at least one icon.
    atFile_Close->setEnabled(hasItems || IsModified());
    atFile_Save->setEnabled(IsModified());
    atFile_Saveas->setEnabled(hasItems);
    for (int tag = 0; tag < kMaxRecentFiles; ++tag) {
        QAction *action = atFile_Recent[tag];
        // The size test comes first because at() must not be called past the end of a list shorter
        // than kMaxRecentFiles.
        const bool present = tag < m_recent.size() && !m_recent.at(tag).trimmed().isEmpty();
        action->setVisible(present);
        if (!present)
            continue;
        const QString &path = m_recent.at(tag);
        // Tag 0 with a path ending in tools.icl gives "&1 tools.icl", so the digit is the menu's
        // access key. The file name is inserted last, so a "%1" inside it is not taken for a
        // placeholder.
        action->setText(QStringLiteral("&%1 %2").arg(tag + 1).arg(QFileInfo(path).fileName()));
        action->setStatusTip(TranslateFormatQ("Open icon library - %s", {path.toStdString()}));
    }
    // The targets depend on where the current path stands in the history. An empty target means
    // there is nothing to go to in that direction, and it disables the action.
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

// Tries the general import first and the IlbImporter second. The flag legacy is true only when the
// second one succeeded, and error is written only when both failed.
bool TfrmMain::readDocument(const QString &file, TQVIconList &icons, int &count, bool &legacy, QString &error)
{
    legacy = false;
    count = 0;
    const std::string path = file.toStdString();
    if (IconIO().ImportFile(icons, path, count))
        return true;
    // The failed attempt may have left icons or a count behind, and the second reader must not
    // append to them.
    icons.Clear();
    count = 0;
    // The importer is optional: without one, the file counts as unreadable.
    if (IconIO().IlbImporter && IconIO().IlbImporter->Import(icons, path, count)) {
        legacy = true;
        return true;
    }
    error = TranslateFormatQ("Cannot open this file [%s]", {QFileInfo(file).fileName().toStdString()});
    return false;
}

// Returns false only when the file could not be read. Cancelling the question or the file dialog,
// or a save that fails on the way, also returns true, with the old document still in place. An
// empty Path asks the user for a file.
bool TfrmMain::OpenFile(const QString &Path)
{
    // Path may refer to an entry of m_recent, a list that is changed further down, so from here on
    // only this result is used.
    const QString given = documentPath(Path);
    // Opening the current library again does nothing, so unsaved edits are not replaced by the
    // state on disk.
    if (!given.isEmpty() && given == m_libraryPath)
        return true;
    if (IsModified()) {
        // SaveLibrary also returns true when the user declines to save, and opening then goes on.
        // False means that the user cancelled or the write failed.
        if (!SaveLibrary(true))
            return true;
    } else if (m_legacy && !m_libraryPath.trimmed().isEmpty()) {
        // An unmodified library that came through the second reader is written back through TQVIcl
        // under its own path, without a question. The result is not used, so a failed write does
        // not stop the opening.
        SaveLibrary(false);
    }
    QString file = given;
    const bool byPath = !given.isEmpty();
    if (!byPath) {
        file = documentPath(chooseOpenFile(this, Translate(QStringLiteral("Open files")), QString(),
                                           dialogFilter(OpenFilter())));
        if (file.isEmpty())
            return true;
    }

    // Set only after the question and the file dialog, so that those do not show the wait cursor.
    // The repaint is immediate because reading blocks the event loop, and the area the dialog
    // covered would stay unpainted until the end.
    BusyCursor busy;
    repaint();
    // The new document is complete before it replaces the old one, so a failure leaves the old one as it
    // was and a later Save cannot write a partial library over the file.
    TQVIconList read;
    int count = 0;
    bool legacy = false;
    QString error;
    bool ok = readDocument(file, read, count, legacy, error);
    // The hook runs when the read is complete but the old document is still untouched. A
    // std::exception from it therefore takes the same path as an unreadable file.
    if (ok && afterReadForTesting) {
        try {
            afterReadForTesting();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    m_legacy = false;
    if (!ok) {
        // A file that cannot be read leaves the recent list and the history, so neither offers it
        // again.
        forgetPath(file);
        showMessage(error, MessageKind::Error, this);
        return false;
    }

    m_legacy = legacy;
    emptyDocument();
    // The read icons move into the document; nothing is copied.
    std::vector<std::unique_ptr<TQVIcon>> icons;
    icons.reserve(static_cast<std::size_t>(read.Count()));
    // Taking from the end keeps the lower indexes valid, but it reverses the order, and the second
    // loop reverses it back. Icons A, B, C are taken as C, B, A and added as A, B, C.
    for (int i = read.Count() - 1; i >= 0; --i)
        icons.push_back(read.Take(i));
    for (auto it = icons.rbegin(); it != icons.rend(); ++it)
        m_library.Add(std::move(*it));
    // Only a library file becomes the document's path. Icons from another kind of file form an
    // untitled document, so a later Save asks for a name and does not overwrite the source.
    m_libraryPath = isLibraryFile(file) ? file : QString();
    if (!m_libraryPath.isEmpty()) {
        // The tree is told only about a path the caller named, not about a file picked in the
        // dialog.
        if (byPath)
            frmLibs->LibraryOpened(m_libraryPath, count, 1, 0);
        noteDocumentPath(m_libraryPath);
    }
    // With no icons the last index would be -1, so an empty library adds no range.
    if (m_library.Count() > 0)
        m_model.AddItems(0, m_library.Count() - 1);
    if (m_libraryPath.isEmpty())
        frmLibs->ClearSelection();
    // Comes after the library and the model are filled, so that loading does not count as an edit.
    // It also drops the flag left over when the user declined to save the previous document.
    m_library.SetModified(false);
    RefreshView(true, true);
    idleUpdater().schedule();
    return true;
}

// The preview and the model let go of the icons before the library, which owns them, is cleared.
// The path and the modified flag are left as they are, and the caller has to set both.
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

// The comparison is by exact text, so the path must have the form documentPath gives it, as the
// stored ones do.
void TfrmMain::forgetPath(const QString &path)
{
    m_recent.removeAll(path);
    m_history.removeAll(path);
}

// Both names are normalised first, because the stored paths are compared as text. Entries are
// replaced in place, so a renamed library keeps its position in the recent list and the history.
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

// True means the caller may go on: the library was written, or the user chose not to save. In the
// second case the modified flag stays set, and the caller resets it once the document is replaced.
// False means cancelled or not written, with the path and flag unchanged.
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
    // The new path stays in a local until the write succeeds, so a failure does not leave the
    // document named after a file that was not written.
    QString target = m_libraryPath;
    bool addToFolder = false;
    QString folderPath;
    // An untitled document asks for its target. This is the one branch that can set addToFolder,
    // so a library that already has a path is not added to the tree again.
    if (target.trimmed().isEmpty()) {
        if (!ShowSaveLibrary(frmLibs->LibraryItems(), target, addToFolder, folderPath, this))
            return false;
        target = documentPath(target);
    }
    TQVIcl writer;
    QString catalogue; // stays empty for a library the tree does not list
    // Tests m_libraryPath and not target, which is filled by now in both cases. A library with a
    // path takes its category from the tree, and one that was untitled takes the folder chosen in
    // the dialog.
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
    // Saving ends the chance to undelete: icons removed before the save can no longer be
    // reinserted.
    m_model.ClearUndelete();
    m_libraryPath = target;
    if (addToFolder) {
        frmLibs->AddLibrary(m_libraryPath, folderPath);
        frmLibs->SaveLibraryList();
    }
    noteDocumentPath(m_libraryPath);
    idleUpdater().schedule();
    return true;
}

// Returns false, with the document untouched, when the user cancels or the save fails. Callers
// that fill the document next, such as SearchLibraries, must stop then. Otherwise it leaves an
// empty, untitled and unmodified document.
bool TfrmMain::CloseDocument()
{
    if (IsModified() && !SaveLibrary(true))
        return false;
    m_libraryPath.clear();
    frmPreview->ShowIcon(nullptr);
    // Painting is off while the icons are removed, so the view does not draw the intermediate
    // states. It must be switched on again below, or the view would stay blank.
    View->SetDisablePaint(true);
    m_model.SelectAll();
    m_model.DeleteSelected(true);
    // After a declined save the flag is still set, and removing the icons is no edit to keep.
    // Without this reset the next open or close would ask about an empty document.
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

// Clearing the path makes SaveLibrary treat the document as untitled and ask for a target. On
// success SaveLibrary has stored the new path. On cancel or failure the old one is put back, so
// the next Save still goes to the original file.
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
    // The list can be shorter than the fixed set of actions, so the tag is checked against its
    // current size.
    if (Tag >= 0 && Tag < m_recent.size())
        OpenFile(m_recent.at(Tag));
}

// Computes the target again when triggered, so it follows the present path and history even if the
// button's state is older. With no target it does nothing.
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

// Answers the tree through Ok. As with OpenFile, true covers a cancelled opening as well, and
// false stands for a file that could not be read.
void TfrmMain::LibsOpenLibrary(TfrmLibs *, const QString &Path, bool &Ok)
{
    if (documentPath(Path) == m_libraryPath && !m_libraryPath.isEmpty()) {
        Ok = true;
        return;
    }
    Ok = OpenFile(Path);
}

void TfrmMain::AddFiles(const QStringList &Files, TQVImageListView2 *view)
{
    // Any view other than FavView, null included, means the main document.
    TVNIconList2 &model = view == FavView ? m_favModel : m_model;
    TQVIconList &list = *model.IconList();
    const int before = list.Count();
    int added = 0;
    // Several files go through ExtractIconsFromFiles, while a single file or an empty list is
    // imported directly. Only the direct way reports an error here.
    if (Files.size() > 1) {
        ExtractIconsFromFiles(list, Files);
    } else if (!IconIO().ImportFiles(list, stdPaths(Files), added)) { // an unreadable file is skipped silently
        showMessage(QString::fromStdString(IconIO().LastError), MessageKind::Error, this);
        return;
    }
    // Counted from the list itself, since the first branch leaves added at 0. With 10 icons before
    // and 13 now, added is 3 and the model receives rows 10 to 12.
    added = list.Count() - before;
    if (added > 0) {
        model.AddItems(list.Count() - added, list.Count() - 1);
        RefreshView(true, false, view == FavView ? FavView : View);
        (view == FavView ? FavView : View)->ScrollToEdge(1);
    }
    idleUpdater().schedule();
}

// The results become the document, so the current one is closed first, and a cancelled close
// cancels the search. As closing clears the path, the found icons are untitled, and Save asks for
// a name.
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
    // The window comes forward first, so that the question CloseDocument may ask is visible to the
    // user.
    bringToFront();
    if (!CloseDocument())
        return;
    // The size test guards first() against an empty list. Only a single folder is handled here;
    // several lines go to AddFiles together, even if there are folders among them.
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

} // namespace zelicon
