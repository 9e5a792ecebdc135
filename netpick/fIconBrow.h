#pragma once
// TfrmIconBrow: Netpick's main window, a web browser with one extra command. Around the web view it holds
// the tool bars (Create icons, navigation, the address box with its history, the Links bar), the
// favourites pane, menu and Links buttons over the favourites folder, the status bar with the page's
// progress, and the page commands (save, print, edit, find, source, properties). Create icons collects the
// images the page on display holds into the window's image list and says so (imagesCollected), and the
// owner opens the Create icons dialog over them; a hand-over poke does the same for the addresses it names.
//
// The window is the program's main window and lives for the whole run; it reads the address history when
// it is made, saves it with the configuration whenever a visit changes it (so a crash loses none of it),
// and writes it back when it goes (the program saves the configuration afterwards). The web engine's
// profile "Netpick" keeps its data in the data folder's "WebProfile". UI thread only.

#include "core/app/MakeAction.h"

#include <QIcon>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QProgressDialog;
class QWebEngineDownloadRequest;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineProfile;
class QWebEngineView;

namespace zelicon {
class HandoverGate;
class TLanguages;
} // namespace zelicon

namespace zelicon::netpick {
class PageCollection;
class PagePrinter;
class TFavorite;
class TQVImageFileList;

// The browser window's bars, panes, widgets, menus and actions. The window alone uses them; tests reach them
// through TfrmIconBrow::ui().
struct TfrmIconBrowWidgets {
    static constexpr int kLinkButtons = 20;

    // Components.
    QToolBar *ToolBar3 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolBar *bandAddress = nullptr;
    QLabel *lbAddressBand = nullptr;
    QComboBox *combHist = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QLabel *lbLinksBand = nullptr;
    std::array<QToolButton *, kLinkButtons> LinkButtons {};
    QSplitter *spFavorite = nullptr;
    QWidget *paneFavorite = nullptr;
    QLabel *paneFavTitle = nullptr;
    QTreeWidget *treevFavorites = nullptr;
    QFrame *paneBrow = nullptr;
    QWebEngineView *WebBrowser1 = nullptr;
    QToolBar *FindBar = nullptr;
    QLineEdit *edFind = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QProgressBar *meterProgress = nullptr;
    std::array<QIcon, 3> imglistFavorites;
    QMenu *mFile = nullptr, *mExtract = nullptr, *mEdit = nullptr, *mView = nullptr, *mGoTo = nullptr,
          *mFavorites = nullptr, *mfHelp = nullptr, *mvLanguage = nullptr;

    // Actions.
    QAction *atExtract_Icon = nullptr;
    QAction *atBack = nullptr, *atForward = nullptr, *atStop = nullptr, *atRefresh = nullptr, *atHome = nullptr;
    QAction *atFavorites = nullptr, *atExit = nullptr;
    QAction *atFile_Open = nullptr, *atFile_Save = nullptr, *atFile_Saveas = nullptr, *atFile_PageSetup = nullptr,
            *atFile_Print = nullptr, *atFile_Preview = nullptr, *atFile_Properties = nullptr;
    QAction *atEdit_Cut = nullptr, *atEdit_Copy = nullptr, *atEdit_Paste = nullptr, *atEdit_SelectAll = nullptr,
            *atEdit_Find = nullptr;
    QAction *atView_Source = nullptr, *atFile_Options = nullptr, *atView_Toolbar = nullptr,
            *atView_StatusBar = nullptr;
    QAction *atFav_Add = nullptr, *atFav_Organize = nullptr;
    QAction *atHelp_Help = nullptr, *atHelp_CheckNew = nullptr, *atHelp_SendEmail = nullptr,
            *atHelp_Home = nullptr, *atHelp_About = nullptr;
};

class TfrmIconBrow final : public QMainWindow, private TfrmIconBrowWidgets {
    Q_OBJECT
public:
    using TfrmIconBrowWidgets::kLinkButtons;

    explicit TfrmIconBrow(QWidget *parent = nullptr);
    ~TfrmIconBrow() override;

    // The window's bars, panes, widgets, menus and actions (for tests).
    TfrmIconBrowWidgets &ui() { return *this; }
    const TfrmIconBrowWidgets &ui() const { return *this; }

    // Delivers the hand-over server's requests: pokes on "ddeServerItem" become image hand-overs;
    // executes are ignored.
    void serveHandovers(HandoverGate &gate);

    // Navigates to an address as given; a script ("javascript:") address is ignored.
    void Navigate(const QUrl &url);

    // The images of the last Create icons or hand-over, and the favourites folder.
    TQVImageFileList &imageList() { return *ImageList; }
    TFavorite &favorites() { return *Favorites; }

    // Operations.
    void LoadUrlHistory();
    void SaveUrlHistory();
    void ReloadFavorites();
    void BuildFavoritesTree(QTreeWidgetItem *Node, TFavorite *Folder);
    void BuildFavoritesMenu(QMenu *Menu, TFavorite *Folder);
    bool NavigateFavoriteItem(QMenu *Menu, QAction *Clicked, TFavorite *Folder);
    void FillLinksBar();
    void ImportPokedLines(const QStringList &Lines);
    void ExecDocumentCommand(int Command);
    void ApplyLanguage();

    // Whether a page has been shown (the commands on the document need one).
    bool hasDocument() const { return m_hasDocument; }
    // The address history in the box's order.
    QStringList historyEntries() const;
    QWebEngineProfile *profile() const { return m_profile; }
    // The second window of View > Source, once opened.
    QWebEngineView *sourceView() const { return m_sourceView; }

    // How long the collection of a page's images may take, and the caps of its split (tests lower them).
    int collectTimeoutMs = 60000;
    // Whether a collection runs, its images load or their dialog is open.
    bool isCollecting() const;

    // Replaces the printing seam (tests); the window owns it.
    void setPagePrinter(std::unique_ptr<PagePrinter> printer);
    // Whether a print job runs (the status bar says so, and the printing commands are off).
    bool isPrinting() const;

    // Runs the idle updater's handler now (tests and the first paint).
    void updateActions();

signals:
    // The images of a Create icons command or a hand-over are in imageList(), under the page's (or the
    // hand-over's) title: the receiver opens the Create icons dialog over them. The collection lasts until
    // the receivers return, so a hand-over is acknowledged once the dialog they ran has closed.
    void imagesCollected(const QString &title);

private:
    // The action table: each action with its English caption and hint, shortcut and picture.
    static std::span<const ActionRow<TfrmIconBrow>> actionRows();

    void buildBrowser();
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildFavoritesPane();
    void buildStatusBar();
    void buildFindBar();
    void connectBrowser();

    // The window's event handlers.
    void combHistKeyDown();
    void combHistSelect(int index);
    void WebBrowser1NavigateComplete2(const QUrl &url);
    void WebBrowser1StatusTextChange(const QString &text);
    void WebBrowser1ProgressChange(int percent);
    void WebBrowser1DownloadBegin();
    void WebBrowser1DownloadComplete();
    void WebBrowser1RendererGone(int status, int exitCode);
    void MainStatusBarResize();
    void treevFavoritesClick(QTreeWidgetItem *item);
    void LinksToolButtonClick(int tag);
    void FavoriteItem_Click(QAction *clicked);
    void ddeServerItemPokeData(const QStringList &lines);

    // Action handlers.
    void atExtract_IconExecute();
    void atHomeExecute();
    void atFavoritesExecute();
    void atFile_OpenExecute();
    void atFile_SaveExecute();
    void atFile_PageSetupExecute();
    void atFile_PrintExecute();
    void atFile_PreviewExecute();
    void atFile_PropertiesExecute();
    void atFav_AddExecute();
    void atFav_OrganizeExecute();

    // Update handlers.
    void atExtract_IconUpdate();
    void atRefreshUpdate();
    void atFavoritesUpdate();
    void atExitUpdate();
    void documentActionsUpdate();

    void findNext(bool backward);
    void printingChanged();

    // The image collection's engine parts and what the window shows of it.
    void listPageImages();
    void savePageCopy(const QString &path, bool isImagePage);
    void downloadRequested(QWebEngineDownloadRequest *download);
    void savePageStarting();
    void pageCopySaved(QWebEngineDownloadRequest *download, const QString &copyPath);
    void collectionStateChanged();
    void collectionFailed(const QString &message);
    void showCollectedImages(const QString &title);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Enter in the address box navigates to its text as it stands, before the box looks for an entry to
    // select (which would navigate a second time).
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A close while the engine prints waits for the print's end: the engine does not survive its page going
    // meanwhile.
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<TQVImageFileList> ImageList;
    std::unique_ptr<TFavorite> Favorites;
    std::unique_ptr<TLanguages> m_languages;
    std::unique_ptr<PagePrinter> m_printer;
    QWebEngineProfile *m_profile = nullptr;  // a child of the window
    QWebEngineView *m_sourceView = nullptr;  // a top-level window owned through its parent pointer
    std::unique_ptr<PageCollection> m_pages;  // the images of the page for Create icons or a hand-over
    QProgressDialog *m_collecting = nullptr;  // a child while a collection waits
    // Set when destruction begins: the engine answers pending scripts, with no value, while its page goes.
    bool m_destroying = false;
    bool m_hasDocument = false;
    bool m_loading = false;
    bool m_closeAfterPrint = false;
    // The page's renderer has died since the last load began.
    bool m_pageStopped = false;
    // The user's download folder when it was missing as the engine began to save a page.
    QString m_missingDownloadFolder;
};

} // namespace zelicon::netpick
