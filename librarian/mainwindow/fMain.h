#pragma once
// TfrmMain: Librarian's main window. It shows one icon library at a time, the document, in its grid: a
// library file (titled) or untitled icons. The frame holds the navigation side (Libraries, Search and
// Favorites pages over the preview pane), the title panel and grid of the document, a status bar of three
// panels, the menus and the three toolbars. File commands live in fMain_File.cpp; the icon commands (the
// internal clipboard, drag-out, the favourites and the popup menus) in fMain_Edit.cpp, fMain_View.cpp,
// fMain_Tools.cpp and fMain_Favorites.cpp; the shell around the document (bars, panel toggles, settings,
// texts, tool commands and launchers) in fMain_Shell.cpp, help and links in fMain_Help.cpp. Each menu's unit
// holds the rows of its actions; the bars' rows are in fMain_Bars.cpp.
//
// The window owns the document (LibraryDocument: the icon list, its file, the recent list and history); it
// asks the user what the document's commands need and shows what the document reports. It also owns the
// favourites list, the internal icon clipboard, their grid models and views, the panes and the outside
// editor setting. The hand-over server's requests reach it through the delivery gate (main() wires them),
// one at a time, never inside a dialog. Title, status bar and action states come from the shared idle
// updater. User-interface thread only.

#include "librarian/views/uIconView2.h"

#include "librarian/model/IconCommandRules.h"

#include "core/icon/uIconList.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace zelicon {
class HandoverGate;
class TLanguages;
} // namespace zelicon

namespace zelicon::librarian {

struct DocumentRead;
class LibraryDocument;
struct MainBarRow;
class TQVImageListView2;
class TfrmIconPreview;
class TfrmIconSearchOpt;
class TfrmLibs;
class TIconShellEdit;

// The main window's panes, widgets, menus and actions. The window alone uses them; tests reach them through
// TfrmMain::ui().
struct TfrmMainWidgets {
    // Panes, views, widgets and the file actions.
    TfrmLibs *frmLibs = nullptr;
    TfrmIconSearchOpt *frmSearch = nullptr;
    TfrmIconPreview *frmPreview = nullptr;
    TQVImageListView2 *View = nullptr;
    TQVImageListView2 *FavView = nullptr;
    QWidget *paneLeft = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *splPreview = nullptr;
    QTabWidget *pgNav = nullptr;
    QWidget *pnlSearch = nullptr;
    QWidget *paneFav = nullptr;
    QWidget *panePreviewParent = nullptr;
    QWidget *panePreview = nullptr;
    QLabel *lblPreview = nullptr;
    QWidget *paneClient = nullptr;
    QWidget *paneLibTitle = nullptr;
    QLabel *lblLibTitle = nullptr;
    QWidget *paneIconList = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *sbtnCloseFile = nullptr;
    QComboBox *combFormats = nullptr;
    QLabel *StatusPanels[3] = {};
    QAction *atFile_New = nullptr;
    QAction *atFile_Open = nullptr;
    QAction *atFile_Close = nullptr;
    QAction *atFile_Save = nullptr;
    QAction *atFile_Saveas = nullptr;
    QAction *atFile_Exit = nullptr;
    QAction *atFile_Properties = nullptr;
    QAction *atFile_Recent[4] = {};
    QAction *atFile_Prev = nullptr;
    QAction *atFile_Next = nullptr;

    // The icon commands' actions and popup menus.
    QAction *atIcon_Delete = nullptr;
    QAction *atIcon_Undelete = nullptr;
    QAction *atIcon_SelectAll = nullptr;
    QAction *atIcon_InvertSelect = nullptr;
    QAction *atIcon_Rename = nullptr;
    QAction *atIcon_Properties = nullptr;
    QAction *atIcon_UserShell = nullptr;
    QAction *atIcon_EditWith = nullptr;
    QAction *atIcon_Cut = nullptr;
    QAction *atIcon_Copy = nullptr;
    QAction *atIcon_Paste = nullptr;
    QAction *atIcon_AddFav = nullptr;
    QAction *atIcon_Transparent = nullptr;
    QAction *atTool_Clean = nullptr;
    QAction *atTool_SaveICO = nullptr;
    QAction *atTool_SaveBMP = nullptr;
    QAction *atTool_SaveJPG = nullptr;
    QAction *atTool_SavePNG = nullptr;
    QAction *atTool_Export = nullptr;
    QAction *atTool_Camera = nullptr;
    QAction *atTool_HTMLGen = nullptr;
    QAction *atView_Desktop = nullptr;
    QAction *atView_Windows = nullptr;
    QAction *atView_Species = nullptr;
    QAction *atView_All = nullptr;
    QAction *atView_SortName = nullptr;
    QAction *atView_SortImageCount = nullptr;
    QAction *atView_SortFormat = nullptr;
    QAction *atView_BackColor = nullptr;
    QAction *atFav_Delete = nullptr;
    QAction *atFav_SelectAll = nullptr;
    QAction *atFav_InvertSelect = nullptr;
    QAction *atFav_Rename = nullptr;
    QAction *atFav_CleanUp = nullptr;
    QAction *atFav_SaveICO = nullptr;
    QAction *atFav_SaveBMP = nullptr;
    QAction *atFav_SaveJPG = nullptr;
    QAction *atFav_SavePNG = nullptr;
    QAction *atFav_Export = nullptr;
    QAction *atFav_CopyTo = nullptr;
    QAction *atFav_DeleteAll = nullptr;
    QMenu *pmIcon = nullptr;
    QMenu *pmFav = nullptr;

    // The shell: the bars' widgets.
    QWidget *pnl1 = nullptr;
    QToolButton *btnEditor1 = nullptr;
    QToolBar *tbStand = nullptr;
    QToolBar *tbView = nullptr;
    QToolBar *tbExtractExport = nullptr;

    // The shell's actions.
    QAction *atView_NavPane = nullptr;
    QAction *atView_Preview = nullptr;
    QAction *atTool_Files = nullptr;
    QAction *atTool_Folders = nullptr;
    QAction *atTool_FromImage = nullptr;
    QAction *atTool_FromScnCap = nullptr;
    QAction *atTool_FromWebPages = nullptr;
    QAction *atFile_ImpHardDisk = nullptr;
    QAction *atFile_ImpFiles = nullptr;
    QAction *atDown_Import = nullptr;
    QAction *atDown_ZelSoft = nullptr;
    QAction *atHelp_Help = nullptr;
    QAction *atHelp_CheckNew = nullptr;
    QAction *atHelp_SendEmail = nullptr;
    QAction *atHelp_Home = nullptr;
    QAction *atHelp_About = nullptr;
    QAction *atProduct_Librarian = nullptr;
    QAction *atProduct_Explorer = nullptr;
    QAction *atProduct_Editor = nullptr;
    QAction *atProduct_Convertor = nullptr;
    QAction *atProduct_Netpick = nullptr;
};

class TfrmMain final : public QMainWindow, private TfrmMainWidgets {
public:
    explicit TfrmMain(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The window's panes, widgets, menus and actions (for tests).
    TfrmMainWidgets &ui() { return *this; }
    const TfrmMainWidgets &ui() const { return *this; }

    // Opens `Path`, or asks for a file when it is blank. The file is read on a worker while the window
    // stays live; the document changes when the read ends, and a read that fails shows its message then
    // and leaves the document as it was. Opening another file meanwhile drops the first read.
    void OpenFile(const QString &Path);
    // A read begun by an open has not ended yet.
    bool IsLoading() const;
    // A read, or an import of dropped or handed-over files, runs: the commands that act on the document
    // wait for it.
    bool isDocumentBusy() const;
    // Writes the document as a library; with `Prompt` it asks first. False on Cancel, a cancelled save
    // dialog or a failure.
    bool SaveLibrary(bool Prompt);
    // Empties the document after the save question; false when the user cancelled.
    bool CloseDocument();
    bool IsModified() const;
    QString DocumentName() const;
    QString OpenFilter() const;
    // Repaints a view after its icons changed; null means the main view.
    void RefreshView(bool RebuildFormats, bool ScrollToTop, TQVImageListView2 *View = nullptr);
    // Lists the model's formats as they were last collected.
    void FillFormatCombo();
    void AddFiles(const QStringList &Files, TQVImageListView2 *View);
    void SearchLibraries();
    // The Libraries pane asks to open `Path`; a read that fails is reported to the pane
    // (TfrmLibs::LibraryOpenFailed).
    void LibsOpenLibrary(const QString &Path);
    // The hand-over's execute and poke on "ddeServerItem", as their text lines.
    void ddeServerExecuteMacro(const QStringList &Msg);
    void ddeServerItemPokeData(const QStringList &Lines);
    // Takes the requests that pass `gate`: executes, and pokes on "ddeServerItem".
    void serveHandovers(HandoverGate &gate);
    // The update handler the idle updater runs.
    void ActionList2Update();

    // The document state.
    const QString &LibraryPath() const;
    bool LegacyFlag() const;
    const QStringList &Recent() const;
    const QStringList &History() const;
    TQVIconList &Library();
    const TQVIconList &Library() const;
    // The document (for tests: its test seams).
    LibraryDocument &Document() { return *m_document; }
    TVNIconList2 &MainModel() { return m_model; }
    TVNIconList2 &FavoritesModel() { return m_favModel; }


    void atFile_SaveExecute();
    void atFile_SaveasExecute();
    void atFile_PropertiesExecute();
    void atFile_RecentExecute(int Tag);
    void atFile_PrevExecute();
    void atFile_NextExecute();
    void combFormatsSelect();

    // Icon commands: the main view's and the favourites' icons, the internal clipboard, drag-out, the
    // favourites file, the view modes and the commands that hand icons to other dialogs
    // (fMain_Edit.cpp, fMain_View.cpp, fMain_Tools.cpp, fMain_Favorites.cpp).

    // The icon of the first selected entry of `model` (null: the main model); null when none is selected.
    TQVIcon *FirstSelectedIcon(const TVNIconList2 *model = nullptr) const;
    void ViewSelectedChange();
    // Status panel 0 after the main model's selection: the icon's name, image count and size for one, the
    // count for several, empty for none.
    void showSelectionText();
    void ViewMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void FavMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ViewDblClick();
    void FavDblClick();
    void ViewDropFiles(const QStringList &Files) { AddFiles(Files, View); }
    void FavDropFiles(const QStringList &Files) { AddFiles(Files, FavView); }
    void ViewGenerateTempFiles(QStringList &Files) { generateTempFiles(m_model, Files); }
    void FavGenerateTempFiles(QStringList &Files) { generateTempFiles(m_favModel, Files); }
    void ViewCopyTempFiles(const QStringList &Files) { copyTempFiles(m_model, Files); }
    void FavCopyTempFiles(const QStringList &Files) { copyTempFiles(m_favModel, Files); }
    void DeleteTempFiles(const QStringList &Files);
    void EditIconExternally(const QString &CommandLine);

    void atIcon_DeleteExecute(bool Favorites);
    void atIcon_UndeleteExecute();
    void atIcon_SelectAllExecute(bool Favorites);
    void atIcon_InvertSelectExecute(bool Favorites);
    void atIcon_RenameExecute(bool Favorites);
    void atIcon_PropertiesExecute();
    void atIcon_UserShellExecute();
    void atIcon_EditWithExecute();
    void atIcon_CutExecute();
    void atIcon_CopyExecute();
    void atIcon_PasteExecute();
    void atIcon_AddFavExecute();
    void atIcon_TransparentExecute();
    void atTool_CleanExecute(bool Favorites);
    void atToolSaveAsExecute(int Tag, bool Favorites);
    void atTool_ExportExecute(bool Favorites);
    void atTool_CameraExecute();
    void atTool_HTMLGenExecute();
    void atView_ModeExecute(std::uint8_t Mode);
    void atView_SortExecute(std::uint8_t Kind);
    void atView_BackColorExecute();
    void atFav_CopyToExecute();
    void atFav_DeleteAllExecute();

    const TQVIconList &IconClipboard() const { return m_clipboard; }
    TQVIconList &Favorites() { return m_favorites; }
    TIconShellEdit &ShellEdit() { return *m_shellEdit; }
    // The state the icon commands' update reads.
    IconCommandState iconCommandState() const;

    // The shell around the document: bars, panel toggles, settings, texts, tool commands, launchers,
    // help and links (fMain_Shell.cpp, fMain_Help.cpp; the bars' rows in fMain_Bars.cpp).


    // The menu or toolbar of that name in the bar table; null when there is none.
    QMenu *Menu(const char *name) const;
    QToolBar *ToolBar(const char *name) const;
    // Shows each launcher whose program file lies in the program folder; Librarian's own stays hidden.
    void UpdateProductActions();
    void PreviewChanged();
    // Gives status panel 0 the bar's width less the two fixed panels; a bar of 150 pixels or less
    // changes nothing.
    void StatusBar1Resize();
    void atView_NavPaneExecute();
    void atView_PreviewExecute();
    void atTool_FilesExecute();
    void atTool_FoldersExecute();
    void atHelp_HelpExecute();
    void atHelp_SendEmailExecute();
    void atHelp_HomeExecute();
    void atDown_ZelSoftExecute();
    // The layout file (bars' placement and visibility) in the data folder.
    static QString LayoutFileName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(const QStringList &arguments);
    void FormActivate();
    // Settles the close: false when the user kept the window open.
    bool FormClose();
    void buildFrame();
    void buildActions();
    void buildBars();
    void fillBar(const MainBarRow &bar, QWidget *container);
    void applyActionTexts();
    void connectShellActions();
    void updateShellActions();
    void restoreLayout();
    void saveLayout() const;
    // The side's width and the preview area's height as last shown (a hidden panel reports 0).
    int navWidth() const;
    int previewHeight() const;
    void applyNavWidth();
    void applyPreviewHeight();
    void buildFileActions();
    void translateFileActions();
    // The texts of the window's own parts and of its panes in the selected language.
    void ApplyLanguage();
    void CreatePanes();
    void LoadSettings();
    void SaveSettings();
    void updateFileActions();
    // Where an open comes from: the user (a command, the command line), the Libraries pane, or the
    // hand-over's list of files, opened one after another.
    enum class OpenOrigin { User, Pane, Queue };
    void openDocument(const QString &Path, OpenOrigin origin);
    // Asks whether to save a modified document and rewrites a legacy library in place; false when the
    // user cancelled.
    bool settleDocument();
    void cancelLoad();
    // The window and the grid follow the document; its failures are shown.
    void followDocument();
    // The window while a read runs: the grid takes no input, the status bar shows the work.
    void showLoading(bool loading);
    QString loadingText() const;
    // The document's icons replaced: the grid shows them from the top, the preview nothing.
    void showDocumentIcons();
    // The grid collected its formats anew: the format combo lists them, and in Specific mode its choice
    // applies again.
    void showFormats();
    // While an import runs the grid takes no drops and hand-overs wait.
    void showImporting(bool importing);
    void filesImported(int count);
    void documentOpened();
    void documentFailed(const QString &message);
    void openQueued();
    // Saves the document whose library file is `current` (empty: asks for one).
    bool saveDocument(bool prompt, const QString &current);
    // Before a save over `target`: a file that was read damaged is replaced only when the user agrees.
    bool mayReplace(const QString &target);
    void libraryRenamed(const QString &oldPath, const QString &newPath);
    void bringToFront();
    // The combo's choice applied to the main model; false when there was nothing to apply.
    bool applyFormatSelection();

    // Icon commands
    void buildIconCommands();
    void buildViewCommands();
    void buildToolCommands();
    void buildFavoriteCommands();
    void buildPopupMenus();
    void updateIconCommands();
    void readFavorites();
    void writeFavorites();
    TVNIconList2 &modelOf(bool favorites) { return favorites ? m_favModel : m_model; }
    TQVImageListView2 *viewOf(bool favorites) const { return favorites ? FavView : View; }
    // The name a view's icons are exported under: "Favorites", or the library's file name without
    // extension ("Untitled").
    QString exportBaseName(bool favorites) const;
    // The one selected entry of `model`; -1 unless exactly one is selected.
    int soleSelectedEntry(const TVNIconList2 &model) const;
    // Appends a copy of each icon of `from` at `indices`, in that order.
    static void appendCopies(TQVIconList &to, const TQVIconList &from, const std::vector<int> &indices);
    // Appends the icons of `files` to the favourites (AddFiles on the favourites' view).
    void addFavoriteFiles(const QStringList &files);
    void generateTempFiles(const TVNIconList2 &model, QStringList &files);
    void copyTempFiles(const TVNIconList2 &model, const QStringList &files);
    TQVIconList m_clipboard;
    std::unique_ptr<TIconShellEdit> m_shellEdit;
    // The favourites file existed but could not be read: it is kept as a backup before it is replaced.
    bool m_favoritesUnreadable = false;
    // Some icons of the favourites file could not be read: the file is never replaced.
    bool m_favoritesDamaged = false;

    std::unique_ptr<LibraryDocument> m_document;
    // An open's read runs, and the pane's path when the pane asked for it.
    bool m_openRunning = false;
    QString m_loadPanePath;
    // The hand-over's files still to open.
    QStringList m_openQueue;
    // The gate the hand-overs come through (main() wires it), held while an import runs.
    QPointer<HandoverGate> m_handoverGate;
    bool m_handoversHeld = false;
    QProgressBar *m_loadProgress = nullptr;
    bool m_formatGuard = false;
    bool m_activated = false;
    bool m_closeSettled = false;
    TQVIconList m_favorites;
    TVNIconList2 m_model;
    TVNIconList2 m_favModel;
    std::unique_ptr<TLanguages> m_languages;
    // Shell: the side's width and the preview area's height as last shown.
    int m_navWidth = 0;
    int m_previewHeight = 0;

};

} // namespace zelicon::librarian
