// The Icon commands of the main window: selection and its status text, rename, delete and undelete, the
// internal clipboard, making icons transparent, the outside editor, the grids' mouse events and popup
// menus, and the files a drag-out names and writes. The wiring of every icon command starts here.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/model/IconCommandRules.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/dialogs/fIconProp.h"
#include "librarian/dialogs/fShellEdit.h"
#include "librarian/dialogs/fShellEditWait.h"
#include "librarian/model/uImageFormats.h"
#include "librarian/document/LibraryDocument.h"
#include "librarian/views/uImageListView2.h"

#include "base/AtomicFile.h"
#include "base/TempFolder.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace zelicon::librarian {

namespace {

// pmIcon, top to bottom: Tag 1 items show for a press on an icon, the others for a press elsewhere.
struct IconMenuRow {
    // The name, the tag that decides when the item shows, and whether it is a separator.
    PopupItem item;
    // Null in the separator rows, so it may be followed only after the separator flag was checked.
    QAction *TfrmMainWidgets::*action;
};

// ViewMouseDown finds an item's action by its index in this table, so iconMenuItems has to keep
// the rows one for one and in this order.
const IconMenuRow kIconMenu[] = {
    {{"pmIcon_Edit", 1, false}, &TfrmMainWidgets::atIcon_UserShell},
    {{"", 0, true}, nullptr},
    {{"pmIcon_Delete", 1, false}, &TfrmMainWidgets::atIcon_Delete},
    {{"pmIcon_Undelete", 1, false}, &TfrmMainWidgets::atIcon_Undelete},
    {{"", 0, true}, nullptr},
    {{"pmIcon_rename", 1, false}, &TfrmMainWidgets::atIcon_Rename},
    {{"", 0, true}, nullptr},
    {{"pmIcon_SaveIco", 1, false}, &TfrmMainWidgets::atTool_SaveICO},
    {{"pmIcon_SaveBmp", 1, false}, &TfrmMainWidgets::atTool_SaveBMP},
    {{"pmIcon_SaveJpg", 1, false}, &TfrmMainWidgets::atTool_SaveJPG},
    {{"pmIcon_SavePng", 1, false}, &TfrmMainWidgets::atTool_SavePNG},
    {{"Exporticonsto2", 1, false}, &TfrmMainWidgets::atTool_Export},
    {{"", 0, true}, nullptr},
    {{"Makeicontransparent1", 1, false}, &TfrmMainWidgets::atIcon_Transparent},
    {{"", 0, true}, nullptr},
    {{"pmIcon_IconProp", 1, false}, &TfrmMainWidgets::atIcon_Properties},
    {{"", 0, true}, nullptr},
    {{"Addtofavorites1", 1, false}, &TfrmMainWidgets::atIcon_AddFav},
    {{"", 0, true}, nullptr},
    {{"pmIcon_BackColor", 2, false}, &TfrmMainWidgets::atView_BackColor},
    {{"", 0, true}, nullptr},
    {{"pmIcon_FileProp", 2, false}, &TfrmMainWidgets::atFile_Properties},
};

// pmFav, top to bottom; it keeps every item and separator.
struct FavoritesMenuRow {
    // Empty for a separator, though buildPopupMenus goes by the null action and not by this.
    const char *name;
    QAction *TfrmMainWidgets::*action;
};

const FavoritesMenuRow kFavoritesMenu[] = {
    {"CopyselectediconstoUntitled1", &TfrmMainWidgets::atFav_CopyTo},
    {"", nullptr},
    {"SaveasICO1", &TfrmMainWidgets::atFav_CleanUp},
    {"Delete2", &TfrmMainWidgets::atFav_Delete},
    {"DeleteAll1", &TfrmMainWidgets::atFav_DeleteAll},
    {"", nullptr},
    {"Rename1", &TfrmMainWidgets::atFav_Rename},
    {"", nullptr},
    {"SaveasICO2", &TfrmMainWidgets::atFav_SaveICO},
    {"SaveasBMP1", &TfrmMainWidgets::atFav_SaveBMP},
    {"SaveasJPG1", &TfrmMainWidgets::atFav_SaveJPG},
    {"SaveasPNG1", &TfrmMainWidgets::atFav_SavePNG},
    {"ExportIconsto3", &TfrmMainWidgets::atFav_Export},
    {"", nullptr},
    {"SelectAll2", &TfrmMainWidgets::atFav_SelectAll},
    {"InvertSelect2", &TfrmMainWidgets::atFav_InvertSelect},
};

// Copies out the part of each row that shownPopupItems works on. Separators are kept too: leaving
// one out would shift the indexes and give later items the wrong action.
std::vector<PopupItem> iconMenuItems()
{
    std::vector<PopupItem> items;
    for (const IconMenuRow &row : kIconMenu)
        items.push_back(row.item);
    return items;
}

// Depths of 1, 4 and 8 bits store palette indexes instead of colours. One such image in the icon
// is enough, and a null icon counts as having none.
bool hasPaletteImage(const TQVIcon *icon)
{
    return icon && (icon->HasBitCount(1) || icon->HasBitCount(4) || icon->HasBitCount(8));
}

} // namespace

// Wires the icon commands to their handlers, then the grid's signals, and last calls the builders
// of the other command groups and the popup menus.
void TfrmMain::buildIconCommands()
{
    // Made first because iconCommandState, the popup menu and the editor commands dereference it
    // without a null check.
    m_shellEdit = std::make_unique<TIconShellEdit>(Config());
    // The handlers that serve both grids take a bool, and triggered carries one as well. The
    // lambda drops the signal's checked state and passes false, which means the main grid; a
    // direct connection would let the checked state choose the grid.
    connect(atIcon_Delete, &QAction::triggered, this, [this] { atIcon_DeleteExecute(false); });
    connect(atIcon_Undelete, &QAction::triggered, this, &TfrmMain::atIcon_UndeleteExecute);
    connect(atIcon_SelectAll, &QAction::triggered, this, [this] { atIcon_SelectAllExecute(false); });
    connect(atIcon_InvertSelect, &QAction::triggered, this, [this] { atIcon_InvertSelectExecute(false); });
    connect(atIcon_Rename, &QAction::triggered, this, [this] { atIcon_RenameExecute(false); });
    connect(atIcon_Properties, &QAction::triggered, this, &TfrmMain::atIcon_PropertiesExecute);
    connect(atIcon_UserShell, &QAction::triggered, this, &TfrmMain::atIcon_UserShellExecute);
    connect(atIcon_EditWith, &QAction::triggered, this, &TfrmMain::atIcon_EditWithExecute);
    connect(atIcon_Cut, &QAction::triggered, this, &TfrmMain::atIcon_CutExecute);
    connect(atIcon_Copy, &QAction::triggered, this, &TfrmMain::atIcon_CopyExecute);
    connect(atIcon_Paste, &QAction::triggered, this, &TfrmMain::atIcon_PasteExecute);
    connect(atIcon_AddFav, &QAction::triggered, this, &TfrmMain::atIcon_AddFavExecute);
    connect(atIcon_Transparent, &QAction::triggered, this, &TfrmMain::atIcon_TransparentExecute);
    // F2 and Del belong to the main view: the Libraries pane has its own, and two window-wide shortcuts
    // on one key fire neither.
    for (QAction *action : {atIcon_Delete, atIcon_Rename}) {
        // The action must leave the window before it joins View. With WidgetWithChildrenShortcut
        // the key works wherever a widget holding the action, or a child of it, has the focus, so
        // staying on the window would keep it active everywhere.
        removeAction(action);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        View->addAction(action);
    }

    connect(View, &TQVImageListView2::selectedChange, this, &TfrmMain::ViewSelectedChange);
    // Whatever replaced or emptied the grid's icons (another library, a new one, a deletion), the selection
    // text tells what is selected now.
    connect(View, &TQVImageListView2::refreshed, this, &TfrmMain::showSelectionText);
    connect(View, &TQVImageListView2::filesDropped, this, &TfrmMain::ViewDropFiles);
    connect(View, &TQVImageListView2::mouseDown, this, &TfrmMain::ViewMouseDown);
    connect(View, &TQVImageListView2::dblClick, this, &TfrmMain::ViewDblClick);
    // Direct, so the handler has finished when the emit returns and the drag can go on with its
    // results. The same holds for the copy step below.
    connect(View, &TQVImageListView2::generateTempFiles, this, &TfrmMain::ViewGenerateTempFiles, Qt::DirectConnection);
    connect(View, &TQVImageListView2::copyTempFiles, this, &TfrmMain::ViewCopyTempFiles, Qt::DirectConnection);
    connect(View, &TQVImageListView2::deleteTempFiles, this, &TfrmMain::DeleteTempFiles);

    buildViewCommands();
    buildToolCommands();
    buildFavoriteCommands();
    buildPopupMenus();
}

// Creates both menus but fills only pmFav, whose items do not change. pmIcon depends on where the
// press lands, so ViewMouseDown fills it each time.
void TfrmMain::buildPopupMenus()
{
    pmIcon = new QMenu(this);
    pmIcon->setObjectName("pmIcon");
    // Filtering by tag can leave separators next to each other or at an end; Qt then hides the
    // surplus ones.
    pmIcon->setSeparatorsCollapsible(true);

    pmFav = new QMenu(this);
    pmFav->setObjectName("pmFav");
    pmFav->setSeparatorsCollapsible(false);
    for (const FavoritesMenuRow &row : kFavoritesMenu) {
        if (row.action)
            pmFav->addAction(this->*row.action);
        else
            pmFav->addSeparator();
    }
    pmFav->setDefaultAction(atFav_CopyTo);
}

// Gathers what the enabling rules need into plain values, so that iconCommandStates can decide
// without touching a widget. updateIconCommands applies the outcome.
IconCommandState TfrmMain::iconCommandState() const
{
    IconCommandState state;
    state.loading = isDocumentBusy();
    state.count = m_model.Count();
    state.iconCount = Library().Count();
    state.selectedCount = m_model.SelectedCount();
    // Only GetItemPos's result is wanted here; the coordinates it writes are dropped.
    int x = 0;
    int y = 0;
    const int sole = soleSelectedEntry(m_model);
    // The test for -1 comes first, so GetItemPos is asked only about a real entry. With none or
    // several selected the answer is false.
    state.selectedVisible = sole >= 0 && View->GetItemPos(sole, x, y);
    // With several icons selected only the first one is looked at.
    state.selectedHasPaletteImage = hasPaletteImage(FirstSelectedIcon());
    state.undeleteCount = m_document->undeleteCount();
    state.clipboardCount = m_clipboard.Count();
    state.viewMode = m_model.ViewMode();
    state.hasPaintBitmap = View->isVisible() && !View->size().isEmpty();
    state.editorCommand = m_shellEdit->Command;
    state.editorCaption = m_shellEdit->Caption;
    state.libraryPath = LibraryPath();
    state.favCount = m_favModel.Count();
    state.favIconCount = m_favorites.Count();
    state.favSelectedCount = m_favModel.SelectedCount();
    const int favSole = soleSelectedEntry(m_favModel);
    state.favSelectedVisible = favSole >= 0 && FavView->GetItemPos(favSole, x, y);
    return state;
}

// Puts the decided states on the actions. Handlers do not call this themselves but schedule an
// idle update, so for a moment after a change an action may still show its former state.
void TfrmMain::updateIconCommands()
{
    const IconCommandStates states = iconCommandStates(iconCommandState());
    const auto enable = [](std::initializer_list<QAction *> actions, bool enabled) {
        for (QAction *action : actions)
            action->setEnabled(enabled);
    };
    // While a caption is edited in place, Delete edits the text.
    const bool editing = View->IsEditing() || FavView->IsEditing();
    // An empty sequence frees the key for the caption editor; the first update after editing puts
    // Del back.
    atIcon_Delete->setShortcut(editing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    enable({atIcon_Delete}, states.deleteIcons);
    enable({atIcon_Undelete}, states.undelete);
    enable({atIcon_SelectAll, atIcon_InvertSelect}, states.selectAll);
    enable({atIcon_Rename, atIcon_Properties}, states.rename);
    enable({atIcon_Cut, atIcon_Copy}, states.clipboardOut);
    enable({atIcon_Paste}, states.paste);
    enable({atIcon_AddFav}, states.addFavorites);
    enable({atIcon_Transparent}, states.transparent);
    enable({atTool_Clean}, states.clean);
    enable({atTool_SaveICO, atTool_SaveBMP, atTool_SaveJPG, atTool_SavePNG}, states.saveAs);
    enable({atTool_Export}, states.exportIcons);
    enable({atTool_Camera}, states.camera);
    enable({atTool_HTMLGen}, states.htmlGenerator);
    // The state is optional: when it holds no value, the action stays enabled or disabled as it
    // was.
    if (states.userShell)
        atIcon_UserShell->setEnabled(*states.userShell);
    if (atIcon_UserShell->text() != states.userShellCaption)
        atIcon_UserShell->setText(states.userShellCaption);
    atIcon_UserShell->setStatusTip(states.userShellHint);
    atIcon_UserShell->setToolTip(states.userShellHint);
    const std::pair<QAction *, std::uint8_t> modes[] = {
        {atView_Desktop, TVNIconList2::kDesktopMode}, {atView_Windows, TVNIconList2::kWindowsMode},
        {atView_All, TVNIconList2::kRawMode}, {atView_Species, TVNIconList2::kSpecificMode}};
    // At most one mode matches, so the other actions lose their check mark here. setChecked emits
    // toggled but not triggered, so slots wired to triggered do not run because of this.
    for (const auto &[action, mode] : modes)
        action->setChecked(states.checkedMode == mode);
    enable({atView_SortFormat}, states.sortFormat);
    enable({atFav_Delete}, states.favDelete);
    enable({atFav_SelectAll, atFav_InvertSelect}, states.favSelectAll);
    enable({atFav_Rename}, states.favRename);
    enable({atFav_CleanUp}, states.favClean);
    enable({atFav_SaveICO, atFav_SaveBMP, atFav_SaveJPG, atFav_SavePNG}, states.favSaveAs);
    enable({atFav_Export}, states.favExport);
    enable({atFav_CopyTo}, states.favCopyTo);
    enable({atFav_DeleteAll}, states.favDeleteAll);
    if (atFav_CopyTo->text() != states.copyToCaption)
        atFav_CopyTo->setText(states.copyToCaption);
}

// Without a model it searches the library's one. First means first in the order of Entries(), and
// the result is null when nothing is selected. The pointer is borrowed: it must not be deleted,
// nor used once the icon has left its list.
TQVIcon *TfrmMain::FirstSelectedIcon(const TVNIconList2 *model) const
{
    const TVNIconList2 &from = model ? *model : m_model;
    if (from.SelectedCount() == 0)
        return nullptr;
    for (const ViewEntry &entry : from.Entries()) {
        if (entry.Selected)
            return entry.Icon;
    }
    return nullptr;
}

// Gives -1 unless exactly one entry is selected, so three selected icons give -1 just as none do.
// The result is a position among the model's entries, as GetItemPos and BeginEdit take it;
// GetSelectedIndices instead gives indexes into the icon list.
int TfrmMain::soleSelectedEntry(const TVNIconList2 &model) const
{
    if (model.SelectedCount() != 1)
        return -1;
    const std::vector<ViewEntry> &entries = model.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].Selected)
            return static_cast<int>(i);
    }
    return -1;
}

// Each copy is a new icon owned by the target list, so later changes to the source do not reach
// it. The indexes must be valid in the source list, and the copies are appended in the order
// given: {4, 1} adds icon 4 first.
void TfrmMain::appendCopies(TQVIconList &to, const TQVIconList &from, const std::vector<int> &indices)
{
    for (const int index : indices) {
        auto copy = std::make_unique<TQVIcon>();
        copy->Assign(*from.Icon(index));
        to.Add(std::move(copy));
    }
}

// Runs on the grid's signal and is also called directly by commands that change the selection
// through the model. The preview shows an icon only when it is the sole selected one and is
// emptied otherwise.
void TfrmMain::ViewSelectedChange()
{
    showSelectionText();
    frmPreview->ShowIcon(m_model.SelectedCount() == 1 ? FirstSelectedIcon() : nullptr);
    idleUpdater().schedule();
}

void TfrmMain::showSelectionText()
{
    const int selected = m_model.SelectedCount();
    // Name, image count and size are given for a single icon only. For none or several the text is
    // built from the count alone.
    const TQVIcon *icon = selected == 1 ? FirstSelectedIcon() : nullptr;
    StatusPanels[0]->setText(icon ? selectionText(1, icon->Name(), icon->ImageCount(), iconSizeBytes(*icon))
                                  : selectionText(selected, {}, 0, 0));
}

// The model is changed first and the grid then told to repaint. Status text and preview describe
// the library's selection, so a change among the favourites leaves them alone.
void TfrmMain::atIcon_SelectAllExecute(bool Favorites)
{
    modelOf(Favorites).SelectAll();
    viewOf(Favorites)->Invalidate();
    if (!Favorites)
        ViewSelectedChange();
}

// Same steps as for selecting all. With 2 of 5 entries selected, the other 3 are selected
// afterwards, so the preview may have to appear or go.
void TfrmMain::atIcon_InvertSelectExecute(bool Favorites)
{
    modelOf(Favorites).InvertSelection();
    viewOf(Favorites)->Invalidate();
    if (!Favorites)
        ViewSelectedChange();
}

void TfrmMain::atIcon_RenameExecute(bool Favorites)
{
    const int entry = soleSelectedEntry(modelOf(Favorites));
    int x = 0;
    int y = 0;
    // Editing happens in place, so the entry needs a position in the grid. If GetItemPos finds
    // none, the command does nothing.
    if (entry >= 0 && viewOf(Favorites)->GetItemPos(entry, x, y))
        viewOf(Favorites)->BeginEdit(entry, true);
}

void TfrmMain::atIcon_PropertiesExecute()
{
    const int entry = soleSelectedEntry(m_model);
    int x = 0;
    int y = 0;
    // The same condition as for renaming: one selected entry that has a position in the grid.
    if (entry >= 0 && View->GetItemPos(entry, x, y))
        ShowIconProperties(*m_model.Icons(entry));
}

void TfrmMain::atIcon_DeleteExecute(bool Favorites)
{
    TVNIconList2 &model = modelOf(Favorites);
    if (model.SelectedCount() == 0)
        return;
    // The count is that of the chosen grid. No and Cancel both leave everything as it is, as only
    // Yes goes on.
    const DialogButton answer =
        askQuestion(TranslateFormatQ("Are you sure you want to delete these %d items?", {model.SelectedCount()}),
                    DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes, this);
    if (answer != DialogButton::Yes)
        return;
    if (Favorites) {
        m_favModel.DeleteSelected(false);
        RefreshView(true, false, FavView);
    } else {
        // The preview shows an icon of the library, never a favourite; the grid follows the document.
        frmPreview->ShowIcon(nullptr);
        // The preview holds a pointer to the icon it shows, so it is emptied before the icons
        // leave the library. The indexes are read from the selection while the icons are still
        // there.
        m_document->deleteIcons(m_model.GetSelectedIndices(), false);
        ViewSelectedChange();
    }
    idleUpdater().schedule();
}

void TfrmMain::atIcon_UndeleteExecute()
{
    // The action is enabled and disabled only on idle updates, so the handler checks for itself
    // that there is something to bring back.
    if (m_document->undeleteCount() == 0)
        return;
    m_document->undelete();
    idleUpdater().schedule();
}

void TfrmMain::atIcon_CopyExecute()
{
    if (m_model.SelectedCount() == 0)
        return;
    // Reached only with a selection, so copying nothing keeps the former clipboard. Otherwise the
    // new icons replace the old content and are not added to it.
    m_clipboard.Clear();
    appendCopies(m_clipboard, Library(), m_model.GetSelectedIndices());
    idleUpdater().schedule();
}

void TfrmMain::atIcon_CutExecute()
{
    if (m_model.SelectedCount() == 0)
        return;
    // Copying has to come first, since the deletion takes the selected icons out of the library.
    // Unlike Delete, this asks no question: the icons are on the clipboard.
    atIcon_CopyExecute();
    frmPreview->ShowIcon(nullptr);
    m_document->deleteIcons(m_model.GetSelectedIndices(), false);
    ViewSelectedChange();
}

void TfrmMain::atIcon_PasteExecute()
{
    if (m_clipboard.Count() == 0)
        return;
    // The clipboard is copied and not emptied, so the same icons can be pasted again. The change
    // goes through the document, as deletions and other edits do.
    m_document->add([this](TQVIconList &icons) { icons.AddCopies(m_clipboard); });
    idleUpdater().schedule();
}

void TfrmMain::atIcon_TransparentExecute()
{
    // The whole selection goes over in one call as indexes into the library.
    m_document->makeTransparent(m_model.GetSelectedIndices());
    idleUpdater().schedule();
}

// Builds and opens the icon menu for a right press; other buttons are left to the grid.
// Coordinates are those of View.
void TfrmMain::ViewMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (Button != Qt::RightButton)
        return;
    std::uint8_t part = 2;
    const int index = View->HitTest(X, Y, part);
    // Part 2 means the press missed the icon, even if an index came back. Index 7 with part 0 is a
    // press on an icon, while index 7 with part 2 gets the menu for a press elsewhere.
    const bool onIcon = index >= 0 && part != 2;
    // This deletes the separators, which the menu owns. The command actions belong to another
    // parent and are merely taken out.
    pmIcon->clear();
    const std::vector<PopupItem> items = iconMenuItems();
    // The shown items are pointers into the local vector, so it has to outlive this loop.
    for (const PopupItem *item : shownPopupItems(items, onIcon)) {
        if (item->separator)
            pmIcon->addSeparator();
        else
            pmIcon->addAction(this->*kIconMenu[item - items.data()].action);
    }
    // A double click starts the outside editor, and the menu marks that same command as its
    // default. Without an editor command there is no default item.
    pmIcon->setDefaultAction(m_shellEdit->Command.trimmed().isEmpty() ? nullptr : atIcon_UserShell);
    if (m_model.SelectedCount() <= 1)
        View->MouseUp(Shift, QPoint(X, Y));
    // popup returns at once while the menu is still open, so the menu has to be a member and not a
    // local.
    pmIcon->popup(View->mapToGlobal(QPoint(X, Y)));
}

void TfrmMain::ViewDblClick()
{
    // A command of blanks counts as no editor. With several icons selected, the first of them is
    // edited.
    if (View->PrepareDrag() && m_model.SelectedCount() > 0 && !m_shellEdit->Command.trimmed().isEmpty())
        EditIconExternally(m_shellEdit->Command);
}

void TfrmMain::atIcon_UserShellExecute()
{
    // Tests again what the action's state reflects, because its shortcut can arrive before the
    // next idle update.
    if (!m_shellEdit->Command.trimmed().isEmpty() && m_model.SelectedCount() == 1)
        EditIconExternally(m_shellEdit->Command);
}

void TfrmMain::atIcon_EditWithExecute()
{
    QString command;
    // The dialog opens whatever is selected; the selection only decides whether the editor is
    // started afterwards. The chosen command is used for this run and may differ from the one in
    // m_shellEdit.
    if (ChooseEditor(command, *m_shellEdit, this) && !command.trimmed().isEmpty() && m_model.SelectedCount() == 1)
        EditIconExternally(command);
}

// Takes one icon out and back: it is saved as an ICO file in the temporary folder, the editor runs
// on that file, and the first icon read back replaces the images of the original. A failed save or
// import throws and ends in the message below, before the library is changed.
void TfrmMain::EditIconExternally(const QString &CommandLine)
{
    TQVIcon *icon = FirstSelectedIcon();
    if (!icon)
        return;
    // front() needs a selection, which the null check above has made sure of. This is an index
    // into the library, as replaceImages takes it.
    const int position = m_model.GetSelectedIndices().front();
    const std::string name = icon->Name();
    try {
        const std::string file = ExportFileName(*icon, TempFolder::path(), exportBaseName(false).toStdString(), "ico", 0, -1);
        if (!icon->SaveToIco(file))
            throw std::runtime_error(icon->LastError());
        const EditorCommandLine commandLine = BuildEditorCommandLine(CommandLine, QString::fromStdString(file));
        const QString title = QFileInfo(commandLine.program).fileName();
        // When the wait does not end in success, the file is not read back and the icon stays as
        // it was.
        if (!RunEditorAndWait(commandLine, title, QString::fromStdString(name), this))
            return;
        // Importing into a list of its own keeps a failed or empty import away from the library.
        TQVIconList edited;
        int count = 0;
        if (!IconIO().ImportFile(edited, file, count))
            throw std::runtime_error(IconIO().LastError);
        if (count > 0 && edited.Count() > 0) {
            m_document->replaceImages(position, *edited.Icon(0));
            // The pointer is the same as before but the images behind it are new, so the preview
            // has to be given the icon again. If it shows another icon it is left alone.
            if (frmPreview->Icon() == icon)
                frmPreview->ShowIcon(icon);
        }
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        // An error without text, such as a failed save with an empty LastError, ends quietly
        // instead of opening an empty box.
        if (!text.trimmed().isEmpty())
            showMessage(text, MessageKind::Error, this);
    }
    idleUpdater().schedule();
}

// Only names the files of a drag; copyTempFiles writes them later. An empty list tells that no
// folder could be made or that nothing is selected.
void TfrmMain::generateTempFiles(const TVNIconList2 &model, QStringList &files)
{
    files.clear();
    // Each drag gets its own folder, so its files keep the icons' names while an earlier drag's files
    // still wait for their removal.
    const std::string parent = TempFolder::path();
    if (parent.empty())
        return;
    // mkdtemp writes a unique ending over the six X in this very string, so "/tmp/z/dragXXXXXX"
    // may become "/tmp/z/dragA1b2C3". DeleteTempFiles recognises the folder by the "drag" at its
    // start, so the two must agree.
    std::string folder = parent + "/dragXXXXXX";
    if (!mkdtemp(folder.data()))
        return;
    std::vector<DragOutEntry> entries;
    const std::vector<ViewEntry> &all = model.Entries();
    // The limit counts selected entries, not the ones looked at. Each is handed on with its place
    // in the grid counted from 1: the entry at index 4 gets the number 5.
    for (std::size_t i = 0; i < all.size() && entries.size() < static_cast<std::size_t>(kMaxDragOutFiles); ++i) {
        if (all[i].Selected)
            entries.push_back({all[i].Icon->Name(), static_cast<int>(i) + 1});
    }
    std::error_code error;
    // Given an error code, exists reports a failed lookup as false and does not throw in the
    // middle of a drag.
    const auto taken = [&error](const std::string &file) { return std::filesystem::exists(file, error); };
    for (const std::string &file : dragOutFileNames(folder, entries, taken))
        files.append(QString::fromStdString(file));
}

// Pairs files with selected entries purely by order, so the selection must be the one
// generateTempFiles saw. With A and C selected out of A, B, C, the first name goes to A and the
// second to C.
void TfrmMain::copyTempFiles(const TVNIconList2 &model, const QStringList &files)
{
    // Drag-out files live only until the receiver has copied them: they are never flushed to disk.
    const BatchedFlush noFlush;
    int next = 0;
    for (const ViewEntry &entry : model.Entries()) {
        // The list can be shorter than the selection because of the limit on drag-out files.
        if (next >= files.size())
            break;
        if (entry.Selected)
            entry.Icon->SaveToIco(files.at(next++).toStdString()); // a failure leaves the name listed
    }
}

void TfrmMain::DeleteTempFiles(const QStringList &Files)
{
    std::error_code error;
    // The error code keeps remove from throwing, so one file that is gone or locked does not stop
    // the removal of the rest.
    for (const QString &file : Files)
        std::filesystem::remove(file.toStdString(), error);
    // The drag's own folder goes with its last file; a folder that still holds anything stays.
    if (Files.isEmpty())
        return;
    const std::filesystem::path folder = std::filesystem::path(Files.first().toStdString()).parent_path();
    // The folder is removed only if it lies directly in the temporary folder and its name starts
    // with "drag". For "/tmp/z/dragA1b2C3/x.ico" both hold when the temporary folder is "/tmp/z";
    // for "/tmp/z/x.ico" the parent would be "/tmp", so the temporary folder itself stays.
    if (folder.parent_path() == std::filesystem::path(TempFolder::path()) && folder.filename().string().starts_with("drag"))
        std::filesystem::remove(folder, error);
}

// The favourites have a fixed, untranslated name, while a library without a path gets the
// translated one.
QString TfrmMain::exportBaseName(bool favorites) const
{
    if (favorites)
        return QStringLiteral("Favorites");
    if (LibraryPath().trimmed().isEmpty())
        return Translate(QStringLiteral("Untitled"));
    // Only the last suffix is cut: "/icons/my.set.icl" gives "my.set".
    return QFileInfo(LibraryPath()).completeBaseName();
}

namespace {

using T = ActionTexts;
using B = MainBar;
using W = TfrmMainWidgets;

// The rows of the Edit menu's actions (fMain_Bars.h tells how they are read).
const MainActionRow kEditActions[] = {
    {&W::atIcon_UserShell, "atIcon_UserShell", "", "Shift+E", "", "Icon", T::Runtime, nullptr, nullptr, {{B::Edit, 0}}},
    {&W::atIcon_EditWith, "atIcon_EditWith", "Edit &With...", "Shift+Alt+E", "Sets the associated editing application",
     "Icon", T::Translated, nullptr, nullptr, {{B::Shell, 0}}},
    {&W::atIcon_Undelete, "atIcon_Undelete", "&Undelete", "Ctrl+Z", "Reinsert the icons you delete", "Icon", T::Translated,
     nullptr, nullptr, {{B::Edit, 1}}},
    {&W::atIcon_Cut, "atIcon_Cut", "Cu&t", "Ctrl+X",
     "Remove the selected icons from current library and place them on the IconClipboard", "Icon", T::Translated, nullptr,
     nullptr, {{B::Edit, 2}}},
    {&W::atIcon_Copy, "atIcon_Copy", "&Copy", "Ctrl+C", "Place an exact copy of the selected icons on the IconClipboard",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 2}}},
    {&W::atIcon_Paste, "atIcon_Paste", "&Paste", "Ctrl+V", "Insert the icons of the IconClipboard into the current library",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 2}}},
    {&W::atIcon_Delete, "atIcon_Delete", "&Delete", "Del", "Remove current selected icon(s) from library", "Icon",
     T::Translated, nullptr, nullptr, {{B::Edit, 2}}},
    {&W::atIcon_SelectAll, "atIcon_SelectAll", "&Select All", "Ctrl+A", "selects all items in the window", "Icon",
     T::Translated, nullptr, nullptr, {{B::Edit, 3}}},
    {&W::atIcon_InvertSelect, "atIcon_InvertSelect", "&Invert Select", "",
     "Toggles the selected state of all items in the view", "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 3}}},
    {&W::atIcon_Rename, "atIcon_Rename", "&Rename...", "F2", "Renames the selected icon", "Icon", T::Translated, nullptr,
     nullptr, {{B::Edit, 4}}},
    {&W::atIcon_Transparent, "atIcon_Transparent", "&Make Icon Transparent", "", "", "Icon", T::CaptionOnly, nullptr,
     nullptr, {{B::Edit, 5}}},
    {&W::atIcon_AddFav, "atIcon_AddFav", "Add to &Favorites", "Ctrl+F", "Add the currently selected icons to favorites",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 6}}},
    {&W::atIcon_Properties, "atIcon_Properties", "Icon &Properties...", "Ctrl+P", "Shows the properties of the selected icon",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 7}}},
};

} // namespace

// The span refers to a constant table that lives as long as the program. Row order counts within a
// group: Cut, Copy, Paste and Delete share group 2 of the Edit menu and appear as listed.
std::span<const MainActionRow> editActionRows() { return kEditActions; }

} // namespace zelicon::librarian
