/*
 * Builds the main window of the icon library manager and keeps its widgets in step with the icons
 * it holds. FormCreate sets it up in a fixed order: language, importers, models, frame, grids,
 * panes, stored settings, then the file named by the first argument. From then on the idle updater
 * runs ActionList2Update for captions, status texts and command states, while RefreshView rebuilds
 * the format combo and redraws a grid. Texts handed over by a HandoverGate arrive through
 * serveHandovers. closeEvent lets the window go once FormClose has settled the document and
 * written the lists.
 */
#include "fMain.h"

#include "librarian/DocumentRules.h"
#include "librarian/fIconPreview.h"
#include "librarian/fIconSearchOpt.h"
#include "librarian/fLibs.h"
#include "librarian/fShellEdit.h"
#include "librarian/uImageFormats.h"
#include "librarian/views/uImageListView2.h"

#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/ui/HandoverGate.h"
#include "core/ui/IdleUpdater.h"
#include "core/ui/fDDEClient.h"
#include "platform/HandoverWire.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <random>

namespace zelicon {

namespace {

constexpr const char *kRecentSection = "Librarian_Recent";

// The key of one slot of the recent list: index 2 gives "FileName2". LoadSettings and SaveSettings
// must both use it, or the list would not be found again.
std::string recentKey(int index) { return "FileName" + std::to_string(index); }

QWidget *panel(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A child that fills `holder`, with no margins.
void fill(QWidget *holder, QWidget *child)
{
    // The holder must not have a layout yet, because Qt refuses to install a second one on a
    // widget.
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

// ActionList2Update runs again and again while the program is idle, so a label whose text is
// already right is left alone.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

TfrmMain::TfrmMain(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    FormCreate(arguments);
}

TfrmMain::~TfrmMain()
{
    // The preview pane borrows an icon of the document; it lets go before the lists go.
    if (frmPreview)
        frmPreview->ShowIcon(nullptr);
    // The global pointer would dangle once m_languages is destroyed with the members. It is reset
    // only if it still points to this window's object, so that one installed by somebody else
    // stays.
    if (Languages() == m_languages.get())
        setLanguages(nullptr);
}

void TfrmMain::FormCreate(const QStringList &arguments)
{
    std::srand(std::random_device{}());
    m_libraryPath.clear();
    m_legacy = false;
    m_formatGuard = false;
    m_activated = false;
    m_languages = std::make_unique<TLanguages>("lan");
    // Installed before any widget is built, so that texts passed through Translate during the
    // set-up already find a language object; the language itself is selected further down.
    setLanguages(m_languages.get());
    IconIO().Init(Config().FileName());
    m_model.SetIconList(&m_library);
    m_favModel.SetIconList(&m_favorites);
    readFavorites();
    // Creates the panes that the grids and CreatePanes are placed in, so it has to run before
    // them.
    buildFrame();
    buildFileActions();

    View = new TQVImageListView2(paneIconList);
    View->setObjectName("View");
    fill(paneIconList, View);
    View->SetSource(&m_model);
    View->setFocusPolicy(Qt::StrongFocus);

    FavView = new TQVImageListView2(paneFav);
    FavView->setObjectName("FavView");
    fill(paneFav, FavView);
    FavView->SetSource(&m_favModel);
    FavView->setFocusPolicy(Qt::StrongFocus);
    buildIconCommands();

    CreatePanes();
    // Empties the recent list before filling it, so it has to come before the file from the
    // command line is opened; an entry made earlier would be lost.
    LoadSettings();
    if (!arguments.isEmpty())
        OpenFile(arguments.first());
    m_languages->Select(Config().GetString("General", "Language"));
    ApplyLanguage();
    pgNav->setCurrentIndex(0);
    // Registered only now because the update reaches through View, FavView and frmLibs without
    // testing them; they have to exist first. The direct call after it spares the window from
    // waiting for the first idle moment.
    idleUpdater().add(this, [this] { ActionList2Update(); });
    ActionList2Update();
}

void TfrmMain::buildFrame()
{
    setWindowTitle(QStringLiteral("Zel Icon Library Manager 5"));
    setMinimumSize(300, 200);
    resize(779, 465);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(2);
    setCentralWidget(Splitter1);

    paneLeft = panel(Splitter1, "paneLeft");
    paneLeft->setMinimumWidth(30);
    splPreview = new QSplitter(Qt::Vertical, paneLeft);
    splPreview->setObjectName("splPreview");
    splPreview->setHandleWidth(2);
    fill(paneLeft, splPreview);

    pgNav = new QTabWidget(splPreview);
    pgNav->setObjectName("pgNav");
    // The tabs get no text here; ApplyLanguage names them by position, so the order of the pages
    // is Libraries, Search, Favorites.
    pgNav->addTab(panel(pgNav, "Page1"), QString());
    pnlSearch = panel(pgNav, "pnlSearch");
    pgNav->addTab(pnlSearch, QString());
    paneFav = panel(pgNav, "paneFav");
    pgNav->addTab(paneFav, QString());

    panePreviewParent = panel(splPreview, "panePreviewParent");
    auto *previewLayout = new QVBoxLayout(panePreviewParent);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    auto *pnl1 = panel(panePreviewParent, "pnl1");
    auto *pnl1Layout = new QHBoxLayout(pnl1);
    pnl1Layout->setContentsMargins(4, 1, 1, 1);
    lblPreview = new QLabel(pnl1);
    pnl1Layout->addWidget(lblPreview, 1);
    auto *btnEditor1 = new QToolButton(pnl1);
    btnEditor1->setObjectName("btnEditor1");
    btnEditor1->setAutoRaise(true);
    btnEditor1->setText(QStringLiteral("x"));
    connect(btnEditor1, &QToolButton::clicked, panePreviewParent, &QWidget::hide);
    pnl1Layout->addWidget(btnEditor1);
    previewLayout->addWidget(pnl1);
    panePreview = panel(panePreviewParent, "panePreview");
    panePreview->setMinimumHeight(161);
    previewLayout->addWidget(panePreview, 1);
    // Fixes the order in the splitter, tabs above and preview below. The stretch factor goes by
    // that index, so extra height goes to the tabs and the preview keeps its own.
    splPreview->addWidget(pgNav);
    splPreview->addWidget(panePreviewParent);
    splPreview->setStretchFactor(0, 1);

    paneClient = panel(Splitter1, "paneClient");
    auto *clientLayout = new QVBoxLayout(paneClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    paneLibTitle = panel(paneClient, "paneLibTitle");
    auto *titleLayout = new QHBoxLayout(paneLibTitle);
    titleLayout->setContentsMargins(4, 1, 1, 1);
    lblLibTitle = new QLabel(paneLibTitle);
    titleLayout->addWidget(lblLibTitle, 1);
    SpeedButton4 = new QToolButton(paneLibTitle);
    SpeedButton2 = new QToolButton(paneLibTitle);
    sbtnCloseFile = new QToolButton(paneLibTitle);
    for (QToolButton *button : {SpeedButton4, SpeedButton2, sbtnCloseFile}) {
        button->setAutoRaise(true);
        titleLayout->addWidget(button);
    }
    clientLayout->addWidget(paneLibTitle);
    paneIconList = panel(paneClient, "paneIconList");
    paneIconList->setBackgroundRole(QPalette::Base);
    paneIconList->setAutoFillBackground(true);
    clientLayout->addWidget(paneIconList, 1);
    Splitter1->addWidget(paneLeft);
    Splitter1->addWidget(paneClient);
    Splitter1->setStretchFactor(1, 1);
    // The two widths add up to the window's initial 779 pixels: 250 for the left pane and 529 for
    // the icons. When the window grows, the stretch factor gives the gain to the icon side.
    Splitter1->setSizes({250, 529});

    // Panel 0 holds the help text or a message and takes the free width; panels 1 and 2 show the
    // icon count and the modified mark, centred and at least 100 pixels wide.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i > 0) {
            StatusPanels[i]->setAlignment(Qt::AlignCenter);
            StatusPanels[i]->setMinimumWidth(100);
        }
        statusBar()->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    }

    auto *formatBar = addToolBar(QStringLiteral("Formats"));
    formatBar->setObjectName("tbFormats");
    combFormats = new QComboBox(formatBar);
    combFormats->setObjectName("combFormats");
    combFormats->setMinimumContentsLength(18);
    formatBar->addWidget(combFormats);
    // `activated` is sent for a choice made by the user, not for setCurrentIndex, so filling the
    // combo does not come through here.
    connect(combFormats, &QComboBox::activated, this, [this] { combFormatsSelect(); });
}

void TfrmMain::CreatePanes()
{
    frmLibs = new TfrmLibs(pgNav->widget(0));
    // Makes the form an embedded child instead of a window of its own. Changing the flags hides a
    // widget, hence the show() at the end of this block.
    frmLibs->setWindowFlags(Qt::Widget);
    fill(pgNav->widget(0), frmLibs);
    frmLibs->OnOpenLibrary = [this](TfrmLibs *sender, const QString &path, bool &ok) { LibsOpenLibrary(sender, path, ok); };
    frmLibs->OnLibraryRenamed = [this](const QString &oldPath, const QString &newPath) { libraryRenamed(oldPath, newPath); };
    frmLibs->show();

    // At the window's design height the page is shorter than the pane: it scrolls rather than squeeze
    // the check boxes away.
    auto *searchScroll = new QScrollArea(pnlSearch);
    searchScroll->setFrameShape(QFrame::NoFrame);
    searchScroll->setWidgetResizable(true);
    fill(pnlSearch, searchScroll);
    // Made without a parent, since setWidget hands the form over to the scroll area, which then
    // owns it.
    frmSearch = new TfrmIconSearchOpt;
    searchScroll->setWidget(frmSearch);
    frmSearch->OnSearch = [this] { SearchLibraries(); };
    frmSearch->show();

    frmPreview = new TfrmIconPreview(panePreview);
    fill(panePreview, frmPreview);
    // Changed images may bring or remove a format, so the combo is rebuilt, and the grid keeps its
    // scroll position. OnGridRepaint is the lighter way: it redraws the grid without rebuilding
    // anything.
    frmPreview->OnImagesChanged = [this](TfrmIconPreview *) { RefreshView(true, false); };
    frmPreview->OnGridRepaint = [this] { View->update(); };
    frmPreview->show();
    frmPreview->ShowIcon(nullptr);
}

void TfrmMain::ApplyLanguage()
{
    // One entry per page that buildFrame adds, in the same order; the loop runs over the tabs, so
    // another page needs another entry here.
    const char *pages[] = {"Libraries", "Search", "Favorites"};
    for (int i = 0; i < pgNav->count(); ++i)
        pgNav->setTabText(i, Translate(QString::fromLatin1(pages[i])));
    lblPreview->setText(Translate(QStringLiteral("Preview")));
    translateFileActions();
    frmLibs->ApplyLanguage();
    frmSearch->ApplyLanguage();
    frmPreview->ApplyLanguage();
}

void TfrmMain::LoadSettings()
{
    m_recent.clear();
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const QString path = QString::fromStdString(Config().GetString(kRecentSection, recentKey(i)));
        // Blank slots and repeated paths are passed over, so the list closes up: slots a, blank,
        // a, b give [a, b].
        if (!path.trimmed().isEmpty() && !m_recent.contains(path))
            m_recent.append(path);
    }
}

void TfrmMain::SaveSettings()
{
    // Every slot is written, those past the end of the list as empty text; otherwise an entry from
    // an earlier, longer list would come back at the next start.
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const bool present = i < m_recent.size() && !m_recent.at(i).trimmed().isEmpty();
        Config().SetString(kRecentSection, recentKey(i), present ? m_recent.at(i).trimmed().toStdString() : "");
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Without a window manager no activation ever comes: the first show counts as the first activation.
    FormActivate();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMain::FormActivate()
{
    if (m_activated)
        return;
    // Set before the libraries are loaded, so that an activation arriving during the load does not
    // start a second one. showEvent and changeEvent both lead here, and only the first call gets
    // this far.
    m_activated = true;
    frmLibs->LoadLibraryList();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Once a close has been settled, a further close event is accepted at once, without asking or
    // saving again. An ignored event keeps the window open.
    if (!m_closeSettled && !FormClose()) {
        event->ignore();
        return;
    }
    m_closeSettled = true;
    event->accept();
}

bool TfrmMain::FormClose()
{
    if (IsModified()) {
        // A false result stops the close before the favourites, the settings and the library list
        // are written.
        if (!SaveLibrary(true))
            return false;
    } else if (m_legacy && !m_libraryPath.trimmed().isEmpty()) {
        SaveLibrary(false);
    }
    writeFavorites();
    SaveSettings();
    frmLibs->SaveLibraryList();
    return true;
}

void TfrmMain::ActionList2Update()
{
    const bool editing = View->IsEditing() || FavView->IsEditing();
    // While a name is being edited in either grid, the Delete key must reach the editor; with the
    // shortcut left in place it would trigger the library command instead.
    if (frmLibs->atLib_Delete)
        frmLibs->atLib_Delete->setShortcut(editing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    setTextIfChanged(StatusPanels[1], m_library.Count() > 0 ? TranslateFormatQ("%d icons", {m_library.Count()}) : QString());
    setTextIfChanged(StatusPanels[2], IsModified() ? Translate(QStringLiteral("Modified")) : QString());
    const QString caption = TranslateCopyright(QStringLiteral("Zel Icon Library Manager")) + QStringLiteral(" 5");
    const QString title = QStringLiteral("%1 -- %2").arg(caption, DocumentName());
    if (windowTitle() != title)
        setWindowTitle(title);
    setTextIfChanged(lblLibTitle, DocumentName());
    // The combo chooses the format for Specific mode only, so it is disabled in the other view
    // modes.
    combFormats->setEnabled(m_model.ViewMode() == TVNIconList2::kSpecificMode);
    // The help hint fills the panel only when it is blank, so a message shown there stays until it
    // is cleared.
    if (StatusPanels[0]->text().trimmed().isEmpty())
        StatusPanels[0]->setText(Translate(QStringLiteral("For Help, press F1")));
    sbtnCloseFile->setEnabled(m_model.Count() > 0 || IsModified());
    updateFileActions();
    updateIconCommands();
}

void TfrmMain::RefreshView(bool RebuildFormats, bool ScrollToTop, TQVImageListView2 *view)
{
    if (!view)
        view = View;
    if (RebuildFormats && view != FavView) {
        FillFormatCombo();
        // In Specific mode the combo's choice decides the layout; when it applies nothing (an empty
        // library) the grid still has to forget the old one.
        if (m_model.ViewMode() == TVNIconList2::kSpecificMode && applyFormatSelection()) {
            // applyFormatSelection has already refreshed the main grid, so only the scrolling is
            // left to do before returning.
            if (ScrollToTop)
                View->ScrollToEdge(0);
            return;
        }
    }
    view->Refresh();
    if (ScrollToTop)
        view->ScrollToEdge(0);
}

void TfrmMain::FillFormatCombo()
{
    // Comes first, because the count and the formats read below are those of the rebuilt list.
    m_model.RebuildFormats();
    combFormats->clear();
    int selectIndex = 0;
    for (int i = 0; i < m_model.FormatCount(); ++i) {
        const ImageFormat &format = m_model.Formats(i);
        combFormats->addItem(QString::fromStdString(paneFormatLine({format.Width, format.Height, format.BitCount})), i);
        // Finds the format in use again after the rebuild: if it is now the third one, index 2 is
        // selected. If it is gone, or the mode is another, the selection falls to index 0.
        if (m_model.ViewMode() == TVNIconList2::kSpecificMode && format.Width == m_model.CustomWidth() &&
            format.Height == m_model.CustomHeight() && format.BitCount == m_model.CustomBitCount())
            selectIndex = i;
    }
    if (combFormats->count() > 0) {
        // While this is set, applyFormatSelection returns false, so selecting an entry here cannot
        // change the view mode.
        m_formatGuard = true;
        combFormats->setCurrentIndex(selectIndex);
        m_formatGuard = false;
    }
}

void TfrmMain::combFormatsSelect()
{
    applyFormatSelection();
}

bool TfrmMain::applyFormatSelection()
{
    if (m_formatGuard || combFormats->count() == 0 || combFormats->currentIndex() < 0)
        return false;
    // The item carries its index in the model's format list. It is checked against the current
    // count, as the model may have been rebuilt with fewer formats since the combo was filled.
    const int index = combFormats->currentData().toInt();
    if (index >= m_model.FormatCount())
        return false;
    const ImageFormat &format = m_model.Formats(index);
    m_model.SetViewMode(TVNIconList2::kSpecificMode, format.Width, format.Height, format.BitCount);
    View->Refresh();
    return true;
}

void TfrmMain::bringToFront()
{
    // Three steps: showNormal brings back a minimised window, raise puts it above the others, and
    // activateWindow asks for the keyboard focus.
    showNormal();
    raise();
    activateWindow();
}

namespace {

QStringList textLines(const QByteArray &data)
{
    QStringList lines;
    for (const std::string &line : handover::splitTextLines(std::string_view(data.constData(), data.size())))
        lines.append(QString::fromStdString(line));
    return lines;
}

} // namespace

void TfrmMain::serveHandovers(HandoverGate &gate)
{
    // With `this` as the context object, both connections end when the window is destroyed, even
    // if the gate lives on. An execute is taken whatever it is addressed to; a poke counts only
    // for the item kHandoverItem, ignoring case.
    connect(&gate, &HandoverGate::executeDelivered, this,
            [this](const QString &, quint16, const QByteArray &data) { ddeServerExecuteMacro(textLines(data)); });
    connect(&gate, &HandoverGate::pokeDelivered, this, [this](const QString &, const QString &item, quint16, const QByteArray &data) {
        if (item.compare(QLatin1String(kHandoverItem), Qt::CaseInsensitive) == 0)
            ddeServerItemPokeData(textLines(data));
    });
}

void TfrmMain::ddeServerExecuteMacro(const QStringList &Msg)
{
    for (const QString &line : Msg)
        OpenFile(line);
    // Done after the files are opened, and also when the message held no line, so an empty
    // hand-over just brings the window forward. The scheduled idle pass then brings title and
    // commands up to date.
    bringToFront();
    idleUpdater().schedule();
}

} // namespace zelicon
