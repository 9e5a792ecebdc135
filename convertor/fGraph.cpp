/*
 * Runs the convertor's main window: it builds the commands around a GraphView and carries pictures
 * from a file, the clipboard or a screen capture into m_image, and the finished icon out to a file
 * or a library. Files from the dialog, the recent list and the command line are read on a worker
 * and come back through loadFinished; captures and pasted pictures go through LoadImage at once.
 * Both paths end in showLoaded, which replaces the picture, the page list and the caption name.
 * Enabled states, check marks and the caption are not set by each command's own code but by
 * atFile_ExitUpdate, which reads them afresh from the current state.
 */
#include "convertor/fGraph.h"

#include "base/AppPaths.h"
#include "convertor/GraphRules.h"
#include "core/bitmap/uBitmap.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/ISee.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/LibraryAppend.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uICL.h"
#include "core/library/uLibList.h"
#include "core/ui/DialogHook.h"
#include "core/app/HelpLinks.h"
#include "core/app/IdleUpdater.h"
#include "core/app/MakeAction.h"
#include "core/ui/Product.h"
#include "core/ui/fAbout.h"
#include "core/ui/fCheckNew.h"
#include "core/ui/uAddLibEx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>

namespace zelicon::convertor {

namespace {

constexpr QSize kInitialSize(582, 574);
constexpr QSize kMinimumSize(400, 574);
// The page list drops down at most this many rows; further pages are reached by scrolling.
constexpr int kPageRows = 12;
const char *const kCaption = "Zel Image Icon Convertor";

QString latin(const char *text) { return QString::fromLatin1(text); }

std::string fileNameOf(const std::string &path) { return std::filesystem::path(path).filename().string(); }

QString trimmed(const std::string &text) { return QString::fromStdString(text).trimmed(); }

// The full path the recent list keeps for a path as given (relative to the working folder).
std::string fullPath(const std::string &path)
{
    // With an error_code, absolute() reports a failure instead of throwing, and the path is then
    // kept as given. Normalizing works on the text alone: in /home/pics, "../a.png" becomes
    // "/home/a.png" without following links on disk.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

} // namespace

// The order of the steps matters. The menus, the tool bar and the command buttons use parts of the
// view, ApplyLanguage writes on widgets the builders made, and fitFirstSize measures the window
// with its final captions. The command line comes near the end because its load needs the view's
// fill colour and the loadFinished connection.
TfrmGraph::TfrmGraph(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(latin(kCaption) + QStringLiteral(" 5"));

    // 1. The library menu builder.
    AddLib = new TAddLibEx(this);
    // Building the library menu starts nothing by itself; the icon is added when a library chosen
    // in it arrives here.
    connect(AddLib, &TAddLibEx::librarySelected, this, [this](const QString &path) { AddIconToLibrary(path); });
    AddLib->FolderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    AddLib->LibraryIcon = style()->standardIcon(QStyle::SP_FileIcon);

    // 2. The languages and the format registry, before a language is selected.
    m_languages = std::make_unique<TLanguages>("lan");
    // The shared setting gets a plain pointer while m_languages keeps ownership, which is why the
    // destructor takes the pointer back.
    setLanguages(m_languages.get());
    IconIO().Init(AppPaths::dataFile("Convertor.ini"));

    // 3, 4, 6 and 7 are the view's start: empty images, the zoom cursors, 8 bits, 32 × 32, zoom in.
    view = new GraphView(m_image, this);
    // This runs for failed reads as well: the picture is then null and the error holds the text.
    // Cancelled reads never get here, because WorkingImage drops them by their number.
    connect(&m_image, &WorkingImage::loadFinished, this,
            [this](const std::string &fileName, const WorkingImage::Loaded &loaded) {
                showLoaded(fileName, loaded.picture, loaded.error);
            });
    setCentralWidget(view);
    buildActions();
    buildMenus();
    buildToolBar();
    buildButtons();
    view->InstallStatusBar(statusBar());

    // 5. The language.
    m_languages->Select(Config().GetString("General", "Language"));
    ApplyLanguage();
    mvLanguage->menuAction()->setVisible(false);

    // 9.
    LoadSettings();
    view->UpdateStatus();
    fitFirstSize();

    // dataChanged reports later changes alone, so the direct call after it sets Paste for what the
    // clipboard holds at the start.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updatePaste(); });
    updatePaste();
    // The callback holds this window, so the destructor must remove it before the window's parts
    // go.
    idleUpdater().add(this, [this] { atFile_ExitUpdate(); });

    auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancel, &QShortcut::activated, this, [this] {
        if (m_image.isLoading())
            CancelLoad();
    });

    // 10.
    readCommandLine(arguments);
    // Sets the caption, check marks and enabled states at once instead of leaving them to the
    // first idle pass.
    atFile_ExitUpdate();
}

// The view is deleted by hand because Qt would delete it as a child in the base class destructor,
// after the member m_image, which it refers to, is already gone.
TfrmGraph::~TfrmGraph()
{
    // First, while the view still exists: the preview colour is read from it.
    SaveSettings();
    // Also before the view goes, since the idle update calls into it.
    idleUpdater().remove(this);
    // The view goes before the working image it borrows.
    delete view;
    view = nullptr;
    // Another TLanguages may have been set meanwhile; the shared pointer is cleared only while it
    // still points to the object about to die with this window.
    if (Languages() == m_languages.get())
        setLanguages(nullptr);
}

void TfrmGraph::fitFirstSize()
{
    // The window's first and minimum sizes were drawn for another font; with the captions in place (language
    // applied) the window grows to what they need, so none is cut at first.
    ensurePolished();
    // expandedTo takes the larger value of each side. A hint of 650 × 500 gives a minimum of 650 ×
    // 574, and the first size of 582 × 574 then grows to 650 × 574.
    setMinimumSize(kMinimumSize.expandedTo(minimumSizeHint()));
    resize(kInitialSize.expandedTo(minimumSize()));
    centreOnScreen();
}

void TfrmGraph::centreOnScreen()
{
    // Placed by the window itself: without a window manager nobody else centres it.
    if (const QScreen *shown = screen()) {
        // The available area leaves out task bars and may not start at (0, 0), so its left and top
        // are added. With an area of 1920 × 1040 at (0, 40) and an outer size of 600 × 600, the
        // window goes to (660, 260).
        const QRect room = shown->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(room.left() + (room.width() - outer.width()) / 2, room.top() + (room.height() - outer.height()) / 2);
    }
}

// Needs the view, whose four tool actions get their icons here. The actions built here feed the
// menus, the tool bar and the command buttons, so this comes before those builders.
void TfrmGraph::buildActions()
{
    const auto make = [this](const char *caption, const char *hint, const QKeySequence &shortcut = {}) {
        return makeAction(this, caption, hint, shortcut);
    };
    atFile_Open = make("&Open...", "Opens an existing image file", QKeySequence(Qt::CTRL | Qt::Key_O));
    atFile_Open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    connect(atFile_Open, &QAction::triggered, this, &TfrmGraph::atFile_OpenExecute);
    atFile_ScreenCapture = make("&Capture Screen...", "Captures screen");
    atFile_ScreenCapture->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    connect(atFile_ScreenCapture, &QAction::triggered, this, &TfrmGraph::atFile_ScreenCaptureExecute);
    atFile_Paste = make("&Paste From Clipboard", "Inserts the contents of the Clipboard",
                        QKeySequence(Qt::CTRL | Qt::Key_V));
    atFile_Paste->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(atFile_Paste, &QAction::triggered, this, &TfrmGraph::atFile_PasteExecute);
    // Each recent action keeps its place in the list as its tag. It has no text and stays hidden
    // until atFile_RecentUpdate finds a path for that place.
    for (int tag = 0; tag < kRecentCount; ++tag) {
        QAction *action = atFile_Recent[std::size_t(tag)] = new QAction(this);
        action->setData(tag);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, tag] { atFile_RecentExecute(tag); });
    }
    atFile_SaveIconFile = make("Save to &Icon File...", "Saves the active icon to Icon File",
                               QKeySequence(Qt::CTRL | Qt::Key_S));
    atFile_SaveIconFile->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(atFile_SaveIconFile, &QAction::triggered, this, &TfrmGraph::atFile_SaveIconFileExecute);
    atFile_AddToLib = make("Add to Icon &Library >>", "Adds the active icon to Icon Library");
    connect(atFile_AddToLib, &QAction::triggered, this, &TfrmGraph::atFile_AddToLibExecute);
    atFile_Exit = make("E&xit", "Quits Zel Image Icon Convertor", QKeySequence(Qt::ALT | Qt::Key_F4));
    atFile_Exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(atFile_Exit, &QAction::triggered, this, &QWidget::close);

    atView_Toolbar = make("&Toolbar", "Shows or hides toolbar");
    atView_Toolbar->setCheckable(true);
    // triggered comes from the user and not from setChecked, so atFile_ExitUpdate can correct the
    // check mark without toggling the bar again. The status bar action relies on the same.
    connect(atView_Toolbar, &QAction::triggered, this, &TfrmGraph::atView_ToolbarExecute);
    atView_StatusBar = make("&Status Bar", "Shows or hides statusbar");
    atView_StatusBar->setCheckable(true);
    connect(atView_StatusBar, &QAction::triggered, this, &TfrmGraph::atView_StatusBarExecute);

    // The Help actions start without texts; ApplyLanguage gives them their captions and hints.
    atHelp_Help = make("", "", QKeySequence(Qt::Key_F1));
    connect(atHelp_Help, &QAction::triggered, this, &TfrmGraph::atHelpExecute);
    atHelp_CheckNew = make("", "");
    connect(atHelp_CheckNew, &QAction::triggered, this, [] { ShowCheckNew(); });
    atHelp_SendEmail = make("", "");
    connect(atHelp_SendEmail, &QAction::triggered, this, &TfrmGraph::atSendMailExecute);
    atHelp_Home = make("", "");
    connect(atHelp_Home, &QAction::triggered, this, &TfrmGraph::atHelp_HomeExecute);
    atHelp_About = make("", "");
    connect(atHelp_About, &QAction::triggered, this, [] { ShowAbout(); });

    view->atTool_ZoomIn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    view->atTool_ZoomOut->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    view->atTool_MarqueeRandom->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    view->atTool_MarqueeFixed->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
}

void TfrmGraph::buildMenus()
{
    QMenuBar *bar = menuBar();
    mFile = bar->addMenu(QStringLiteral("&File"));
    mFile->addAction(atFile_Open);
    mFile->addSeparator();
    mFile->addAction(atFile_ScreenCapture);
    mFile->addAction(atFile_Paste);
    mFile->addSeparator();
    // All the recent entries are put in once and later shown or hidden, so the menu itself is
    // never rebuilt.
    for (QAction *action : atFile_Recent)
        mFile->addAction(action);
    mFile->addSeparator();
    mFile->addAction(atFile_Exit);
    // Brings the entries up to date just before the menu opens, whatever the last idle pass left
    // in them.
    connect(mFile, &QMenu::aboutToShow, this, &TfrmGraph::atFile_RecentUpdate);

    mTools = bar->addMenu(QStringLiteral("&Tools"));
    mTools->addAction(view->atTool_ZoomIn);
    mTools->addAction(view->atTool_ZoomOut);
    mTools->addSeparator();
    mTools->addAction(view->atTool_MarqueeRandom);
    mTools->addAction(view->atTool_MarqueeFixed);

    mView = bar->addMenu(QStringLiteral("&View"));
    mView->addAction(atView_Toolbar);
    mView->addAction(atView_StatusBar);
    mView->addSeparator();
    mvLanguage = mView->addMenu(QStringLiteral("&Language"));

    mHelp = bar->addMenu(QStringLiteral("&Help"));
    mHelp->addAction(atHelp_Help);
    mHelp->addSeparator();
    mHelp->addAction(atHelp_CheckNew);
    mHelp->addAction(atHelp_SendEmail);
    mHelp->addAction(atHelp_Home);
    mHelp->addSeparator();
    mHelp->addAction(atHelp_About);

    // Actions outside a menu still answer their keys while the window is active.
    addAction(atFile_SaveIconFile);
    addAction(atFile_AddToLib);
}

void TfrmGraph::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    // Together with the next line this removes QMainWindow's own ways of hiding the tool bar by a
    // popup menu, leaving the switching to atView_Toolbar.
    ToolBar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    ToolBar1->addAction(atFile_Open);
    ToolBar1->addAction(atFile_ScreenCapture);
    ToolBar1->addAction(atFile_Paste);
    ToolBar1->addSeparator();
    ToolBar1->addAction(view->atTool_ZoomIn);
    ToolBar1->addAction(view->atTool_ZoomOut);
    ToolBar1->addAction(view->atTool_MarqueeRandom);
    ToolBar1->addAction(view->atTool_MarqueeFixed);
    ToolBar1->addSeparator();
    panePage = new QWidget(ToolBar1);
    auto *layout = new QHBoxLayout(panePage);
    layout->setContentsMargins(4, 0, 4, 0);
    lbPage = new QLabel(panePage);
    combPage = new QComboBox(panePage);
    combPage->setMaxVisibleItems(kPageRows);
    combPage->setMinimumContentsLength(4);
    layout->addWidget(lbPage);
    layout->addWidget(combPage);
    ToolBar1->addWidget(panePage);
    // activated fires when the user chooses an entry, not when code changes the index, so
    // refillPages can clear and refill the list without a page being shown again.
    connect(combPage, &QComboBox::activated, this, &TfrmGraph::combPageCloseUp);
    ToolBar1->addSeparator();
    ToolBar1->addAction(atFile_Exit);
}

// A tool button with a default action takes its text, icon and enabled state from that action, so
// atFile_ExitUpdate controls these buttons without knowing them.
void TfrmGraph::buildButtons()
{
    pmLibs = new QMenu(this);
    const auto button = [this](QAction *action) {
        auto *result = new QToolButton(view->paneClientLeft);
        result->setDefaultAction(action);
        result->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        result->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view->commandButtons->addWidget(result);
        return result;
    };
    sbtnAddToLib = button(atFile_SaveIconFile);
    SpeedButton1 = button(atFile_AddToLib);
}

// Looks at the first argument alone. The switches are compared trimmed and in lower case, so "
// -SC" counts as "-sc"; anything else is taken as a file name, untrimmed, and its load starts
// straight away.
void TfrmGraph::readCommandLine(const QStringList &arguments)
{
    StartCapture = false;
    StartOpen = false;
    if (arguments.isEmpty())
        return;
    const QString first = arguments.first();
    const QString word = first.trimmed().toLower();
    // Just noted here: FormActivate carries out the capture or the open dialog once the window has
    // been shown or activated.
    if (word == QLatin1String("-sc"))
        StartCapture = true;
    else if (word == QLatin1String("-o"))
        StartOpen = true;
    else
        StartLoadImage(first.toStdString());
}

// The queued call runs after this event has been handled, so no dialog opens in the middle of
// showing the window. If a real activation comes first, FormActivate has already cleared the flags
// and the queued call does nothing.
void TfrmGraph::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The size may have settled on the way to the screen: centred again, once.
    if (!m_shownOnce) {
        m_shownOnce = true;
        centreOnScreen();
    }
    // The offscreen platform activates no window: the first show stands in for the first activation.
    if (StartCapture || StartOpen)
        QMetaObject::invokeMethod(this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TfrmGraph::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // ActivationChange is sent both when the window gains and when it loses activation; the second
    // test keeps the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmGraph::FormActivate()
{
    if (StartCapture) {
        // Cleared before the call, because dialogs and messages change the activation and bring
        // control back into FormActivate while the first call is still running. The same holds for
        // StartOpen below.
        StartCapture = false;
        atFile_ScreenCaptureExecute();
    }
    if (StartOpen) {
        StartOpen = false;
        atFile_OpenExecute();
    }
}

// Loads and shows on the calling thread, so the result is known on return, unlike StartLoadImage.
// A file name takes precedence over a bitmap.
bool TfrmGraph::LoadImage(const std::string &fileName, const TBitmap *bitmap)
{
    // A picture shown now wins over one still loading.
    if (!fileName.empty()) {
        CancelLoad();
        // The mask drops the alpha byte of QColor::rgb() and leaves the colour: 0xFFC0C0C0 becomes
        // 0xC0C0C0.
        WorkingImage::Loaded loaded = WorkingImage::readFile(fileName, view->FillColour().rgb() & 0xFFFFFF);
        return showLoaded(fileName, std::move(loaded.picture), loaded.error);
    }
    // Nothing to show counts as success: the present picture stays, and a load under way goes on.
    if (!bitmap || bitmap->isEmpty())
        return true;
    CancelLoad();
    auto picture = std::make_shared<TISeeBitmap>();
    picture->Assign(bitmap);
    return showLoaded(fileName, std::move(picture), {});
}

// Returns at once; the present picture stays on display until showLoaded gets the new one. The
// fill colour is fixed here, so changing it during the read does not affect the pages being
// composed.
void TfrmGraph::StartLoadImage(const std::string &fileName)
{
    CancelLoad();
    m_image.startLoad(fileName, view->FillColour().rgb() & 0xFFFFFF);
}

void TfrmGraph::CancelLoad() { m_image.cancelLoad(); }

// Takes the result of either kind of load. On failure the old picture, its pages and its name stay
// as they are, and the text is kept in LastLoadError.
bool TfrmGraph::showLoaded(const std::string &fileName, std::shared_ptr<TISeeBitmap> loaded, const std::string &error)
{
    if (!loaded) {
        LastLoadError = error;
        showMessage(TranslateFormatQ("The image file [%s] cannot be opened: %s", {fileName, LastLoadError}),
                    MessageKind::Error, this);
        return false;
    }
    QCursor::setPos(view->paneImage->mapToGlobal(QPoint(-1, -1)));
    // Counted before the picture is moved into m_image, after which `loaded` is null. With a main
    // image, 3 sub-images and 2 left out, the total is 6.
    const int leftOut = loaded->LeftOutImages();
    const int images = leftOut + 1 + loaded->SubImages().Count();
    m_image.setPicture(std::move(loaded));
    // A capture or a pasted picture has no name: this clears the previous one, so the caption
    // shows the program alone, and no recent entry is made.
    ImageFileName = fileName.empty() ? std::string() : fileNameOf(fileName);
    if (!fileName.empty())
        addRecent(fullPath(fileName));
    // Must follow setPicture, since the page is taken from the picture m_image now holds.
    showPageOfSource(0);
    refillPages();
    view->UpdateStatus();
    view->imageMain->viewport()->update();
    view->InitWorkingImage();
    idleUpdater().schedule();
    // The warning comes last, so the picture is already in place while the message is open.
    if (leftOut > 0)
        showMessage(QString::fromStdString(leftOutImagesText(leftOut, images, fileName)), MessageKind::Warning, this);
    return true;
}

// The list runs from oldest to newest. A path already in it keeps its place; when the list is
// full, the first entry goes to make room. The comparison is by text, which is why showLoaded
// passes the full, normalized path: "a.png" and "./a.png" then count as one.
void TfrmGraph::addRecent(const std::string &path)
{
    if (std::find(RecentFiles.begin(), RecentFiles.end(), path) != RecentFiles.end())
        return;
    if (int(RecentFiles.size()) >= kRecentCount)
        RecentFiles.erase(RecentFiles.begin());
    RecentFiles.push_back(path);
}

// The reference points into the picture held by m_image, so it must not be kept across the loading
// of another one.
const TBitmap &TfrmGraph::CurrentPageImage() const { return m_image.pictureOfPage(m_image.currentPage()); }

// Changes the page on display and leaves the working image alone, so the preview stays until
// something is taken from the new page.
void TfrmGraph::showPageOfSource(int index)
{
    m_image.selectPage(index, view->FillColour().rgb() & 0xFFFFFF);
    view->HideFixedMarquee();
}

// Entry text, list index and page number are the same: a picture with 2 sub-images gives 0, 1 and
// 2, where 0 is the main image. Index 0 matches the page showLoaded has just put on display.
void TfrmGraph::refillPages()
{
    combPage->clear();
    for (int page = 0; page < m_image.pageCount(); ++page)
        combPage->addItem(QString::number(page));
    combPage->setCurrentIndex(0);
}

void TfrmGraph::combPageCloseUp(int index)
{
    // Choosing the page already shown does nothing, so the fixed marquee is not hidden for it.
    if (index < 0 || index == CurrentPage())
        return;
    showPageOfSource(index);
}

void TfrmGraph::atFile_OpenExecute()
{
    // An empty answer means the dialog was cancelled, and a load already running is then left
    // alone.
    const QString filter = dialogFilter(QString::fromStdString(IconIO().GetFilter(1)));
    const QString file = chooseOpenFile(this, QStringLiteral("Open image"), {}, filter);
    if (!file.isEmpty())
        StartLoadImage(file.toStdString());
}

void TfrmGraph::atFile_ScreenCaptureExecute()
{
    TIconImport_ScnCap *importer = IconIO().ScreenCaptureImporter;
    TBitmap bitmap;
    int page = 0;
    // Both a missing importer and a capture that yields no picture fall through to the error part.
    // There a failure without text ends silently, and the present picture stays.
    if (importer && importer->LoadPage({}, page, &bitmap)) {
        LoadImage({}, &bitmap);
        return;
    }
    const std::string error = importer ? importer->LastError : std::string();
    if (!error.empty())
        showMessage(QString::fromStdString(error), MessageKind::Error, this);
}

void TfrmGraph::updatePaste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Asks whether an image is offered without fetching it, which keeps this cheap enough to run
    // on every clipboard change.
    atFile_Paste->setEnabled(data && data->hasImage());
}

void TfrmGraph::atFile_PasteExecute()
{
    const QImage image = QApplication::clipboard()->image();
    // The clipboard belongs to all programs and can change after Paste was enabled, or offer an
    // image that cannot be decoded, so the result is tested again.
    if (image.isNull()) {
        showMessage(Translate(QStringLiteral("The clipboard holds no picture.")), MessageKind::Error, this);
        return;
    }
    const TBitmap bitmap = TBitmap::fromImage(image, PixelFormat::Bits24);
    LoadImage({}, &bitmap);
}

void TfrmGraph::atFile_RecentUpdate()
{
    for (int tag = 0; tag < kRecentCount; ++tag) {
        QAction *action = atFile_Recent[std::size_t(tag)];
        // Actions beyond the end of the list, and those whose path is blank, are hidden.
        const bool shown = tag < int(RecentFiles.size()) && !trimmed(RecentFiles[std::size_t(tag)]).isEmpty();
        action->setVisible(shown);
        if (!shown)
            continue;
        const std::string &path = RecentFiles[std::size_t(tag)];
        // The ampersand makes the number the entry's access key. Tag 0 with /home/pics/a.png reads
        // "&1 a.png"; the full path goes into the hint.
        action->setText(QStringLiteral("&%1 %2").arg(tag + 1).arg(QString::fromStdString(fileNameOf(path))));
        const QString hint = TranslateFormatQ("Open image file - %s", {path});
        action->setStatusTip(hint);
        action->setToolTip(hint);
    }
}

void TfrmGraph::atFile_RecentExecute(int tag)
{
    // There are as many actions as the list can hold, not as it holds now, so the tag is checked
    // against the present size.
    if (tag >= 0 && tag < int(RecentFiles.size()))
        StartLoadImage(std::string(RecentFiles[std::size_t(tag)]));
}

// The preview's transparent flag is cleared on a copy. The icon gets its transparency from the
// separate UseTransparent, PickX and PickY arguments, and the preview on screen keeps its own.
TBitmap TfrmGraph::IconImage() const
{
    TBitmap image = view->PreviewBitmap();
    image.setTransparent(false);
    return image;
}

void TfrmGraph::atFile_SaveIconFileExecute()
{
    // The action's enabled state is as old as the last update pass, so the command makes its own
    // test.
    if (view->WorkImage().isEmpty())
        return;
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.caption = QStringLiteral("Save to Icon File");
    request.filter = dialogFilter(QStringLiteral("Icon (*.ico)|*.ico"));
    request.defaultSuffix = QStringLiteral("ico");
    const FileAnswer answer = dialogHook().chooseFiles(this, request);
    if (!answer.files.isEmpty())
        SaveIconFile(answer.files.first().toStdString());
}

void TfrmGraph::SaveIconFile(const std::string &fileName)
{
    TBitmap image = IconImage();
    TQVIcon icon;
    const int width = view->TargetWidth(), height = view->TargetHeight();
    // The second call runs only if the first succeeds, so a failed conversion writes no file.
    // Either failure leaves its text in the icon, and one message serves both.
    if (!icon.AddFromBitmap(image, true, width, height, view->UseTransparent(), view->PickX(), view->PickY())
        || !icon.SaveToIco(fileName, false, width, height))
        showMessage(QString::fromStdString(icon.LastError()), MessageKind::Error, this);
}

void TfrmGraph::atFile_AddToLibExecute()
{
    if (view->WorkImage().isEmpty())
        return;
    // The menu is built again for each use, so it follows changes in the library list and folder.
    // popup() returns at once; the choice comes later through librarySelected.
    AddLib->BuildMenu(QString::fromStdString(AppPaths::dataFile(kLibraryListFile)),
                      QString::fromStdString(LibraryFolder()), pmLibs);
    pmLibs->popup(sbtnAddToLib->mapToGlobal(sbtnAddToLib->rect().bottomRight()));
}

// Runs when a library is chosen in the menu. The icon is made from the preview as it is at that
// moment, with the same conversion SaveIconFile uses.
void TfrmGraph::AddIconToLibrary(const QString &libraryPath)
{
    auto icon = std::make_unique<TQVIcon>();
    TBitmap image = IconImage();
    const int width = view->TargetWidth(), height = view->TargetHeight();
    if (!icon->AddFromBitmap(image, true, width, height, view->UseTransparent(), view->PickX(), view->PickY())) {
        showMessage(QString::fromStdString(icon->LastError()), MessageKind::Error, this);
        return;
    }
    TQVIconList icons;
    // The list takes the icon over and `icon` is null from here on, so its error text had to be
    // read before this line.
    icons.Add(std::move(icon));
    const LibraryAppendResult result = AppendIconsToLibrary(libraryPath.toStdString(), icons);
    if (!result.ok) {
        showMessage(QString::fromStdString(result.error), MessageKind::Error, this);
        return;
    }
    showMessage(QStringLiteral("The icon has saved to icon library [%1]").arg(libraryPath), MessageKind::Information,
                this);
}

QString TfrmGraph::captionFor(const std::string &imageFileName)
{
    const QString caption = TranslateCopyright(latin(kCaption)) + QStringLiteral(" 5");
    const QString name = trimmed(imageFileName);
    // Both values go in with one arg() call, so a "%1" inside a file name is not taken for a
    // placeholder. With no translation, a.png gives "Zel Image Icon Convertor 5 - a.png".
    return name.isEmpty() ? caption : QStringLiteral("%1 - %2").arg(caption, name);
}

// Runs at idle and directly after the bar commands. It derives everything from the current state,
// so it can be called at any time once the window is built, and repeating it changes nothing.
void TfrmGraph::atFile_ExitUpdate()
{
    const bool hasImage = !view->WorkImage().isEmpty();
    atFile_SaveIconFile->setEnabled(hasImage);
    atFile_AddToLib->setEnabled(hasImage);
    // isHidden() tells the bar's own state. isVisible() would also be false while the window
    // itself is not on screen, and the check mark would go with it.
    atView_Toolbar->setChecked(!ToolBar1->isHidden());
    atView_StatusBar->setChecked(!statusBar()->isHidden());
    atFile_RecentUpdate();
    const QString caption = captionFor(ImageFileName);
    if (windowTitle() != caption)
        setWindowTitle(caption);
    view->UpdateIdleTexts();
}

void TfrmGraph::atView_ToolbarExecute()
{
    // The new state comes from the bar and not from the action's check mark; the update below then
    // sets the mark to match.
    ToolBar1->setVisible(ToolBar1->isHidden());
    view->HideFixedMarquee();
    atFile_ExitUpdate();
}

void TfrmGraph::atView_StatusBarExecute()
{
    statusBar()->setVisible(statusBar()->isHidden());
    view->HideFixedMarquee();
    atFile_ExitUpdate();
}

// Needs the page label from buildToolBar and the Help actions from buildActions. It sets texts and
// nothing else, so it can run again after a change of language.
void TfrmGraph::ApplyLanguage()
{
    view->ApplyLanguage();
    lbPage->setText(Translate(QStringLiteral("Page:")));
    const auto texts = [](QAction *action, const QString &caption, const QString &hint) {
        action->setText(caption);
        action->setStatusTip(hint);
        action->setToolTip(hint);
    };
    texts(atHelp_Help, Translate(QStringLiteral("&Help")), latin("Displays the Help Topics dialog box"));
    texts(atHelp_CheckNew, Translate(QStringLiteral("Check for a &New Version...")),
          latin("Check for the newest version"));
    texts(atHelp_SendEmail, Translate(QStringLiteral("Send &E-mail to Author...")), latin("Send an email to author"));
    texts(atHelp_Home, Translate(QStringLiteral("ZelIcon Pro &Home Page")),
          Translate(QStringLiteral("Go to")) + QLatin1Char(' ') + TranslateUrl(latin(kHomePageAddress)));
    texts(atHelp_About, Translate(QStringLiteral("&About...")),
          latin("Displays program information, version number and copyright"));
}

void TfrmGraph::LoadSettings()
{
    RecentFiles.clear();
    for (int i = 0; i < kRecentCount; ++i) {
        // Empty and repeated entries are skipped and the gaps close: stored as a, empty, a, b, the
        // list becomes a, b.
        const std::string path = Config().GetString("Convertor_Recent", "FileName" + std::to_string(i));
        if (!path.empty() && std::find(RecentFiles.begin(), RecentFiles.end(), path) == RecentFiles.end())
            RecentFiles.push_back(path);
    }
    const std::int32_t colour = Config().GetInt("Convertor_Preview", "Color");
    // A negative number stands for the default colour. A Windows colour has red in its lowest
    // byte, so 255 becomes 0xFF0000, and the added top byte makes it opaque.
    view->SetPreviewColour(colour < 0 ? QColor::fromRgb(GraphView::kDefaultPreviewColour)
                                      : QColor::fromRgb(0xFF000000 | rgbFromWindowsColour(std::uint32_t(colour))));
}

void TfrmGraph::SaveSettings()
{
    // Every slot is written, those past the end of the list as empty text; otherwise paths from an
    // earlier, longer list would come back at the next start.
    for (int i = 0; i < kRecentCount; ++i) {
        const QString path = i < int(RecentFiles.size()) ? trimmed(RecentFiles[std::size_t(i)]) : QString();
        Config().SetString("Convertor_Recent", "FileName" + std::to_string(i), path.toStdString());
    }
    // Without the alpha byte the number fits in 24 bits and is never negative, so LoadSettings
    // cannot mistake a saved colour for the default.
    Config().SetInt("Convertor_Preview", "Color",
                    std::int32_t(windowsColourFromRgb(view->PreviewColour().rgb() & 0xFFFFFF)));
}

void TfrmGraph::atHelpExecute() { openHelp(this); }

void TfrmGraph::atHelp_HomeExecute() { openHomePage(); }

void TfrmGraph::atSendMailExecute() { openSupportMail(); }

} // namespace zelicon::convertor
