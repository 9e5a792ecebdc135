/*
 * Runs a small web browser window around one engine view, with an address box, a favourites pane,
 * link buttons, a find bar and a collection of images taken from the page. The constructor builds
 * the parts and wires the page's signals to handlers, which mostly note what happened in
 * m_loading, m_hasDocument and m_pageStopped. updateActions(), run by the idle updater, turns
 * these flags and the view's history into the states of the commands. Addresses typed or picked go
 * through typedAddress() and Navigate(), and come back as a change of the page's address, which is
 * what enters them in the stored history. Construction and destruction each keep a fixed order,
 * because the parts refer to one another.
 */
#include "netpick/fIconBrow.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/app/HandoverGate.h"
#include "core/app/HelpLinks.h"
#include "core/app/IdleUpdater.h"
#include "core/app/MakeAction.h"
#include "core/ui/fAbout.h"
#include "core/ui/fCheckNew.h"
#include "core/app/fDDEClient.h"
#include "core/ui/DialogHook.h"
#include "core/ui/Product.h"
#include "netpick/BrowserRules.h"
#include "netpick/PageCollection.h"
#include "netpick/PagePrinter.h"
#include "netpick/uFavorites.h"
#include "netpick/views/uImgFileList.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace zelicon::netpick {

namespace {

constexpr QSize kInitialSize(675, 389);
constexpr QSize kMinimumSize(200, 200);
constexpr int kFavoritePaneWidth = 185;
constexpr int kStatusPanel1Width = 100;
constexpr int kHistoryDropDownRows = 12;

QString latin(const char *text) { return QString::fromLatin1(text); }

// The style's standard icon is used where the desktop's icon theme has none of that name.
QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback, const QStyle *style)
{
    return QIcon::fromTheme(latin(name), style->standardIcon(fallback));
}

// The pictures of the actions on the tool bars: a theme icon, else the style's own.
enum ActionPicture : int {
    // The values index kPictures, so an entry added or moved here needs the same change there. For
    // example, kPictureStop is 3 and picks the fourth row, "process-stop".
    kPictureCreateIcons,
    kPictureBack,
    kPictureForward,
    kPictureStop,
    kPictureRefresh,
    kPictureHome,
    kPictureFavorites,
    kPictureExit,
};
struct Picture {
    const char *themeName;
    QStyle::StandardPixmap fallback;
};
// In the order of ActionPicture.
const Picture kPictures[] = {
    {"image-x-generic", QStyle::SP_DialogSaveButton}, {"go-previous", QStyle::SP_ArrowBack},
    {"go-next", QStyle::SP_ArrowForward},             {"process-stop", QStyle::SP_BrowserStop},
    {"view-refresh", QStyle::SP_BrowserReload},       {"go-home", QStyle::SP_DirHomeIcon},
    {"user-bookmarks", QStyle::SP_DirLinkIcon},       {"application-exit", QStyle::SP_DialogCloseButton},
};

// A page that opens a new window's link in its own view; script pop-ups without a click never get here,
// as the profile's settings refuse them.
class BrowserPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Answering with this page makes the engine load the new window's address here, so no second
    // page comes into being that would need a view and an owner. A null answer would drop the link
    // instead.
    QWebEnginePage *createWindow(WebWindowType) override { return this; }
};

} // namespace

// The build steps depend on their order: the menus and tool bars place actions that buildActions()
// makes, the favourites pane goes into the splitter of buildBrowser(), and connectBrowser() needs
// the page set there. Captions are mostly left empty until ApplyLanguage() fills them at the end.
TfrmIconBrow::TfrmIconBrow(QWidget *parent) : QMainWindow(parent)
{
    resize(kInitialSize);
    setMinimumSize(kMinimumSize);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // Filled before buildToolBars(), which takes entry 2, the page icon, for the link buttons.
    imglistFavorites = {themeIcon("folder", QStyle::SP_DirIcon, style()),
                        themeIcon("folder-open", QStyle::SP_DirOpenIcon, style()),
                        themeIcon("text-html", QStyle::SP_FileLinkIcon, style())};
    buildBrowser();
    buildActions();
    buildMenus();
    buildToolBars();
    buildFavoritesPane();
    buildStatusBar();
    buildFindBar();
    connectBrowser();
    // Set before the first updateActions() below, because documentActionsUpdate() asks whether a
    // print job runs.
    setPagePrinter(std::make_unique<PagePrinter>());

    // Creation, in this order: actions' first states, languages, formats, image list, favourites, panes,
    // address history, then the language's texts.
    atStop->setEnabled(false);
    atBack->setEnabled(false);
    atForward->setEnabled(false);
    m_languages = std::make_unique<TLanguages>("lan");
    setLanguages(m_languages.get());
    IconIO().Init(AppPaths::dataFile("Netpick.ini"));
    ImageList = std::make_unique<TQVImageFileList>();
    // Works on the list made just above, so the list has to exist first and to outlive the
    // collection; the destructor ends them the other way round.
    m_pages = std::make_unique<PageCollection>(*ImageList);
    connect(m_pages.get(), &PageCollection::stateChanged, this, &TfrmIconBrow::collectionStateChanged);
    connect(m_pages.get(), &PageCollection::copyWanted, this, &TfrmIconBrow::savePageCopy);
    connect(m_pages.get(), &PageCollection::failed, this, &TfrmIconBrow::collectionFailed);
    connect(m_pages.get(), &PageCollection::imagesReady, this, &TfrmIconBrow::showCollectedImages);
    Favorites = std::make_unique<TFavorite>(nullptr, std::string());
    ReloadFavorites();
    paneFavorite->hide();
    meterProgress->hide();
    LoadUrlHistory();
    // The language is chosen before ApplyLanguage(), which looks up each text in the language
    // selected at that moment.
    m_languages->Select(Config().GetString("General", "Language"));
    ApplyLanguage();
    // Hiding the menu's own action takes the Language entry out of the View menu; the menu object
    // stays, and ApplyLanguage() still gives it a title.
    mvLanguage->menuAction()->setVisible(false);

    // Registered under this window, the key by which the destructor takes it out again. The direct
    // call after it gives the commands their first states without waiting for an idle moment.
    idleUpdater().add(this, [this] { updateActions(); });
    updateActions();
    combHist->setFocus();
}

TfrmIconBrow::~TfrmIconBrow()
{
    // Set before anything is taken apart, so that a renderer ending together with its view is not
    // reported as a page that has stopped.
    m_destroying = true;
    // Destruction, in this order: address history saved, idle updates, printer, collection, image list,
    // favourites, languages, then the views.
    SaveUrlHistory();
    // From here on updateActions() can no longer be called on a window whose parts are going.
    idleUpdater().remove(this);
    m_printer.reset(); // a job's late answer finds no printer and reports nothing
    m_pages.reset(); // its loader's jobs end before the list goes
    ImageList.reset();
    Favorites.reset();
    // Another set of languages may have been put in place since the constructor ran; only this
    // window's own is withdrawn, before the object behind it is freed.
    if (Languages() == m_languages.get())
        setLanguages(nullptr);
    m_languages.reset();
    // The views go before the profile their pages use.
    delete m_sourceView;
    // Deleting a child by hand also takes it off its parent's list, so the base class destructor
    // does not delete it a second time. The page goes with the view that is its parent.
    delete WebBrowser1;
    delete m_profile;
}

void TfrmIconBrow::buildBrowser()
{
    // A profile with a name keeps its data on disk; one made without a name would hold cookies and
    // cache in memory and forget them at exit.
    m_profile = new QWebEngineProfile(QStringLiteral("Netpick"), this);
    const QString folder = QString::fromStdString(AppPaths::dataFile("WebProfile"));
    // The storage folder and its Cache subfolder are set before the page is made, so the page's
    // first load already uses them.
    m_profile->setPersistentStoragePath(folder);
    m_profile->setCachePath(folder + QStringLiteral("/Cache"));
    // Refuses windows that a script opens by itself. A link the user clicks still reaches
    // BrowserPage::createWindow().
    m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

    spFavorite = new QSplitter(Qt::Horizontal, this);
    spFavorite->setHandleWidth(3);
    // Neither pane can be dragged down to nothing; the favourites pane goes away only through its
    // command.
    spFavorite->setChildrenCollapsible(false);
    paneBrow = new QFrame(spFavorite);
    paneBrow->setFrameShape(QFrame::StyledPanel);
    paneBrow->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(paneBrow);
    layout->setContentsMargins(1, 1, 1, 1);
    WebBrowser1 = new QWebEngineView(paneBrow);
    // The view is the page's parent and deletes it, while the profile is only used by the page.
    // That is why the profile has to be the last of the three to go.
    WebBrowser1->setPage(new BrowserPage(m_profile, WebBrowser1));
    layout->addWidget(WebBrowser1);
    setCentralWidget(spFavorite);
}

// Each row ties an action's member to its caption, hint, shortcut and picture; a row may leave out
// the trailing fields. ApplyLanguage() repeats the captions and hints in order to translate them,
// so a text changed here has to be changed there as well. The hint of atHelp_Home is empty because
// ApplyLanguage() composes it from the address.
std::span<const ActionRow<TfrmIconBrow>> TfrmIconBrow::actionRows()
{
    using W = TfrmIconBrow;
    // Static, so the span returned stays valid after the call and the rows are built once.
    static const ActionRow<W> rows[] = {
        {&W::atExtract_Icon, "Create icons", "Extract icons from current web page and then add into current icon library",
         "F2", kPictureCreateIcons},
        {&W::atBack, "Back", "Back", "Alt+Left", kPictureBack},
        {&W::atForward, "Forward", "Forward", "Alt+Right", kPictureForward},
        {&W::atStop, "Stop", "Stop", "Esc", kPictureStop},
        {&W::atRefresh, "Refresh", "Refresh", "F5", kPictureRefresh},
        {&W::atHome, "Home", "Home", "Alt+Home", kPictureHome},
        {&W::atFavorites, "Favorites", "Favorites", "Ctrl+I", kPictureFavorites},
        {&W::atExit, "Exit", "Quits Web Icon Extractor", "Alt+F4", kPictureExit},
        {&W::atFile_Open, "&Open...", "Opens a document in this window", "Ctrl+O"},
        {&W::atFile_Save, "&Save", "Saves changes", "Ctrl+S"},
        {&W::atFile_Saveas, "Save &As...", "Saves this document as a file"},
        {&W::atFile_PageSetup, "Page Set&up...", "Changes paper, headers and footers, orientation, and margins for this page"},
        {&W::atFile_Print, "&Print...", "Prints this page", "Ctrl+P"},
        {&W::atFile_Preview, "Print Pre&view...", "Previews how this document will print"},
        {&W::atFile_Properties, "P&roperties", "Displays the properties of this document"},
        {&W::atEdit_Cut, "Cu&t", "Removes the current selection and copies it onto the Clipboard", "Ctrl+X"},
        {&W::atEdit_Copy, "&Copy", "Copies the current selection onto the Clipboard", "Ctrl+C"},
        {&W::atEdit_Paste, "&Paste", "Inserts the items you have copied or cut into the selected location", "Ctrl+V"},
        {&W::atEdit_SelectAll, "Select &All", "Selects all items on this page", "Ctrl+A"},
        {&W::atEdit_Find, "&Find (on This Page)...", "Searches for text on this page", "Ctrl+F"},
        {&W::atView_Source, "Sour&ce", "Displays the source (HTML) for this page"},
        {&W::atFile_Options, "Internet &Options...", "Enables you to change settings"},
        {&W::atView_Toolbar, "&Toolbar", "Showes or hides toolbar"},
        {&W::atView_StatusBar, "Status &Bar", "Shows or hides status bar"},
        {&W::atFav_Add, "&Add to Favorites... ", "Adds the current page to your Favorite list."},
        {&W::atFav_Organize, "&Organize Favorites...", "Opens the Favorites folder."},
        {&W::atHelp_Help, "&Help", "Displays the Help Topics dialog box", "F1"},
        {&W::atHelp_CheckNew, "Check for a &New Version...", "Check for the newest version"},
        {&W::atHelp_SendEmail, "Send &E-mail to Author...", "Send an email to author"},
        {&W::atHelp_Home, "ZelIcon Pro &Home Page", ""},
        {&W::atHelp_About, "&About...", "Displays program information, version number and copyright"},
    };
    return rows;
}

void TfrmIconBrow::buildActions()
{
    // Creates the actions first, as everything below in this method uses the members it fills. The
    // picture number of a row is its index into kPictures.
    makeActions(*this, actionRows(), [this](int picture) {
        const Picture &entry = kPictures[std::size_t(picture)];
        return themeIcon(entry.themeName, entry.fallback, style());
    });

    // Makes a handler that passes one command to the engine. The page is looked up when the action
    // is triggered, not when it is connected, so the command goes to the page the view holds at
    // that time.
    const auto web = [this](QWebEnginePage::WebAction action) {
        return [this, action] { WebBrowser1->page()->triggerAction(action); };
    };
    connect(atExtract_Icon, &QAction::triggered, this, &TfrmIconBrow::atExtract_IconExecute);
    connect(atBack, &QAction::triggered, this, web(QWebEnginePage::Back));
    connect(atForward, &QAction::triggered, this, web(QWebEnginePage::Forward));
    connect(atStop, &QAction::triggered, this, web(QWebEnginePage::Stop));
    connect(atRefresh, &QAction::triggered, this, web(QWebEnginePage::Reload));
    connect(atHome, &QAction::triggered, this, &TfrmIconBrow::atHomeExecute);
    // A checkable action flips its own mark before it sends triggered; atFavoritesExecute() then
    // sets the mark from the pane, so the two cannot drift apart.
    atFavorites->setCheckable(true);
    connect(atFavorites, &QAction::triggered, this, &TfrmIconBrow::atFavoritesExecute);
    connect(atExit, &QAction::triggered, this, &QWidget::close);

    connect(atFile_Open, &QAction::triggered, this, &TfrmIconBrow::atFile_OpenExecute);
    connect(atFile_Save, &QAction::triggered, this, &TfrmIconBrow::atFile_SaveExecute);
    // Save and Save As run the same handler.
    connect(atFile_Saveas, &QAction::triggered, this, &TfrmIconBrow::atFile_SaveExecute);
    connect(atFile_PageSetup, &QAction::triggered, this, &TfrmIconBrow::atFile_PageSetupExecute);
    connect(atFile_Print, &QAction::triggered, this, &TfrmIconBrow::atFile_PrintExecute);
    connect(atFile_Preview, &QAction::triggered, this, &TfrmIconBrow::atFile_PreviewExecute);
    connect(atFile_Properties, &QAction::triggered, this, &TfrmIconBrow::atFile_PropertiesExecute);

    connect(atEdit_Cut, &QAction::triggered, this, web(QWebEnginePage::Cut));
    connect(atEdit_Copy, &QAction::triggered, this, web(QWebEnginePage::Copy));
    connect(atEdit_Paste, &QAction::triggered, this, web(QWebEnginePage::Paste));
    connect(atEdit_SelectAll, &QAction::triggered, this, web(QWebEnginePage::SelectAll));
    // The number selects the document command: 1 is Find here, and 2 on the next line is Source.
    connect(atEdit_Find, &QAction::triggered, this, [this] { ExecDocumentCommand(1); });
    connect(atView_Source, &QAction::triggered, this, [this] { ExecDocumentCommand(2); });
    // There are no Internet options here, and the bars have no handler: the three stay off.
    atFile_Options->setEnabled(false);
    atView_Toolbar->setEnabled(false);
    atView_StatusBar->setEnabled(false);

    connect(atFav_Add, &QAction::triggered, this, &TfrmIconBrow::atFav_AddExecute);
    connect(atFav_Organize, &QAction::triggered, this, &TfrmIconBrow::atFav_OrganizeExecute);

    connect(atHelp_Help, &QAction::triggered, this, [this] { openHelp(this); });
    connect(atHelp_CheckNew, &QAction::triggered, this, [] { ShowCheckNew(); });
    connect(atHelp_SendEmail, &QAction::triggered, this, [] { openSupportMail(); });
    connect(atHelp_Home, &QAction::triggered, this, [] { openHomePage(); });
    connect(atHelp_About, &QAction::triggered, this, [] { ShowAbout(); });
}

// The titles stay empty here and come from ApplyLanguage(). The Go to submenu is the exception: it
// gets its fixed text at once and is not touched there. The same action objects also sit on the
// tool bars, so a change of state or text shows in both places.
void TfrmIconBrow::buildMenus()
{
    QMenuBar *bar = menuBar();
    mFile = bar->addMenu(QString());
    mFile->addAction(atFile_Open);
    mFile->addSeparator();
    mFile->addActions({atFile_Save, atFile_Saveas});
    mFile->addSeparator();
    mFile->addActions({atFile_PageSetup, atFile_Print, atFile_Preview});
    mFile->addSeparator();
    mFile->addActions({atFile_Properties, atExit});

    mExtract = bar->addMenu(QString());
    mExtract->addAction(atExtract_Icon);

    mEdit = bar->addMenu(QString());
    mEdit->addActions({atEdit_Cut, atEdit_Copy, atEdit_Paste});
    mEdit->addSeparator();
    mEdit->addAction(atEdit_SelectAll);
    mEdit->addSeparator();
    mEdit->addAction(atEdit_Find);
    mEdit->addSeparator();
    mEdit->addAction(atFile_Options);

    mView = bar->addMenu(QString());
    mView->addActions({atView_Toolbar, atView_StatusBar});
    mView->addSeparator();
    mGoTo = mView->addMenu(QStringLiteral("Go to")); // not translated
    mGoTo->addActions({atBack, atForward});
    mView->addActions({atStop, atRefresh});
    mView->addSeparator();
    mView->addAction(atView_Source);
    mView->addSeparator();
    mvLanguage = mView->addMenu(QString());

    mFavorites = bar->addMenu(QString());
    mFavorites->addActions({atFav_Add, atFav_Organize});
    mFavorites->addSeparator();
    // Organize does not wait for the user, so the menu reads the folder again each time it opens.
    connect(mFavorites, &QMenu::aboutToShow, this, &TfrmIconBrow::ReloadFavorites);

    mfHelp = bar->addMenu(QString());
    mfHelp->addAction(atHelp_Help);
    mfHelp->addSeparator();
    mfHelp->addActions({atHelp_CheckNew, atHelp_SendEmail, atHelp_Home});
    mfHelp->addSeparator();
    mfHelp->addAction(atHelp_About);
}

// The icon button and the navigation buttons share the first row; each tool bar break starts a new
// one, for the address box and then for the links.
void TfrmIconBrow::buildToolBars()
{
    ToolBar3 = addToolBar(QString());
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar3->setIconSize(QSize(32, 32));
    ToolBar3->addAction(atExtract_Icon);

    ToolBar1 = addToolBar(QString());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addActions({atBack, atForward, atStop, atRefresh, atHome});
    ToolBar1->addSeparator();
    ToolBar1->addAction(atFavorites);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atExit);

    addToolBarBreak();
    bandAddress = addToolBar(QString());
    bandAddress->setObjectName(QStringLiteral("bandAddress"));
    lbAddressBand = new QLabel(bandAddress);
    bandAddress->addWidget(lbAddressBand);
    combHist = new QComboBox(bandAddress);
    combHist->setEditable(true);
    // Text that is typed never enters the list by itself. The list changes when the page's address
    // does, in WebBrowser1NavigateComplete2(), so it holds visited addresses and not mistyped
    // ones.
    combHist->setInsertPolicy(QComboBox::NoInsert);
    combHist->setMaxVisibleItems(kHistoryDropDownRows);
    combHist->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The box hands its keys to its line edit directly; a key sent to the line edit itself comes past it.
    combHist->installEventFilter(this);
    combHist->lineEdit()->installEventFilter(this);
    // activated comes from a choice by the user and not from changes made in code, so refilling
    // the list after a navigation does not start another one.
    connect(combHist, &QComboBox::activated, this, &TfrmIconBrow::combHistSelect);
    bandAddress->addWidget(combHist);

    addToolBarBreak();
    ToolBar2 = addToolBar(QString());
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lbLinksBand = new QLabel(ToolBar2);
    ToolBar2->addWidget(lbLinksBand);
    // A fixed number of buttons is made once, all hidden. Each keeps its own number by value,
    // which tells LinksToolButtonClick() which one was pressed.
    for (int tag = 0; tag < kLinkButtons; ++tag) {
        auto *button = new QToolButton(ToolBar2);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(imglistFavorites[2]);
        connect(button, &QToolButton::clicked, this, [this, tag] { LinksToolButtonClick(tag); });
        LinkButtons[std::size_t(tag)] = button;
        // The visibility is set on the action that addWidget() returns, because a tool bar shows
        // and hides a widget through its action; hiding the button itself would not last.
        ToolBar2->addWidget(button)->setVisible(false);
    }
}

void TfrmIconBrow::buildFavoritesPane()
{
    paneFavorite = new QWidget(spFavorite);
    auto *layout = new QVBoxLayout(paneFavorite);
    layout->setContentsMargins(0, 0, 0, 0);
    paneFavTitle = new QLabel(paneFavorite);
    paneFavTitle->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(paneFavTitle);
    treevFavorites = new QTreeWidget(paneFavorite);
    treevFavorites->setHeaderHidden(true);
    treevFavorites->setRootIsDecorated(false);
    treevFavorites->setItemsExpandable(true);
    layout->addWidget(treevFavorites);
    // The current item is null when the tree is emptied, hence the check. Folders open as they
    // become current because the tree shows no root handles to open them with.
    connect(treevFavorites, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *current) {
        if (current)
            current->setExpanded(true);
    });
    connect(treevFavorites, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { treevFavoritesClick(item); });
    // The splitter took the pane in when it was created as its child, behind the browser pane;
    // this moves it to the left, at index 0.
    spFavorite->insertWidget(0, paneFavorite);
    // At the initial width of 675 this asks for 185 pixels for the favourites and 490 for the
    // page. The splitter treats the numbers as proportions when they do not add up to its own
    // width.
    spFavorite->setSizes({kFavoritePaneWidth, width() - kFavoritePaneWidth});
    // Index 1 is the page, which takes up the extra room when the window grows.
    spFavorite->setStretchFactor(1, 1);
}

void TfrmIconBrow::buildStatusBar()
{
    StatusPanel0 = new QLabel(statusBar());
    statusBar()->addWidget(StatusPanel0, 1);
    auto *panel1 = new QWidget(statusBar());
    auto *grid = new QGridLayout(panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    StatusPanel1 = new QLabel(panel1);
    meterProgress = new QProgressBar(panel1);
    meterProgress->setTextVisible(false);
    meterProgress->setRange(0, 100);
    meterProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: navy; }"));
    grid->addWidget(StatusPanel1, 0, 0);
    // The meter shares the cell of the text label and is added after it, so it covers the text
    // while it is shown; hiding it uncovers the text again.
    grid->addWidget(meterProgress, 0, 0);
    statusBar()->addPermanentWidget(panel1);
    MainStatusBarResize();
}

// The bar is built hidden. Return in the field and the down button search forward, the up button
// searches backward.
void TfrmIconBrow::buildFindBar()
{
    FindBar = new QToolBar(this);
    FindBar->setObjectName(QStringLiteral("FindBar"));
    addToolBar(Qt::BottomToolBarArea, FindBar);
    edFind = new QLineEdit(FindBar);
    FindBar->addWidget(edFind);
    connect(edFind, &QLineEdit::returnPressed, this, [this] { findNext(false); });
    FindBar->addAction(themeIcon("go-down", QStyle::SP_ArrowDown, style()), QString(), this, [this] { findNext(false); });
    FindBar->addAction(themeIcon("go-up", QStyle::SP_ArrowUp, style()), QString(), this, [this] { findNext(true); });
    FindBar->addAction(themeIcon("window-close", QStyle::SP_DialogCloseButton, style()), QString(), this, [this] {
        // Searching for an empty text ends the search and clears the marks it left on the page.
        WebBrowser1->page()->findText(QString());
        FindBar->hide();
    });
    FindBar->hide();
}

// The signals are taken from the page and not from the view, so this has to follow setPage() in
// buildBrowser(). A page set later would need the same connections again.
void TfrmIconBrow::connectBrowser()
{
    QWebEnginePage *page = WebBrowser1->page();
    connect(page, &QWebEnginePage::urlChanged, this, &TfrmIconBrow::WebBrowser1NavigateComplete2);
    // The engine sends an empty text when the pointer leaves a link, which clears the status
    // panel.
    connect(page, &QWebEnginePage::linkHovered, this, &TfrmIconBrow::WebBrowser1StatusTextChange);
    connect(page, &QWebEnginePage::loadProgress, this, &TfrmIconBrow::WebBrowser1ProgressChange);
    connect(page, &QWebEnginePage::loadStarted, this, &TfrmIconBrow::WebBrowser1DownloadBegin);
    // The handler does not take the signal's success flag, so a load that failed ends in the same
    // way as one that succeeded.
    connect(page, &QWebEnginePage::loadFinished, this, &TfrmIconBrow::WebBrowser1DownloadComplete);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                WebBrowser1RendererGone(int(status), exitCode);
            });
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &TfrmIconBrow::downloadRequested);
}

void TfrmIconBrow::Navigate(const QUrl &url)
{
    // A script address would run in the page on display: every way in here refuses it, and so does this.
    if (isScriptAddress(url.toString().toStdString()))
        return;
    // Returns at once. The address box and the history follow later, when the page reports its new
    // address.
    WebBrowser1->load(url);
}

// Gives the entries from top to bottom, the order in which they are compared, shown and stored.
QStringList TfrmIconBrow::historyEntries() const
{
    QStringList entries;
    for (int i = 0; i < combHist->count(); ++i)
        entries.append(combHist->itemText(i));
    return entries;
}

// Reads as many numbered entries as the stored count says: a count of 2 reads HistURL0 and
// HistURL1, and a count of zero or less reads nothing. What was read passes through
// loadedHistory() before it is shown.
void TfrmIconBrow::LoadUrlHistory()
{
    combHist->clear();
    QStringList stored;
    const int count = Config().GetInt("ImportWeb", "HistURLCount");
    for (int n = 0; n < count; ++n)
        stored.append(QString::fromStdString(Config().GetString("ImportWeb", "HistURL" + std::to_string(n))));
    combHist->addItems(loadedHistory(stored));
    // Filling an empty box selects its first entry and shows it as the text; the box is to start
    // blank.
    combHist->setEditText(QString());
}

// Changes the values in Config() only; WebBrowser1NavigateComplete2() follows it with
// Config().Save(). When the list shrinks from 5 entries to 3, HistURL3 and HistURL4 are not
// touched, but the new count keeps LoadUrlHistory() from reading them.
void TfrmIconBrow::SaveUrlHistory()
{
    const QStringList entries = storedHistory(historyEntries());
    Config().SetInt("ImportWeb", "HistURLCount", std::int32_t(entries.size()));
    for (int n = 0; n < entries.size(); ++n)
        Config().SetString("ImportWeb", "HistURL" + std::to_string(n), entries[n].toStdString());
}

// Called from eventFilter() for Return or Enter. Where typedAddress() yields no address nothing is
// loaded, and the text stays in the box to be corrected.
void TfrmIconBrow::combHistKeyDown()
{
    if (const std::optional<QUrl> url = typedAddress(combHist->currentText()))
        Navigate(*url);
}

void TfrmIconBrow::combHistSelect(int index)
{
    const QString text = combHist->itemText(index);
    if (!text.trimmed().isEmpty())
        if (const std::optional<QUrl> url = typedAddress(text))
            Navigate(*url);
}

// Runs for each change of the page's address, whether it came from the address box, a link, a
// favourite or Back and Forward.
void TfrmIconBrow::WebBrowser1NavigateComplete2(const QUrl &url)
{
    if (url.isEmpty())
        return;
    const QString address = url.toString();
    // Kept as it was before the visit, so that the comparison below can skip the write to disk
    // when the visit leaves the list unchanged.
    const QStringList before = historyEntries();
    QStringList entries = before;
    recordVisit(entries, address);
    combHist->clear();
    combHist->addItems(entries);
    // Has to come after the refill, which would otherwise leave the text of the first entry in the
    // box.
    combHist->setEditText(address);
    // The history reaches the disk as it changes, so that a crash later loses none of it.
    if (entries != before) {
        SaveUrlHistory();
        Config().Save();
    }
}

void TfrmIconBrow::WebBrowser1StatusTextChange(const QString &text) { StatusPanel1->setText(text); }

// The engine counts from 0 to 100, the range that buildStatusBar() gives the meter.
void TfrmIconBrow::WebBrowser1ProgressChange(int percent) { meterProgress->setValue(percent); }

void TfrmIconBrow::WebBrowser1DownloadBegin()
{
    // The notice is cleared only if a stopped page put it there, so other text in this panel
    // survives the start of a load.
    if (m_pageStopped) {
        m_pageStopped = false;
        StatusPanel0->setText(QString());
    }
    m_loading = true;
    meterProgress->show();
    // The handler changes only the flag; the idle pass that is asked for here then enables Stop
    // through updateActions().
    idleUpdater().schedule();
}

// The collection is told last, when the window's own flags already describe the finished load.
void TfrmIconBrow::WebBrowser1DownloadComplete()
{
    m_loading = false;
    m_hasDocument = true;
    meterProgress->hide();
    idleUpdater().schedule();
    m_pages->pageLoadEnded();
}

// The page's renderer has died (out of memory, crashed or killed): the view shows nothing any more, so the
// window says so, in the status bar until the next load and in a message once the engine's signal has
// returned; the load that ran has ended with it, and the commands on the document wait for the next page.
void TfrmIconBrow::WebBrowser1RendererGone(int status, int exitCode)
{
    if (m_destroying)
        return;
    QString reason;
    // A status outside these four would leave the reason empty; the message still names the page.
    switch (QWebEnginePage::RenderProcessTerminationStatus(status)) {
    case QWebEnginePage::KilledTerminationStatus:
        reason = Translate(QStringLiteral("its renderer was killed, perhaps for want of memory"));
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        reason = Translate(QStringLiteral("its renderer crashed"));
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        reason = TranslateFormatQ("its renderer ended with the code %d", {exitCode});
        break;
    case QWebEnginePage::NormalTerminationStatus:
        reason = Translate(QStringLiteral("its renderer ended"));
        break;
    }
    // Composed now and copied into the timer's function, since the view may have another address
    // by the time the message is shown.
    const QString text =
        TranslateFormatQ("The page %s has stopped: %s.", {WebBrowser1->url().toString().toStdString(), reason.toStdString()});
    // Makes the next WebBrowser1DownloadBegin() remove the notice set below.
    m_pageStopped = true;
    m_hasDocument = false;
    m_loading = false;
    meterProgress->hide();
    StatusPanel0->setText(Translate(QStringLiteral("The page has stopped")));
    idleUpdater().schedule();
    // The window is the timer's context, so the message is dropped if the window goes before the
    // timer fires.
    QTimer::singleShot(0, this, [this, text] { showMessage(text, MessageKind::Error, this); });
}

// Reaches the panel through the parent of StatusPanel1, as buildStatusBar() keeps no member for
// it.
void TfrmIconBrow::MainStatusBarResize()
{
    // Panel 1 keeps its 100 pixels at the right; panel 0 stretches over the rest.
    if (QWidget *panel1 = StatusPanel1->parentWidget())
        panel1->setFixedWidth(kStatusPanel1Width);
}

void TfrmIconBrow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    MainStatusBarResize();
}

// Return is the main key and Enter the one on the number pad. The event is consumed, because the
// box would otherwise handle it too: for a text already in its list it would send activated, and
// combHistSelect() would load the address a second time.
bool TfrmIconBrow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == combHist || (combHist && watched == combHist->lineEdit())) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            combHistKeyDown();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Reads the present state afresh on each call and keeps nothing between calls, so it may run at
// any time while the views exist. Handlers that change a flag need only schedule an idle pass.
void TfrmIconBrow::updateActions()
{
    atExtract_IconUpdate();
    atBack->setEnabled(WebBrowser1->history()->canGoBack());
    atForward->setEnabled(WebBrowser1->history()->canGoForward());
    atStop->setEnabled(m_loading);
    atRefreshUpdate();
    atFavoritesUpdate();
    documentActionsUpdate();
    atExitUpdate();
}

void TfrmIconBrow::atExtract_IconUpdate() { atExtract_Icon->setEnabled(m_hasDocument); }

// An empty address means that nothing has been loaded yet, so there is nothing to reload. Unlike
// the document commands this does not depend on m_hasDocument, so Refresh stays available after a
// renderer has died.
void TfrmIconBrow::atRefreshUpdate() { atRefresh->setEnabled(!WebBrowser1->url().toString().trimmed().isEmpty()); }

void TfrmIconBrow::atFavoritesUpdate()
{
    atFavorites->setChecked(paneFavorite->isVisible());
}

// The commands on the document follow m_hasDocument alone, while the three for printing also wait
// until no job runs. After a renderer has died both groups are off until a load ends.
void TfrmIconBrow::documentActionsUpdate()
{
    for (QAction *action : {atFile_Save, atFile_Saveas, atFile_Properties, atEdit_Cut, atEdit_Copy, atEdit_Paste,
                            atEdit_SelectAll, atEdit_Find, atView_Source})
        action->setEnabled(m_hasDocument);
    for (QAction *action : {atFile_PageSetup, atFile_Print, atFile_Preview})
        action->setEnabled(m_hasDocument && !isPrinting());
}

// Exit itself has no state to update; this step of the idle pass keeps the window's title in line
// with the page's.
void TfrmIconBrow::atExitUpdate() { setWindowTitle(browserWindowTitle(WebBrowser1->title())); }

void TfrmIconBrow::atFavoritesExecute()
{
    // Asks for the pane's own hidden flag. isVisible() would also be false while the whole window
    // is hidden, and the command would then work the wrong way round.
    const bool show = paneFavorite->isHidden();
    // The tree is read again before it appears, so it shows the folder as it is now.
    if (show)
        ReloadFavorites();
    paneFavorite->setVisible(show);
    // The sizes are set after the pane is shown, as a splitter gives a hidden pane no room. A
    // splitter 675 wide gives 185 and 490; one only 150 wide gives 0 for the page instead of -35.
    if (show)
        spFavorite->setSizes({kFavoritePaneWidth, std::max(0, spFavorite->width() - kFavoritePaneWidth)});
    atFavoritesUpdate();
}

// Takes data that another program hands over through the gate. Only the item named kHandoverItem
// is accepted, in upper or lower case; others are passed over without a word. The connection ends
// by itself when the window or the gate goes.
void TfrmIconBrow::serveHandovers(HandoverGate &gate)
{
    connect(&gate, &HandoverGate::pokeDelivered, this,
            [this](const QString &, const QString &item, quint16, const QByteArray &data) {
                if (item.compare(QLatin1String(kHandoverItem), Qt::CaseInsensitive) != 0)
                    return;
                // The view carries the data's length, so a zero byte inside does not cut it short.
                // It points into the signal's data and is valid only during this call.
                ddeServerItemPokeData(pokedLines(std::string_view(data.constData(), data.size())));
            });
}

// Each text is looked up from its English original and not from what the action shows at the
// moment, so the method can run again after a change of language.
void TfrmIconBrow::ApplyLanguage()
{
    const auto texts = [](QAction *action, const char *caption, const char *hint) {
        action->setText(Translate(latin(caption)));
        action->setStatusTip(Translate(latin(hint)));
        // Replaces the tool tip Qt would derive from the caption, so the tool bar buttons show the
        // longer hint.
        action->setToolTip(Translate(latin(hint)));
    };
    texts(atExtract_Icon, "Create icons", "Extract icons from current web page and then add into current icon library");
    texts(atBack, "Back", "Back");
    texts(atForward, "Forward", "Forward");
    texts(atStop, "Stop", "Stop");
    texts(atRefresh, "Refresh", "Refresh");
    texts(atHome, "Home", "Home");
    texts(atFavorites, "Favorites", "Favorites");
    texts(atExit, "Exit", "Quits Web Icon Extractor");
    texts(atFile_Open, "&Open...", "Opens a document in this window");
    texts(atFile_Save, "&Save", "Saves changes");
    texts(atFile_Saveas, "Save &As...", "Saves this document as a file");
    texts(atFile_PageSetup, "Page Set&up...", "Changes paper, headers and footers, orientation, and margins for this page");
    texts(atFile_Print, "&Print...", "Prints this page");
    texts(atFile_Preview, "Print Pre&view...", "Previews how this document will print");
    texts(atFile_Properties, "P&roperties", "Displays the properties of this document");
    texts(atEdit_Cut, "Cu&t", "Removes the current selection and copies it onto the Clipboard");
    texts(atEdit_Copy, "&Copy", "Copies the current selection onto the Clipboard");
    texts(atEdit_Paste, "&Paste", "Inserts the items you have copied or cut into the selected location");
    texts(atEdit_SelectAll, "Select &All", "Selects all items on this page");
    texts(atEdit_Find, "&Find (on This Page)...", "Searches for text on this page");
    texts(atView_Source, "Sour&ce", "Displays the source (HTML) for this page");
    texts(atFile_Options, "Internet &Options...", "Enables you to change settings");
    texts(atView_Toolbar, "&Toolbar", "Showes or hides toolbar");
    texts(atView_StatusBar, "Status &Bar", "Shows or hides status bar");
    texts(atFav_Add, "&Add to Favorites... ", "Adds the current page to your Favorite list.");
    texts(atFav_Organize, "&Organize Favorites...", "Opens the Favorites folder.");
    texts(atHelp_Help, "&Help", "Displays the Help Topics dialog box");
    texts(atHelp_CheckNew, "Check for a &New Version...", "Check for the newest version");
    texts(atHelp_SendEmail, "Send &E-mail to Author...", "Send an email to author");
    texts(atHelp_About, "&About...", "Displays program information, version number and copyright");
    // Joins the translated "Go to", a space and the home page address for the current language;
    // the status bar and the tool tip share the result.
    const QString homeHint = Translate(QStringLiteral("Go to")) + QLatin1Char(' ') + TranslateUrl(latin(kHomePageAddress));
    atHelp_Home->setText(Translate(QStringLiteral("ZelIcon Pro &Home Page")));
    atHelp_Home->setStatusTip(homeHint);
    atHelp_Home->setToolTip(homeHint);

    mFile->setTitle(Translate(QStringLiteral("&File")));
    mExtract->setTitle(Translate(QStringLiteral("E&xtract")));
    mEdit->setTitle(Translate(QStringLiteral("&Edit")));
    mView->setTitle(Translate(QStringLiteral("&View")));
    mFavorites->setTitle(Translate(QStringLiteral("F&avorites")));
    mfHelp->setTitle(Translate(QStringLiteral("&Help")));
    mvLanguage->setTitle(Translate(QStringLiteral("&Language")));
    lbAddressBand->setText(Translate(QStringLiteral("Address")));
    lbLinksBand->setText(Translate(QStringLiteral("Links")));
    paneFavTitle->setText(Translate(QStringLiteral("Favorites")));
}

} // namespace zelicon::netpick
