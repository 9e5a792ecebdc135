#pragma once
// TfrmMain: Explorer's main window. A folder tree on the left, the file pane (TfrmFile) on the right, the
// filter box and view-style button on the tool bar, the File, View, Tools and Help menus and a status
// bar with the hints. The window gives the pane its routes: starting Librarian or Convertor with one file,
// and handing several files or a folder to Librarian (TfrmDDEClientExplorer).
//
// The window is the program's main window and lives for the whole run; it owns the pane. Settings are read
// once when the window is made and written once when it closes; the language is chosen once, at creation.
// User-interface thread only.

#include "core/app/MakeAction.h"
#include "explorer/fFile.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <span>

class QAction;
class QActionGroup;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;

namespace zelicon {
class TLanguages;
} // namespace zelicon

namespace zelicon::explorer {

class TfrmMain final : public QMainWindow, private TFileRoutes {
public:
    explicit TfrmMain(QWidget *parent = nullptr);  // FormCreate
    ~TfrmMain() override;

    // Components.
    QToolBar *ToolBar1 = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *combFilter = nullptr;
    QToolButton *tbtnViewStyle = nullptr;
    QMenu *pmViewType = nullptr;
    QSplitter *splitterTree = nullptr;
    QWidget *paneTree = nullptr;
    QLabel *paneFolder = nullptr;
    QToolButton *sbtnCloseTree = nullptr;
    QTreeView *StShellTreeView1 = nullptr;
    QFileSystemModel *folderModel = nullptr;
    QWidget *paneMain = nullptr;
    QLabel *paneFile = nullptr;
    std::array<QLabel *, 2> StatusPanels {};
    QMenu *mfFile = nullptr, *mfView = nullptr, *mfSortby = nullptr, *mvLanguage = nullptr, *mTools = nullptr,
          *mHelp = nullptr;

    // Fields.
    TfrmFile *FilePane = nullptr;  // a child of paneMain

    // Actions.
    QAction *atFile_Exit = nullptr;
    QAction *atFolder_Up = nullptr;
    QAction *atView_Folders = nullptr;
    QAction *atView_Icons = nullptr;
    QAction *atView_SmallIcons = nullptr;
    QAction *atView_List = nullptr;
    QAction *atView_Details = nullptr;
    QAction *atView_SortName = nullptr;
    QAction *atView_SortType = nullptr;
    QAction *atView_SortIconCount = nullptr;
    QAction *atView_ToolBar = nullptr;
    QAction *atView_StatusBar = nullptr;
    QAction *atView_Refresh = nullptr;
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

    // The action table: each action with its English caption and hint (translation keys), shortcut and
    // picture.
    static std::span<const ActionRow<TfrmMain>> actionRows();

    // Operations.
    void LoadSettings();
    void SaveSettings();
    void ApplyLanguage();
    void UpdateProductActions();
    void combFilterCloseUp();

    // Handlers.
    void atFile_ExitUpdate();
    void StatusBar1Resize();
    void atView_TreeExecute();
    void StShellTreeView1FolderSelected(const QString &path);
    // Selects `folder` in the tree, opening the branch down to it, and scrolls it into sight; a folder the
    // tree cannot show leaves nothing selected. The list is not asked to show it again.
    void showFolderInTree(const QString &folder);
    // Scrolls the tree down and sideways until the folder's name is in sight.
    void revealInTree(const QModelIndex &index);
    void atFolder_UpExecute();
    void atView_RefreshExecute();
    void setViewStyle(TFileViewStyle style);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startProgram(TargetProgram program, const QString &path) override;
    void sendToLibrarian(const QStringList &lines) override;

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildPanes();
    void buildTree();
    void buildStatusBar();
    void startCompanion(const char *program, const std::vector<std::string> &arguments) const;
    QIcon picture(int image) const;

    std::unique_ptr<TLanguages> m_languages;
    QActionGroup *m_viewStyles = nullptr;
    int m_savedFilter = 0;
    int m_treeWidth = 0;  // as the user last dragged the splitter (or as stored), kept in the settings
    bool m_closed = false;
    bool m_followingPane = false;  // the tree's selection follows the list; not a user's choice
};

} // namespace zelicon::explorer
