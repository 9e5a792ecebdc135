#include "fMain.h"

#include "librarian/document/DocumentLoader.h"
#include "librarian/document/DocumentRules.h"
#include "librarian/document/LibraryDocument.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/panes/fIconSearchOpt.h"
#include "librarian/panes/fLibs.h"
#include "librarian/dialogs/fShellEdit.h"
#include "librarian/model/uImageFormats.h"
#include "librarian/views/uImageListView2.h"

#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/app/HandoverGate.h"
#include "core/app/IdleUpdater.h"
#include "core/app/fDDEClient.h"
#include "platform/HandoverWire.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <random>

namespace zelicon::librarian {

namespace {

// The two fixed panels of the status bar.
constexpr int kStatusPanelWidth = 75;

QWidget *panel(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A column that lays out `holder`'s children edge to edge, with no margins and no spacing.
QVBoxLayout *bareColumn(QWidget *holder)
{
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A child that fills `holder`, with no margins.
void fill(QWidget *holder, QWidget *child)
{
    bareColumn(holder)->addWidget(child);
}

// The row of a pane's title bar `bar`: its caption `label` takes the room, the buttons added after it sit at the right.
QHBoxLayout *titleRow(QWidget *bar, QLabel *&label)
{
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 1, 1, 1);
    label = new QLabel(bar);
    layout->addWidget(label, 1);
    return layout;
}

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
    if (Languages() == m_languages.get())
        setLanguages(nullptr);
}

void TfrmMain::FormCreate(const QStringList &arguments)
{
    std::srand(std::random_device{}());
    m_formatGuard = false;
    m_activated = false;
    m_languages = std::make_unique<TLanguages>("lan");
    setLanguages(m_languages.get());
    IconIO().Init(Config().FileName());
    // The read is made with the registry's options file; the language is chosen before the first read
    // begins, as the read translates its texts on its thread.
    m_document = std::make_unique<LibraryDocument>(
        [optionsFile = IconIO().OptionsFile](const QString &file) { return readDocumentFile(file, optionsFile); });
    m_languages->Select(Config().GetString("General", "Language"));
    // The file the program was started on is read while the window is built; opening it below takes
    // that read.
    if (const QString given = arguments.isEmpty() ? QString() : documentPath(arguments.first()); !given.isEmpty())
        m_document->readAhead(given);
    // The grid's source follows the document before anyone else does: the window's own followers find the
    // entries already up to date.
    m_model.SetDocument(m_document.get());
    m_favModel.SetIconList(&m_favorites);
    readFavorites();
    buildFrame();
    buildActions();
    buildFileActions();
    connectShellActions();
    buildBars();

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
    LoadSettings();
    ApplyLanguage();
    followDocument();
    if (!arguments.isEmpty())
        OpenFile(arguments.first());
    m_document->dropReadAhead();  // none when the open took it
    UpdateProductActions();
    pgNav->setCurrentIndex(0);
    idleUpdater().add(this, [this] { ActionList2Update(); });
    ActionList2Update();
}

void TfrmMain::buildFrame()
{
    setWindowTitle(QStringLiteral("Zel Icon Library Manager 5"));
    setMinimumSize(300, 200);
    resize(779, 465);
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());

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
    pgNav->addTab(panel(pgNav, "Page1"), QString());
    pnlSearch = panel(pgNav, "pnlSearch");
    pgNav->addTab(pnlSearch, QString());
    paneFav = panel(pgNav, "paneFav");
    pgNav->addTab(paneFav, QString());

    panePreviewParent = panel(splPreview, "panePreviewParent");
    auto *previewLayout = bareColumn(panePreviewParent);
    pnl1 = panel(panePreviewParent, "pnl1");
    auto *pnl1Layout = titleRow(pnl1, lblPreview);
    btnEditor1 = new QToolButton(pnl1);
    btnEditor1->setObjectName("btnEditor1");
    btnEditor1->setAutoRaise(true);
    btnEditor1->setText(QStringLiteral("x"));
    connect(btnEditor1, &QToolButton::clicked, this, &TfrmMain::atView_PreviewExecute);
    pnl1Layout->addWidget(btnEditor1);
    previewLayout->addWidget(pnl1);
    panePreview = panel(panePreviewParent, "panePreview");
    panePreview->setMinimumHeight(161);
    previewLayout->addWidget(panePreview, 1);
    splPreview->addWidget(pgNav);
    splPreview->addWidget(panePreviewParent);
    splPreview->setStretchFactor(0, 1);

    paneClient = panel(Splitter1, "paneClient");
    auto *clientLayout = bareColumn(paneClient);
    paneLibTitle = panel(paneClient, "paneLibTitle");
    auto *titleLayout = titleRow(paneLibTitle, lblLibTitle);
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
    Splitter1->setSizes({250, 529});

    // Panel 0 (help, selection text and hints) stretches; the icon count and "Modified" keep their place
    // at the right.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 0) {
            statusBar()->addWidget(StatusPanels[i], 1);
            continue;
        }
        StatusPanels[i]->setAlignment(Qt::AlignCenter);
        StatusPanels[i]->setFixedWidth(kStatusPanelWidth);
        statusBar()->addPermanentWidget(StatusPanels[i]);
    }
    statusBar()->installEventFilter(this);
    // A read's progress: the file's read is one step, so the bar shows the work, not a fraction.
    m_loadProgress = new QProgressBar(statusBar());
    m_loadProgress->setObjectName("LoadProgress");
    m_loadProgress->setRange(0, 0);
    m_loadProgress->setFixedWidth(kStatusPanelWidth);
    m_loadProgress->setVisible(false);
    statusBar()->addWidget(m_loadProgress);

    // The toolbar "View" takes it when the bars are built.
    combFormats = new QComboBox(this);
    combFormats->setObjectName("combFormats");
    combFormats->setFixedWidth(113);
    connect(combFormats, &QComboBox::activated, this, [this] { combFormatsSelect(); });
}

void TfrmMain::CreatePanes()
{
    frmLibs = new TfrmLibs(pgNav->widget(0));
    frmLibs->setWindowFlags(Qt::Widget);
    fill(pgNav->widget(0), frmLibs);
    connect(frmLibs, &TfrmLibs::openLibraryRequested, this, &TfrmMain::LibsOpenLibrary);
    connect(frmLibs, &TfrmLibs::libraryRenamed, this, &TfrmMain::libraryRenamed);
    frmLibs->show();

    // At the window's initial height the page is shorter than the pane: it scrolls rather than squeeze
    // the check boxes away.
    auto *searchScroll = new QScrollArea(pnlSearch);
    searchScroll->setFrameShape(QFrame::NoFrame);
    searchScroll->setWidgetResizable(true);
    fill(pnlSearch, searchScroll);
    frmSearch = new TfrmIconSearchOpt;
    searchScroll->setWidget(frmSearch);
    connect(frmSearch, &TfrmIconSearchOpt::searchAccepted, this, &TfrmMain::SearchLibraries);
    frmSearch->show();

    frmPreview = new TfrmIconPreview(panePreview);
    fill(panePreview, frmPreview);
    connect(frmPreview, &TfrmIconPreview::imageListChanged, this, &TfrmMain::PreviewChanged);
    connect(frmPreview, &TfrmIconPreview::gridRepaintWanted, this, [this] { View->update(); });
    frmPreview->show();
    frmPreview->ShowIcon(nullptr);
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
    m_activated = true;
    frmLibs->LoadLibraryList();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_closeSettled && !FormClose()) {
        event->ignore();
        return;
    }
    m_closeSettled = true;
    event->accept();
}

bool TfrmMain::FormClose()
{
    // While a read runs, the document shown was settled when that open began; the read is dropped.
    const bool settled = IsLoading();
    m_openQueue.clear();
    cancelLoad();
    if (!settled && !settleDocument())
        return false;
    writeFavorites();
    SaveSettings();
    saveLayout();
    frmLibs->SaveLibraryList();
    return true;
}

void TfrmMain::ActionList2Update()
{
    const bool editing = View->IsEditing() || FavView->IsEditing();
    if (frmLibs->atLib_Delete)
        frmLibs->atLib_Delete->setShortcut(editing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
    const int iconCount = Library().Count();
    setTextIfChanged(StatusPanels[1], iconCount > 0 ? TranslateFormatQ("%d icons", {iconCount}) : QString());
    setTextIfChanged(StatusPanels[2], IsModified() ? Translate(QStringLiteral("Modified")) : QString());
    const QString caption = TranslateCopyright(QStringLiteral("Zel Icon Library Manager")) + QStringLiteral(" 5");
    const QString title = QStringLiteral("%1 -- %2").arg(caption, DocumentName());
    if (windowTitle() != title)
        setWindowTitle(title);
    setTextIfChanged(lblLibTitle, DocumentName());
    combFormats->setEnabled(m_model.ViewMode() == TVNIconList2::kSpecificMode && !isDocumentBusy());
    if (IsLoading())
        setTextIfChanged(StatusPanels[0], loadingText());
    else if (StatusPanels[0]->text().trimmed().isEmpty())
        StatusPanels[0]->setText(Translate(QStringLiteral("For Help, press F1")));
    sbtnCloseFile->setEnabled((m_model.Count() > 0 || IsModified()) && !isDocumentBusy());
    updateFileActions();
    updateIconCommands();
    updateShellActions();
}

void TfrmMain::RefreshView(bool RebuildFormats, bool ScrollToTop, TQVImageListView2 *view)
{
    if (!view)
        view = View;
    if (RebuildFormats && view != FavView) {
        m_model.RebuildFormats();
        FillFormatCombo();
        // In Specific mode the combo's choice decides the layout; when it applies nothing (an empty
        // library) the grid still has to forget the old one.
        if (m_model.ViewMode() == TVNIconList2::kSpecificMode && applyFormatSelection()) {
            if (ScrollToTop)
                View->ScrollToEdge(0);
            return;
        }
    }
    view->Refresh();
    if (ScrollToTop)
        view->ScrollToEdge(0);
}

void TfrmMain::showFormats()
{
    FillFormatCombo();
    // In Specific mode the combo's choice decides the layout.
    if (m_model.ViewMode() == TVNIconList2::kSpecificMode)
        applyFormatSelection();
}

void TfrmMain::FillFormatCombo()
{
    combFormats->clear();
    int selectIndex = 0;
    for (int i = 0; i < m_model.FormatCount(); ++i) {
        const ImageFormat &format = m_model.Formats(i);
        combFormats->addItem(QString::fromStdString(paneFormatLine({format.Width, format.Height, format.BitCount})), i);
        if (m_model.ViewMode() == TVNIconList2::kSpecificMode && format.Width == m_model.CustomWidth() &&
            format.Height == m_model.CustomHeight() && format.BitCount == m_model.CustomBitCount())
            selectIndex = i;
    }
    if (combFormats->count() > 0) {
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
    showNormal();
    raise();
    activateWindow();
}

void TfrmMain::serveHandovers(HandoverGate &gate)
{
    m_handoverGate = &gate;
    connect(&gate, &HandoverGate::executeDelivered, this,
            [this](const QString &, quint16, const QByteArray &data) {
                ddeServerExecuteMacro(handedOverPaths(std::string_view(data.constData(), data.size())));
            });
    connect(&gate, &HandoverGate::pokeDelivered, this, [this](const QString &, const QString &item, quint16, const QByteArray &data) {
        if (item.compare(QLatin1String(kHandoverItem), Qt::CaseInsensitive) == 0)
            ddeServerItemPokeData(handedOverPaths(std::string_view(data.constData(), data.size())));
    });
}

void TfrmMain::ddeServerExecuteMacro(const QStringList &Msg)
{
    // Each file in turn, after those of earlier hand-overs: the next one's read begins when the one
    // before has ended.
    m_openQueue += Msg;
    openQueued();
    bringToFront();
    idleUpdater().schedule();
}

} // namespace zelicon::librarian
