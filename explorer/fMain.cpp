/*
 * Puts Explorer's main window together: a folder tree beside the file pane, with menus, a tool bar
 * and a status bar around them. The file pane's Folder is the one record of where the user is; the
 * tree, the Up action and Refresh all go through SetFolder, and folderChanged brings the tree back
 * in line. What the bars and checks show is not pushed by each change but read from the widgets by
 * atFile_ExitUpdate, at idle moments and after some commands. Captions stay empty or untranslated
 * until ApplyLanguage, which also fills the filter box and hands the chosen filter to the pane.
 */
#include "explorer/fMain.h"

#include "base/UserHome.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/library/uCommon.h"
#include "core/app/HelpLinks.h"
#include "core/app/IdleUpdater.h"
#include "core/app/Launchers.h"
#include "core/ui/Product.h"
#include "core/ui/fAbout.h"
#include "core/ui/fCheckNew.h"
#include "explorer/ExplorerRules.h"
#include "explorer/fDDEClientExplorer.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace zelicon::explorer {

namespace {

// Also the total from which the splitter's two starting widths are reckoned.
constexpr QSize kInitialSize(696, 523);
constexpr int kTreeWidth = 153;
constexpr int kSplitterWidth = 3;
constexpr int kStripHeight = 21;
// What the status bar keeps beside panel 0.
constexpr int kFixedPanelsWidth = 150;
constexpr char kCaption[] = "Zel Glyphscout";
constexpr char kFilterKey[] = "Filter";
constexpr char kTreeWidthKey[] = "TreeWidth";
constexpr char kFormSection[] = "FileForm";

// The tool bar's and menus' pictures by the image list's index: a theme icon, else the style's own.
struct Picture {
    int image;
    const char *themeName;
    QStyle::StandardPixmap fallback;
};
constexpr Picture kPictures[] = {
    {0, "go-up", QStyle::SP_FileDialogToParent},
    {11, "folder", QStyle::SP_DirIcon},
    {12, "application-exit", QStyle::SP_DialogCloseButton},
};

// The view styles' pictures (images 7 to 10), drawn here: themes and styles have no picture for small
// icons apart from the list's, and the four must tell apart at a glance.
enum class StyleShape { SmallIcons = 7, Details = 8, List = 9, Icons = 10 };

// The shapes are laid out on a grid of 16 by 16 units, whatever size is asked for. At side 32 the
// scale is 2, so the large picture at 9, 9 with 6 units a side covers pixels 18 to 29 both ways.
QPixmap drawStyleShape(StyleShape shape, int side, const QColor &ink)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.scale(side / 16.0, side / 16.0);
    const auto box = [&](int x, int y, int w, int h) { painter.fillRect(QRect(x, y, w, h), ink); };
    switch (shape) {
    case StyleShape::Icons:  // four large pictures
        for (int y : {1, 9})
            for (int x : {1, 9})
                box(x, y, 6, 6);
        break;
    case StyleShape::SmallIcons:  // small pictures with names, in rows of two
        for (int y : {2, 7, 12})
            for (int x : {1, 9}) {
                box(x, y, 3, 3);
                box(x + 4, y + 1, 2, 1);
            }
        break;
    case StyleShape::List:  // one column of small pictures with long names
        for (int y : {1, 5, 9, 13}) {
            box(1, y, 2, 2);
            box(5, y + 1, 10, 1);
        }
        break;
    case StyleShape::Details:  // a header over rows cut by a column line
        box(0, 1, 16, 3);
        for (int y : {6, 9, 12, 15})
            box(1, y, 14, 1);
        box(9, 5, 1, 11);
        break;
    }
    return picture;
}

// The product image list's pictures of the companions: a theme icon, else the style's own.
constexpr Picture kProductPictures[] = {
    {0, "system-search", QStyle::SP_FileDialogContentsView},
    {1, "folder-pictures", QStyle::SP_DirIcon},
    {2, "web-browser", QStyle::SP_DriveNetIcon},
    {3, "image-x-generic", QStyle::SP_FileIcon},
    {4, "accessories-text-editor", QStyle::SP_FileIcon},
};

// The picture of `image` in `table`: its theme icon, else the style's own; none for an image not listed.
QIcon themedPicture(const QStyle &style, std::span<const Picture> table, int image)
{
    // The first entry with the number wins. The style's icon is passed along as the fallback, so a
    // theme without that name still gives a picture.
    for (const Picture &entry : table) {
        if (entry.image == image)
            return QIcon::fromTheme(QString::fromLatin1(entry.themeName), style.standardIcon(entry.fallback));
    }
    return {};
}

// The picture each view style shows on its actions and on tbtnViewStyle.
int styleImage(TFileViewStyle style)
{
    // These numbers must stay those of StyleShape, because picture turns them back into a shape to
    // draw.
    switch (style) {
    case TFileViewStyle::Icon: return 10;
    case TFileViewStyle::SmallIcon: return 7;
    case TFileViewStyle::List: return 9;
    case TFileViewStyle::Report: return 8;
    }
    // Reached only by a value outside the enumeration.
    return 8;
}

} // namespace

// Each row ties a member of the window to its caption, hint, shortcut and, where it has one,
// picture number. The texts are the untranslated ones that ApplyLanguage passes to Translate, so
// changing one here changes what is looked up. The array is static, as the returned span only
// points to it.
std::span<const ActionRow<TfrmMainWidgets>> TfrmMain::actionRows()
{
    using W = TfrmMainWidgets;
    static const ActionRow<W> rows[] = {
        {&W::atFile_Exit, "E&xit", "Closes the application", "Alt+F4", 12},
        {&W::atFolder_Up, "Up", "Goes up one level", "", 0},
        {&W::atView_Folders, "&Folders pane", "Shows or hides folder pane", "", 11},
        {&W::atView_Icons, "&Icons", "Displays items by using large icons", "", 10},
        {&W::atView_SmallIcons, "&Small icons", "Displays items by using  small icons", "", 7},
        {&W::atView_List, "&List", "Displays items in a list", "", 9},
        {&W::atView_Details, "&Details", "Displays information about each item in the window", "", 8},
        {&W::atView_SortName, "&Name", "Arrange items in the window by Name", ""},
        {&W::atView_SortType, "&Type", "Arrange items in the window by Type", ""},
        {&W::atView_SortIconCount, "Icon &Count", "Arrange items in the window by Icon Count", ""},
        {&W::atView_ToolBar, "&Toolbar", "Shows or hides toolbar", ""},
        {&W::atView_StatusBar, "&Status Bar", "Shows or hides status bar", ""},
        {&W::atView_Refresh, "&Refresh", "Refreshes the contents of the current page", "F5"},
        {&W::atHelp_Help, "&Help", "Displays the Help Topics dialog box", "F1"},
        {&W::atHelp_CheckNew, "Check for a &New Version...", "Check for the newest version", ""},
        {&W::atHelp_SendEmail, "Send &E-mail to Author...", "Send an email to author", ""},
        // The home page's hint is "Go to" and the address (ApplyLanguage).
        {&W::atHelp_Home, "ZelIcon Pro &Home Page", nullptr, ""},
        {&W::atHelp_About, "&About...", "Displays program information, version number and copyright", ""},
    };
    return rows;
}

// Apart from actionRows because the picture numbers overlap: 0 is the Up arrow there and the
// search picture here. The order of these rows is the order of the Tools menu.
std::span<const ActionRow<TfrmMainWidgets>> TfrmMain::productRows()
{
    using W = TfrmMainWidgets;
    static const ActionRow<W> rows[] = {
        {&W::atProduct_Librarian, "Icon &Library Manager", "Launch Zel Icon Library Manager", "", 1},
        {&W::atProduct_Explorer, "&Glyphscout", "Launch Zel Glyphscout", "", 0},
        {&W::atProduct_Editor, "Icon E&ditor", "Launch Zel Icon Editor", "", 4},
        {&W::atProduct_Convertor, "Image Icon &Convertor", "Launch Zel Image Icon Convertor", "", 3},
        {&W::atProduct_Netpick, "&Web Icon Extractor", "Launch Zel Web Icon Extractor", "", 2},
    };
    return rows;
}

// The order carries dependencies. The language object is set before any text is translated, and
// the file pane exists before the panes and menus that take it or its actions in. LoadSettings
// needs the splitter and must come before ApplyLanguage, which uses the filter number it read.
// That first filter starts no scan, since no folder is set yet.
TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    m_languages = std::make_unique<TLanguages>("lan");
    setLanguages(m_languages.get());
    IconIO().Init(Config().FileName());

    // Made without a parent; the layout that frames it in buildPanes gives it one.
    FilePane = new TfrmFile;
    connect(FilePane, &TfrmFile::openRequested, this, &TfrmMain::openInProgram);
    connect(FilePane, &TfrmFile::handOverRequested, this, &TfrmMain::sendToLibrarian);
    buildActions();
    buildPanes();
    buildToolBar();
    buildMenus();
    buildStatusBar();

    LoadSettings();
    m_languages->Select(Config().GetString("General", "Language"));
    ApplyLanguage();
    UpdateProductActions();
    mvLanguage->menuAction()->setVisible(false);

    resize(kInitialSize);
    // Comes after the resize, since rect must already have the starting size for the window to be
    // centred. Without a primary screen the window is left where the desktop puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    idleUpdater().add(this, [this] { atFile_ExitUpdate(); });
    // Run once by hand, so the window first appears with its caption, checks and view picture in
    // place.
    atFile_ExitUpdate();
}

// Settings are saved here only when no close event has done it. The program-wide language pointer
// is cleared only while it still points to this window's object, which is about to be freed; one
// set by somebody else stays.
TfrmMain::~TfrmMain()
{
    if (!m_closed)
        SaveSettings();
    idleUpdater().remove(this);
    if (Languages() == m_languages.get())
        setLanguages(nullptr);
}

// Numbers 7 to 10 are drawn in the window's text colour at three sizes, so they stay readable on
// dark and light palettes; the other numbers are looked up in the table.
QIcon TfrmMain::picture(int image) const
{
    if (image >= int(StyleShape::SmallIcons) && image <= int(StyleShape::Icons)) {
        const QColor ink = palette().color(QPalette::WindowText);
        QIcon drawn;
        for (int side : {16, 24, 32})
            drawn.addPixmap(drawStyleShape(StyleShape(image), side, ink));
        return drawn;
    }
    return themedPicture(*style(), kPictures, image);
}

QIcon TfrmMain::productPicture(int image) const { return themedPicture(*style(), kProductPictures, image); }

// Only the first set is added to the window itself, which makes its shortcuts work whatever holds
// the focus inside; the companions' actions are reached through the Tools menu. The handlers look
// up FilePane and the bars when they run, so the bars need not exist yet.
void TfrmMain::buildActions()
{
    addActions(makeActions(*this, ui(), actionRows(), [this](int image) { return picture(image); }));
    makeActions(*this, ui(), productRows(), [this](int image) { return productPicture(image); });
    connectLaunchers(this, productLaunchers(ui()));

    // The group is exclusive by default, so checking one style unchecks the others.
    m_viewStyles = new QActionGroup(this);
    const std::pair<QAction *, TFileViewStyle> styles[] = {{atView_Icons, TFileViewStyle::Icon},
                                                           {atView_SmallIcons, TFileViewStyle::SmallIcon},
                                                           {atView_List, TFileViewStyle::List},
                                                           {atView_Details, TFileViewStyle::Report}};
    for (const auto &[action, style] : styles) {
        action->setCheckable(true);
        m_viewStyles->addAction(action);
        connect(action, &QAction::triggered, this, [this, style = style] { setViewStyle(style); });
    }
    for (QAction *toggle : {atView_Folders, atView_ToolBar, atView_StatusBar})
        toggle->setCheckable(true);

    connect(atFile_Exit, &QAction::triggered, this, &QWidget::close);
    connect(atFolder_Up, &QAction::triggered, this, &TfrmMain::atFolder_UpExecute);
    connect(atView_Folders, &QAction::triggered, this, &TfrmMain::atView_TreeExecute);
    connect(atView_SortName, &QAction::triggered, this, [this] { FilePane->Sort(kColumnName); });
    connect(atView_SortType, &QAction::triggered, this, [this] { FilePane->Sort(kColumnType); });
    connect(atView_SortIconCount, &QAction::triggered, this, [this] { FilePane->Sort(kColumnIcons); });
    // Asks isHidden, which tells whether the bar itself was hidden; isVisible would also be false
    // while the window is not shown. The action's own check mark is not consulted, and
    // atFile_ExitUpdate sets it from the bar.
    connect(atView_ToolBar, &QAction::triggered, this, [this] { ToolBar1->setVisible(ToolBar1->isHidden()); });
    connect(atView_StatusBar, &QAction::triggered, this, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    connect(atView_Refresh, &QAction::triggered, this, &TfrmMain::atView_RefreshExecute);
    connect(atHelp_Help, &QAction::triggered, this, [this] { openHelp(this); });
    connect(atHelp_CheckNew, &QAction::triggered, this, [] { ShowCheckNew(); });
    connect(atHelp_SendEmail, &QAction::triggered, this, [] { openSupportMail(); });
    connect(atHelp_Home, &QAction::triggered, this, [] { openHomePage(); });
    connect(atHelp_About, &QAction::triggered, this, [] { ShowAbout(); });
}

// The titles are empty until ApplyLanguage sets them. Open and Extract are the pane's own actions,
// so their captions and states here follow its selection.
void TfrmMain::buildMenus()
{
    mfFile = menuBar()->addMenu(QString());
    mfFile->addAction(FilePane->atOpen);
    mfFile->addSeparator();
    mfFile->addAction(FilePane->atExtractFolder);
    mfFile->addSeparator();
    mfFile->addAction(atFile_Exit);

    mfView = menuBar()->addMenu(QString());
    mfView->addActions({atView_ToolBar, atView_StatusBar});
    mfView->addSeparator();
    mfView->addAction(atView_Folders);
    mfView->addSeparator();
    mfView->addActions({atView_Icons, atView_List, atView_SmallIcons, atView_Details});
    mfView->addSeparator();
    mfSortby = mfView->addMenu(QString());
    mfSortby->addActions({atView_SortName, atView_SortType, atView_SortIconCount});
    mfView->addSeparator();
    mfView->addAction(atView_Refresh);
    mfView->addSeparator();
    mvLanguage = mfView->addMenu(QString());

    mTools = menuBar()->addMenu(QString());
    // Follows the table, so a companion added to productRows appears here without further change.
    for (const ActionRow<TfrmMainWidgets> &row : productRows())
        mTools->addAction(this->*row.action);

    mHelp = menuBar()->addMenu(QString());
    mHelp->addAction(atHelp_Help);
    mHelp->addSeparator();
    mHelp->addActions({atHelp_CheckNew, atHelp_SendEmail, atHelp_Home});
    mHelp->addSeparator();
    mHelp->addAction(atHelp_About);
}

void TfrmMain::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->addAction(atFolder_Up);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atView_Folders);
    ToolBar1->addSeparator();

    Panel1 = new QWidget(ToolBar1);
    auto *filterRow = new QHBoxLayout(Panel1);
    filterRow->setContentsMargins(4, 0, 4, 0);
    filterRow->addWidget(new QLabel(QStringLiteral("Filter"), Panel1));
    combFilter = new QComboBox(Panel1);
    // The entries come later, from ApplyLanguage, and the box has to widen for them.
    combFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterRow->addWidget(combFilter);
    // The activated signal comes from the user's choice alone, so filling the box or setting its
    // index in code does not touch the filter.
    connect(combFilter, &QComboBox::activated, this, [this] { combFilterCloseUp(); });
    ToolBar1->addWidget(Panel1);

    pmViewType = new QMenu(this);
    pmViewType->addActions({atView_Icons, atView_SmallIcons, atView_List, atView_Details});
    tbtnViewStyle = new QToolButton(ToolBar1);
    tbtnViewStyle->setMenu(pmViewType);
    // A click anywhere on the button opens the menu, as the button has no action of its own; its
    // picture comes from atFile_ExitUpdate.
    tbtnViewStyle->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(tbtnViewStyle);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atFile_Exit);
}

void TfrmMain::buildPanes()
{
    // A title strip over a pane's content.
    const auto framed = [this](QWidget *content, QLabel *&title, QToolButton *closer) {
        auto *pane = new QWidget(this);
        auto *strip = new QWidget(pane);
        strip->setFixedHeight(kStripHeight);
        auto *stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(4, 0, 0, 0);
        title = new QLabel(strip);
        stripRow->addWidget(title, 1);
        if (closer)
            stripRow->addWidget(closer);
        auto *column = new QVBoxLayout(pane);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(strip);
        column->addWidget(content, 1);
        return pane;
    };
    buildTree();
    sbtnCloseTree = new QToolButton(this);
    sbtnCloseTree->setAutoRaise(true);
    sbtnCloseTree->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(sbtnCloseTree, &QToolButton::clicked, this, &TfrmMain::atView_TreeExecute);
    paneTree = framed(StShellTreeView1, paneFolder, sbtnCloseTree);
    paneMain = framed(FilePane, paneFile, nullptr);

    splitterTree = new QSplitter(Qt::Horizontal, this);
    splitterTree->setHandleWidth(kSplitterWidth);
    // A drag can then never bring the tree down to width 0, a value LoadSettings ignores.
    splitterTree->setChildrenCollapsible(false);
    splitterTree->addWidget(paneTree);
    splitterTree->addWidget(paneMain);
    // The second pane, the file list, takes up the room when the window grows.
    splitterTree->setStretchFactor(1, 1);
    // With the starting size this is 153 for the tree and 696 - 153 = 543 for the list.
    splitterTree->setSizes({kTreeWidth, kInitialSize.width() - kTreeWidth});
    m_treeWidth = kTreeWidth;
    // The width the user drags the tree to is the one kept; a resized window leaves it as it is.
    connect(splitterTree, &QSplitter::splitterMoved, this, [this] { m_treeWidth = splitterTree->sizes().front(); });
    setCentralWidget(splitterTree);
}

void TfrmMain::buildTree()
{
    // Folders only, dot-folders hidden; the model reads folders on its own thread.
    folderModel = new QFileSystemModel(this);
    folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folderModel->setReadOnly(true);
    folderModel->setRootPath(QStringLiteral("/"));
    StShellTreeView1 = new QTreeView(this);
    StShellTreeView1->setModel(folderModel);
    StShellTreeView1->setHeaderHidden(true);
    // Hides the columns after the name, so only names are left in the tree.
    for (int column = 1; column < folderModel->columnCount(); ++column)
        StShellTreeView1->hideColumn(column);
    // The names column is as wide as its names: deep folders are scrolled to sideways, never cut to
    // nothing at the pane's edge.
    StShellTreeView1->header()->setStretchLastSection(false);
    StShellTreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    StShellTreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    StShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StShellTreeView1->setAutoScroll(true);
    // A selected folder, not the current one: the view makes its first row current when it takes the
    // focus, and that must not list "/".
    connect(StShellTreeView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The model re-sorts rows as it reads them, which reports the same selection again.
        const QModelIndexList selected = StShellTreeView1->selectionModel()->selectedRows();
        // While showFolderInTree moves the selection the flag is set, and the change is not sent
        // back to the pane as if the user had chosen it.
        if (selected.isEmpty() || m_followingPane)
            return;
        if (const QString path = folderModel->filePath(selected.front()); path != FilePane->Folder)
            StShellTreeView1FolderSelected(path);
    });
    // The tree shows the folder the list shows, however it was reached (typed, Up, opened from the list).
    connect(FilePane, &TfrmFile::folderChanged, this, &TfrmMain::showFolderInTree);
    // The model reads folders on its own thread: rows read later can push the selected one out of sight.
    connect(folderModel, &QFileSystemModel::directoryLoaded, this, [this] {
        // After a selection was cleared there is no current row, and folders loaded later leave
        // the scroll position alone.
        if (const QModelIndex current = StShellTreeView1->currentIndex(); current.isValid())
            revealInTree(current);
    });
    // "/" open, and the branch down to the home folder, with nothing selected.
    StShellTreeView1->expand(folderModel->index(QStringLiteral("/")));
    const std::string home = homeFolder();
    // Climbs from the home folder, expanding each step: /home/user is expanded, then /home, and
    // the loop ends at the root, which is open already. An unknown home starts at the root, so the
    // loop does nothing.
    for (QDir folder(home.empty() ? QStringLiteral("/") : QString::fromStdString(home)); !folder.isRoot(); folder.cdUp())
        StShellTreeView1->expand(folderModel->index(folder.absolutePath()));
}

void TfrmMain::buildStatusBar()
{
    for (QLabel *&panel : StatusPanels) {
        panel = new QLabel(statusBar());
        panel->setMinimumWidth(50);
    }
    statusBar()->addWidget(StatusPanels[0]);
    statusBar()->addWidget(StatusPanels[1], 1);
    // Panel 0 is given a fixed width, so StatusBar1Resize has to hear of each new size of the bar.
    statusBar()->installEventFilter(this);
}

void TfrmMain::LoadSettings()
{
    // Only remembered here, as the filter box has no entries until ApplyLanguage fills it.
    m_savedFilter = Config().GetInt(kFormSection, kFilterKey);
    if (const int width = Config().GetInt(kFormSection, kTreeWidthKey); width > 0) {
        m_treeWidth = width;
        // A kept width of 800 would leave 696 - 800 = -104 for the list, so at least 1 is passed
        // and the splitter shares out the room.
        splitterTree->setSizes({width, std::max(kInitialSize.width() - width, 1)});
    }
    FilePane->LoadHistory();
}

void TfrmMain::SaveSettings()
{
    Config().SetInt(kFormSection, kFilterKey, combFilter->currentIndex());
    // The remembered width rather than the splitter's present one, which is 0 while the tree is
    // hidden.
    Config().SetInt(kFormSection, kTreeWidthKey, m_treeWidth);
    FilePane->SaveHistory();
}

// Besides the texts this rebuilds the filter box, whose entries are translated too. Adding entries
// and setting the index do not count as a user's choice, so combFilterCloseUp is called at the end
// to pass the patterns on. The caption set here has no folder; the next atFile_ExitUpdate adds it.
void TfrmMain::ApplyLanguage()
{
    setWindowTitle(TranslateCopyright(QString::fromLatin1(kCaption)) + QStringLiteral(" 5"));
    paneFolder->setText(Translate(QStringLiteral("Folders")));
    paneFile->setText(Translate(QStringLiteral("Files")));
    mfFile->setTitle(Translate(QStringLiteral("&File")));
    mfView->setTitle(Translate(QStringLiteral("&View")));
    mTools->setTitle(Translate(QStringLiteral("&Tools")));
    mHelp->setTitle(Translate(QStringLiteral("&Help")));
    mfSortby->setTitle(Translate(QStringLiteral("Arrange Icons by")));
    mvLanguage->setTitle(Translate(QStringLiteral("&Language")));
    for (const ActionRow<TfrmMainWidgets> &row : actionRows()) {
        QAction *action = this->*row.action;
        const QString hint = row.hint ? Translate(QString::fromLatin1(row.hint))
                                      : Translate(QStringLiteral("Go to")) + QLatin1Char(' ') +
                                            TranslateUrl(QString::fromLatin1(kHomePageAddress));
        action->setText(Translate(QString::fromLatin1(row.caption)));
        action->setStatusTip(hint);
        action->setToolTip(hint);
    }
    FilePane->ApplyLanguage();
    combFilter->clear();
    for (const FilterEntry &entry : filterEntries())
        combFilter->addItem(Translate(QString::fromLatin1(entry.text)));
    combFilter->setCurrentIndex(filterIndexFor(m_savedFilter));
    combFilterCloseUp();
}

void TfrmMain::UpdateProductActions() { showPresentLaunchers(productLaunchers(ui()), kExplorerProgram); }

void TfrmMain::combFilterCloseUp() { FilePane->SetFilter(filterPatternsFor(combFilter->currentIndex())); }

// Runs again and again, so the caption and the button's picture are set only when they differ from
// what is shown. Setting a check mark does not trigger its action, so bringing the marks in line
// cannot switch a view or hide a bar.
void TfrmMain::atFile_ExitUpdate()
{
    if (StatusPanels[0]->text().isEmpty())
        StatusPanels[0]->setText(Translate(QStringLiteral("For Help, press F1")));
    const QString caption = TranslateCopyright(QString::fromLatin1(kCaption)) + QStringLiteral(" 5 - ") + FilePane->Folder;
    if (windowTitle() != caption)
        setWindowTitle(caption);
    const int image = styleImage(FilePane->viewStyle());
    // A button without the property reads as 0, which is none of the four style pictures, so the
    // first run sets the icon.
    if (tbtnViewStyle->property("image").toInt() != image || tbtnViewStyle->icon().isNull()) {
        tbtnViewStyle->setIcon(picture(image));
        tbtnViewStyle->setProperty("image", image);
    }
    atView_Icons->setChecked(FilePane->viewStyle() == TFileViewStyle::Icon);
    atView_SmallIcons->setChecked(FilePane->viewStyle() == TFileViewStyle::SmallIcon);
    atView_List->setChecked(FilePane->viewStyle() == TFileViewStyle::List);
    atView_Details->setChecked(FilePane->viewStyle() == TFileViewStyle::Report);
    atView_Folders->setChecked(!paneTree->isHidden());
    atView_ToolBar->setChecked(!ToolBar1->isHidden());
    atView_StatusBar->setChecked(!statusBar()->isHidden());
}

// Panel 0 gets all but the fixed part: a bar 696 wide gives it 546. At 150 or less the panel keeps
// its last width, as the difference would be zero or negative.
void TfrmMain::StatusBar1Resize()
{
    const int width = statusBar()->width();
    if (width > kFixedPanelsWidth)
        StatusPanels[0]->setFixedWidth(width - kFixedPanelsWidth);
}

// Serves both the menu action and the closing button over the tree; the update at the end makes
// the check mark follow at once in either case.
void TfrmMain::atView_TreeExecute()
{
    // The splitter hides its handle with the pane and puts it back at the pane's right edge.
    paneTree->setVisible(paneTree->isHidden());
    atFile_ExitUpdate();
}

// The filter is handed over again after the folder. If it has not changed, SetFilter returns at
// once and the folder is scanned only once.
void TfrmMain::StShellTreeView1FolderSelected(const QString &path)
{
    FilePane->SetFolder(path);
    FilePane->combFolder->setEditText(path);
    combFilterCloseUp();
}

// Follows the pane without steering it: the flag covers every change to the selection here. A
// folder the model has no index for clears the selection, so the tree does not go on marking the
// previous one. Otherwise the ancestors are expanded first, so that the row is laid out and can be
// scrolled to.
void TfrmMain::showFolderInTree(const QString &folder)
{
    const QModelIndex index = folderModel->index(folder);
    m_followingPane = true;
    if (!index.isValid()) {
        StShellTreeView1->selectionModel()->clear();
    } else if (index != StShellTreeView1->currentIndex()) {
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            StShellTreeView1->expand(parent);
        StShellTreeView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_followingPane = false;
    if (index.isValid())
        revealInTree(index);
}

// Scrolls down to the row and then sideways only if its name is not wholly in view. An empty
// rectangle means the row is not laid out, perhaps under a closed branch, and there is nothing to
// move to.
void TfrmMain::revealInTree(const QModelIndex &index)
{
    StShellTreeView1->scrollTo(index);
    // scrollTo puts a column wider than the view back at its left edge: the name is brought into sight
    // here, with the branch sign before it.
    StShellTreeView1->header()->resizeSections(QHeaderView::ResizeToContents);
    const QRect item = StShellTreeView1->visualRect(index);
    const int nameWidth = StShellTreeView1->sizeHintForIndex(index).width();
    const int viewWidth = StShellTreeView1->viewport()->width();
    if (item.isEmpty() || (item.left() >= 0 && item.left() + nameWidth <= viewWidth))
        return;
    QScrollBar *bar = StShellTreeView1->horizontalScrollBar();
    // The room left before the name is one indentation, or less if the name needs the space. For a
    // name 80 wide at 200, a view of 150 and an indentation of 20, lead is 20 and the bar moves by
    // 180, putting the name at 20 to 100. A name wider than the view gets lead 0 and starts at the
    // edge.
    const int lead = std::min(StShellTreeView1->indentation(), std::max(viewWidth - nameWidth, 0));
    bar->setValue(bar->value() + item.left() - lead);
}

// ParentFolder works on the native form of a path, hence the conversion both ways. The box is set
// last, from the folder the pane really took.
void TfrmMain::atFolder_UpExecute()
{
    FilePane->SetFolder(pathFromNative(ParentFolder(pathToNative(FilePane->Folder))));
    combFilterCloseUp();
    FilePane->combFolder->setEditText(FilePane->Folder);
}

// Setting the same folder lists it again and also lets the tree find it once more; setting the
// same filter would do nothing.
void TfrmMain::atView_RefreshExecute() { FilePane->SetFolder(FilePane->Folder); }

// Updates at once, so the checks and the button's picture do not wait for an idle moment.
void TfrmMain::setViewStyle(TFileViewStyle style)
{
    FilePane->setViewStyle(style);
    atFile_ExitUpdate();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Marks the settings as saved, so neither a second close event nor the destructor writes them
    // again.
    if (!m_closed) {
        SaveSettings();
        m_closed = true;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::event(QEvent *event)
{
    // Hints go to panel 0; an empty one clears it, and the idle update puts the F1 text back.
    if (event->type() == QEvent::StatusTip) {
        // Handled here and not passed on, because the main window's own handling would show a
        // temporary message that covers the panels.
        StatusPanels[0]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == statusBar() && event->type() == QEvent::Resize)
        StatusBar1Resize();
    return QMainWindow::eventFilter(watched, event);
}

// A file meant for Librarian goes there; for any other target the convertor is started. The path
// travels as the program's one argument.
void TfrmMain::openInProgram(TargetProgram program, const QString &path)
{
    startCompanion(this, program == TargetProgram::Librarian ? kLibrarianProgram : kConvertorProgram,
                   {pathToNative(path)});
}

// A new object for each hand-over: it frees itself at the end, so no pointer is kept, and as a
// child of the window it goes no later than the window does.
void TfrmMain::sendToLibrarian(const QStringList &lines) { (new TfrmDDEClientExplorer(this))->SendToLibrarian(lines); }

} // namespace zelicon::explorer
