// The shell of the main window around the document: its actions and bars built from the rows of
// fMain_Bars.cpp, the layout file, the navigation side and preview area toggles, the window's settings,
// its texts in the selected language, the status bar, the tool commands that extract icons or start the
// companion programs, the launchers and the commands that add libraries.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/document/DocumentRules.h"
#include "librarian/document/LibraryDocument.h"
#include "librarian/dialogs/fAddLib.h"
#include "librarian/dialogs/fExtractPathing.h"
#include "librarian/mainwindow/WindowLayout.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/panes/fIconSearchOpt.h"
#include "librarian/panes/fLibs.h"
#include "librarian/dialogs/fSearchFolder.h"
#include "librarian/dialogs/fSearchICL.h"

#include "base/AppPaths.h"
#include "core/bitmap/uBitmap.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"
#include "core/app/Launchers.h"
#include "core/app/MakeAction.h"
#include "core/ui/Product.h"
#include "core/ui/fAbout.h"
#include "core/ui/fCheckNew.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace zelicon::librarian {

namespace {

// LoadSettings and SaveSettings share these section names, so a change to one of them, or to a key
// used with it, leaves the values stored so far unread.
constexpr const char *kRecentSection = "Librarian_Recent";
constexpr const char *kFormSection = "Librarian_MainForm";
constexpr const char *kViewSection = "IconView";
// What the two fixed status panels take from the status bar.
constexpr int kFixedPanelsWidth = 150;

// Index 0 gives "FileName0". Both settings methods count from 0 up to kMaxRecentFiles - 1 and must
// build the key the same way.
std::string recentKey(int index) { return "FileName" + std::to_string(index); }

// The view mode a stored value gives: its lowest byte when that is 0, 1 or 2, else 1 (the Specific mode
// included, so a window closed in it starts in the Windows mode).
std::uint8_t storedViewMode(std::int32_t stored)
{
    // Only the lowest byte counts: a stored 0x102 gives 2 and is kept, while 3 gives 1, and so
    // does -1, whose lowest byte is 255.
    const std::uint8_t low = static_cast<std::uint8_t>(stored & 0xFF);
    return low <= 2 ? low : 1;
}

// One item of a bar: an action, a sub-menu or one of the two non-action items, with its group.
struct BarItem {
    // Items of one group stand together. fillBar puts a separator where the group changes, so the
    // number orders the items and also divides them.
    int group;
    // An item has either an action or a bar row, never both. fillBar tests the action first and
    // reads the bar row only when the action is null.
    QAction *action = nullptr;
    const MainBarRow *bar = nullptr;
};

// Pictures for the toolbars' buttons from the style, so the three bars fit one row beside each other.
const std::pair<QAction *TfrmMainWidgets::*, QStyle::StandardPixmap> kToolbarPictures[] = {
    {&TfrmMainWidgets::atFile_New, QStyle::SP_FileIcon},
    {&TfrmMainWidgets::atFile_Open, QStyle::SP_DialogOpenButton},
    {&TfrmMainWidgets::atFile_Save, QStyle::SP_DialogSaveButton},
    {&TfrmMainWidgets::atTool_Clean, QStyle::SP_TrashIcon},
    {&TfrmMainWidgets::atView_NavPane, QStyle::SP_DirIcon},
    {&TfrmMainWidgets::atView_Species, QStyle::SP_FileDialogDetailedView},
    {&TfrmMainWidgets::atView_All, QStyle::SP_FileDialogContentsView},
    {&TfrmMainWidgets::atView_Desktop, QStyle::SP_DesktopIcon},
    {&TfrmMainWidgets::atView_Windows, QStyle::SP_ComputerIcon},
    {&TfrmMainWidgets::atTool_Export, QStyle::SP_ArrowRight},
};

// The group of `bar` among a row's places; -1 when the row is not on it.
int groupOn(const MainActionRow &row, MainBar bar)
{
    // The first matching place wins, so a row stands at most once on a bar even if it named that
    // bar twice. Places of the None kind are passed over and never match.
    for (const BarPlace &place : row.places) {
        if (place.bar != MainBar::None && place.bar == bar)
            return place.group;
    }
    // Groups count from 0, which leaves -1 free to mean absence; fillBar tests for group >= 0.
    return -1;
}

} // namespace

// Makes the actions from the row tables. It must run before buildBars, which adds these actions to
// menus and tool bars through the same member pointers. No pictures are given here, since
// buildBars sets them from the style.
void TfrmMain::buildActions()
{
    std::vector<ActionRow<TfrmMainWidgets>> rows;
    for (const MainActionRow &row : mainActionRows())
        rows.push_back({row.action, row.caption, row.hint, row.shortcut, kNoPicture, row.name});
    const QList<QAction *> made = makeActions(*this, ui(), rows);
    for (qsizetype i = 0; i < made.size(); ++i) {
        // The tooltips are applyActionTexts' own: a runtime action's follows its caption.
        made[i]->setToolTip(QString());
        // The action and its row are matched by position alone, so the rows must be handed to
        // makeActions in the order of mainActionRows() and the result must keep that order.
        made[i]->setProperty("category", QString::fromLatin1(mainActionRows()[std::size_t(i)].category));
    }
    // Shortcuts work while the side or a bar is hidden.
    addActions(made);
}

// Ties each shell command to its handler. The lambdas read members such as frmLibs when the
// command runs, not when it is connected, so those panes need to exist only by then.
void TfrmMain::connectShellActions()
{
    // Qt flips the check mark of a checkable action before it emits triggered. The two handlers
    // therefore don't rely on the mark: they look at the pane itself and set the mark again
    // through updateShellActions.
    atView_NavPane->setCheckable(true);
    atView_Preview->setCheckable(true);
    connect(atView_NavPane, &QAction::triggered, this, &TfrmMain::atView_NavPaneExecute);
    connect(atView_Preview, &QAction::triggered, this, &TfrmMain::atView_PreviewExecute);
    connect(atTool_Files, &QAction::triggered, this, &TfrmMain::atTool_FilesExecute);
    connect(atTool_Folders, &QAction::triggered, this, &TfrmMain::atTool_FoldersExecute);
    connect(atTool_FromImage, &QAction::triggered, this, [this] { startCompanion(this, kConvertorProgram, {"-o"}); });
    connect(atTool_FromScnCap, &QAction::triggered, this, [this] { startCompanion(this, kConvertorProgram, {"-sc"}); });
    connect(atTool_FromWebPages, &QAction::triggered, this, [this] { startCompanion(this, kNetpickProgram); });
    connect(atFile_ImpHardDisk, &QAction::triggered, this, [this] { ShowSearchLibraries(*frmLibs); });
    // Both import actions, the one of the File group and the one of the Download menu, lead to the
    // same dialog.
    for (QAction *adding : {atFile_ImpFiles, atDown_Import})
        connect(adding, &QAction::triggered, this, [this] { ShowAddLibraries(*frmLibs, this); });
    connect(atDown_ZelSoft, &QAction::triggered, this, &TfrmMain::atDown_ZelSoftExecute);
    connect(atHelp_Help, &QAction::triggered, this, &TfrmMain::atHelp_HelpExecute);
    connect(atHelp_CheckNew, &QAction::triggered, this, [] { ShowCheckNew(); });
    connect(atHelp_SendEmail, &QAction::triggered, this, &TfrmMain::atHelp_SendEmailExecute);
    connect(atHelp_Home, &QAction::triggered, this, &TfrmMain::atHelp_HomeExecute);
    connect(atHelp_About, &QAction::triggered, this, [] { ShowAbout(); });
    connectLaunchers(this, productLaunchers(ui()));
}

// Works in two passes: first every menu and tool bar is created and named, then each is filled.
// fillBar finds a sub-menu by its object name, so filling a parent in the first pass could miss a
// sub-menu whose row comes later. The actions, the recent file actions and combFormats must exist
// before this runs.
void TfrmMain::buildBars()
{
    for (const MainBarRow &bar : mainBarRows()) {
        const QString name = QString::fromLatin1(bar.name);
        const QString caption = QString::fromUtf8(bar.caption ? bar.caption : "");
        if (bar.kind == BarKind::Menu) {
            // Menus enter the menu bar in the order of their rows. A sub-menu is only created with
            // the window as its parent, and gets its place when fillBar reaches the menu that
            // holds it.
            menuBar()->addMenu(caption)->setObjectName(name);
        } else if (bar.kind == BarKind::SubMenu) {
            (new QMenu(caption, this))->setObjectName(name);
        } else if (bar.kind == BarKind::ToolBar) {
            auto *toolBar = new QToolBar(caption, this);
            toolBar->setObjectName(name);
            addToolBar(Qt::TopToolBarArea, toolBar);
        }
    }
    for (const MainBarRow &bar : mainBarRows()) {
        if (bar.kind == BarKind::Menu || bar.kind == BarKind::SubMenu)
            fillBar(bar, Menu(bar.name));
        else if (bar.kind == BarKind::ToolBar)
            fillBar(bar, ToolBar(bar.name));
    }
    // Setting the picture on the action shows it wherever the action appears, on a menu as well as
    // on a tool bar.
    for (const auto &[action, picture] : kToolbarPictures)
        (this->*action)->setIcon(style()->standardIcon(picture));
    // These lookups go by object name and give null if the rows no longer hold that name, so the
    // names here and in the rows must change together. The layout is restored last, when every
    // tool bar exists and is named.
    tbStand = ToolBar("tbStand");
    tbView = ToolBar("tbView");
    tbExtractExport = ToolBar("tbExtractExport");
    restoreLayout();
}

// Gathers what belongs on one bar, orders it by group and adds it. With actions in groups 0 and 2
// and a sub-menu in group 0, the result is the action, the sub-menu, a separator and the second
// action.
void TfrmMain::fillBar(const MainBarRow &bar, QWidget *container)
{
    std::vector<BarItem> items;
    for (const MainActionRow &row : mainActionRows()) {
        const int group = groupOn(row, bar.id);
        if (group >= 0)
            items.push_back({group, this->*row.action, nullptr});
    }
    for (const MainBarRow &child : mainBarRows()) {
        if (child.place.bar != MainBar::None && child.place.bar == bar.id)
            items.push_back({child.place.group, nullptr, &child});
    }
    // The sort must be stable: inside a group the items keep the order they were gathered in,
    // which is actions in row order first and then child bars in row order.
    std::stable_sort(items.begin(), items.end(), [](const BarItem &a, const BarItem &b) { return a.group < b.group; });

    // One of these two casts gives null, depending on the container. A sub-menu row must therefore
    // be placed on a menu and the format list on a tool bar, because their branches below use that
    // pointer without a test.
    auto *menu = qobject_cast<QMenu *>(container);
    auto *toolBar = qobject_cast<QToolBar *>(container);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const BarItem &item = items[i];
        // Comparing with the item before puts separators only between groups, never at the start
        // or the end, and a gap in the group numbers still gives just one.
        if (i > 0 && item.group != items[i - 1].group)
            menu ? menu->addSeparator() : toolBar->addSeparator();
        if (item.action) {
            container->addAction(item.action);
        } else if (item.bar->kind == BarKind::SubMenu) {
            menu->addMenu(Menu(item.bar->name));
        } else if (item.bar->kind == BarKind::RecentFiles) {
            for (QAction *recent : atFile_Recent)
                container->addAction(recent);
        } else if (item.bar->kind == BarKind::FormatList) {
            // The tool bar becomes the owner of the combo box. The name goes to the action that
            // addWidget returns, not to the combo box itself.
            toolBar->addWidget(combFormats)->setObjectName(QString::fromLatin1(item.bar->name));
        }
    }
}

// Searches all descendants of the window for the object name buildBars gave. The result is null
// for an unknown name and also for a name that belongs to a tool bar, because the type must match
// too.
QMenu *TfrmMain::Menu(const char *name) const
{
    return findChild<QMenu *>(QString::fromLatin1(name));
}

QToolBar *TfrmMain::ToolBar(const char *name) const
{
    return findChild<QToolBar *>(QString::fromLatin1(name));
}

QString TfrmMain::LayoutFileName()
{
    return QString::fromStdString(AppPaths::dataFile(std::string(kLibrarianProgram) + ".ini"));
}

// Uses the same file name and layout version as saveLayout, so the two calls must be changed as a
// pair.
void TfrmMain::restoreLayout()
{
    restoreWindowLayout(*this, LayoutFileName().toStdString(), kMainLayoutVersion);
}

void TfrmMain::saveLayout() const
{
    saveWindowLayout(*this, LayoutFileName().toStdString(), kMainLayoutVersion);
}

// Sets the texts of the window again and then passes the call on to the panes. It looks up menus
// and reads actions, so the bars have to be built first.
void TfrmMain::ApplyLanguage()
{
    setWindowTitle(TranslateCopyright(QStringLiteral("Zel Icon Library Manager")) + QStringLiteral(" 5"));
    const char *pages[] = {"Libraries", "Search", "Favorites"};
    // The names are matched to the tabs by position. A fourth tab would read past the array, so a
    // new page needs its name added here in tab order.
    for (int i = 0; i < pgNav->count(); ++i)
        pgNav->setTabText(i, Translate(QString::fromLatin1(pages[i])));
    lblPreview->setText(Translate(QStringLiteral("Preview")));
    applyActionTexts();
    for (const MainBarRow &bar : mainBarRows()) {
        if (!bar.translated)
            continue;
        // The lookup finds menus only, so the row of a tool bar marked as translated is passed
        // over here.
        if (QMenu *menu = Menu(bar.name))
            menu->setTitle(Translate(QString::fromUtf8(bar.caption)));
    }
    translateFileActions();
    frmLibs->ApplyLanguage();
    frmSearch->ApplyLanguage();
    frmPreview->ApplyLanguage();
}

// Gives each action its texts by the kind its row names, and then derives the tooltip. The text is
// always translated from the row and not from what the action shows now, so the language can be
// switched repeatedly.
void TfrmMain::applyActionTexts()
{
    // A row can name another key for the translation; without one the caption itself is the key,
    // ampersand included.
    const auto translatedCaption = [](const MainActionRow &row) {
        return Translate(QString::fromUtf8(row.captionKey ? row.captionKey : row.caption));
    };
    for (const MainActionRow &row : mainActionRows()) {
        QAction *action = this->*row.action;
        switch (row.texts) {
        case ActionTexts::Translated:
            action->setText(translatedCaption(row));
            action->setStatusTip(Translate(QString::fromUtf8(row.hint)));
            break;
        case ActionTexts::CaptionOnly:
            action->setText(translatedCaption(row));
            break;
        case ActionTexts::Twin:
            // A twin borrows the caption of its main row, so the two can't differ. If that row
            // isn't found, the text the action was made with stays.
            if (const MainActionRow *main = findMainAction(row.twin))
                action->setText(translatedCaption(*main));
            break;
        case ActionTexts::HomeLink:
            action->setText(translatedCaption(row));
            action->setStatusTip(Translate(QStringLiteral("Go to")) + QLatin1Char(' ') +
                                 TranslateUrl(QString::fromLatin1(kHomePageAddress)));
            break;
        case ActionTexts::Fixed:
        case ActionTexts::Runtime:
            break;
        }
        // The tooltip comes after the switch because it is taken from the new status tip, or from
        // the caption without ampersands when there is no tip. text() returns a copy, so the
        // action itself keeps its mnemonic.
        if (row.texts != ActionTexts::Runtime)
            action->setToolTip(action->statusTip().isEmpty() ? action->text().remove(QLatin1Char('&')) : action->statusTip());
    }
}

void TfrmMain::UpdateProductActions() { showPresentLaunchers(productLaunchers(ui()), kLibrarianProgram); }

// Puts the stored state into the document, the panes and the model. The sizes are read even for a
// hidden pane, so that showing it later gives it its former size.
void TfrmMain::LoadSettings()
{
    // Paths are compared exactly, as Linux names them.
    QStringList recent;
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        // Blank entries and repeats are dropped and the gaps close up: stored values "a", "", "a",
        // "b" give the list "a", "b".
        const QString path = QString::fromStdString(Config().GetString(kRecentSection, recentKey(i)));
        if (!path.trimmed().isEmpty() && !recent.contains(path))
            recent.append(path);
    }
    m_document->setRecent(recent);
    paneLeft->setHidden(!Config().GetBool(kFormSection, "NavigatePane"));
    m_navWidth = Config().GetInt(kFormSection, "LibListWidth");
    applyNavWidth();
    panePreviewParent->setHidden(!Config().GetBool(kFormSection, "PreviewPane"));
    m_previewHeight = Config().GetInt(kFormSection, "PreviewPane_Height");
    applyPreviewHeight();
    m_model.SetViewMode(storedViewMode(Config().GetInt(kViewSection, "ViewMode")), 0, 0, 0);
    m_model.SetBackColor(static_cast<std::uint32_t>(Config().GetInt(kViewSection, "BackColor")));
    // The colour is read back from the model, which has already converted the stored value, so
    // preview and grid use the same one.
    frmPreview->SetBackColor(m_model.BackColor);
}

// Writes what LoadSettings reads. The sizes come from navWidth and previewHeight, which fall back
// to the remembered values when a pane isn't on screen.
void TfrmMain::SaveSettings()
{
    const QStringList &recent = Recent();
    // Every slot is written, the spare ones with an empty text. Otherwise paths of an earlier,
    // longer list would return at the next start.
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const bool present = i < recent.size() && !recent.at(i).trimmed().isEmpty();
        Config().SetString(kRecentSection, recentKey(i), present ? recent.at(i).trimmed().toStdString() : "");
    }
    Config().SetBool(kFormSection, "NavigatePane", !paneLeft->isHidden());
    Config().SetInt(kFormSection, "LibListWidth", navWidth());
    Config().SetBool(kFormSection, "PreviewPane", !panePreviewParent->isHidden());
    Config().SetInt(kFormSection, "PreviewPane_Height", previewHeight());
    // The top bit of the byte is dropped, so 0x82 would be stored as 2. Which modes are taken up
    // again is decided by storedViewMode on loading.
    Config().SetInt(kViewSection, "ViewMode", m_model.ViewMode() & 0x7F);
    // rgb() carries the opacity in its top byte, which the mask removes: 0xFFFF8000 becomes
    // 0xFF8000. The value is stored as a signed number and LoadSettings casts it back.
    Config().SetInt(kViewSection, "BackColor",
                    static_cast<std::int32_t>(windowsColourFromRgb(m_model.BackColor.rgb() & 0xFFFFFF)));
}

// Asks the splitter only while the pane is really on screen; a hidden pane has no useful size
// there, so the last remembered width is returned.
int TfrmMain::navWidth() const
{
    if (!paneLeft->isHidden() && paneLeft->width() > 0 && Splitter1->isVisible())
        return Splitter1->sizes().value(0, m_navWidth);
    return m_navWidth;
}

// Same rule as navWidth, but the preview is the second part of its splitter, hence index 1.
int TfrmMain::previewHeight() const
{
    if (!panePreviewParent->isHidden() && panePreviewParent->isVisible())
        return splPreview->sizes().value(1, m_previewHeight);
    return m_previewHeight;
}

void TfrmMain::applyNavWidth()
{
    // The second part gets at least 1 even if the stored width exceeds the window. With a window
    // of 1000 and a pane of 200 the sizes are 200 and 800; sums that don't fit are scaled by the
    // splitter.
    Splitter1->setSizes({m_navWidth, std::max(1, width() - m_navWidth)});
}

void TfrmMain::applyPreviewHeight()
{
    splPreview->setSizes({std::max(1, splPreview->height() - m_previewHeight), m_previewHeight});
}

// The width must be taken before the pane is hidden, since navWidth can't measure it afterwards,
// and it is applied only after the pane is shown again.
void TfrmMain::atView_NavPaneExecute()
{
    const bool show = paneLeft->isHidden();
    if (!show)
        m_navWidth = navWidth();
    paneLeft->setHidden(!show);
    if (show)
        applyNavWidth();
    updateShellActions();
}

void TfrmMain::atView_PreviewExecute()
{
    // The preview can be toggled only while the navigation side is shown. updateShellActions
    // disables the action in that case, and this test holds for direct calls too.
    if (paneLeft->isHidden())
        return;
    const bool show = panePreviewParent->isHidden();
    if (!show)
        m_previewHeight = previewHeight();
    panePreviewParent->setHidden(!show);
    if (show)
        applyPreviewHeight();
    updateShellActions();
}

// Uses isHidden and not isVisible, so the marks are right even before the window itself is shown.
void TfrmMain::updateShellActions()
{
    atView_NavPane->setChecked(!paneLeft->isHidden());
    atView_Preview->setEnabled(!paneLeft->isHidden());
    atView_Preview->setChecked(!panePreviewParent->isHidden());
}

void TfrmMain::PreviewChanged()
{
    RefreshView(true, false);
}

void TfrmMain::StatusBar1Resize()
{
    const int barWidth = statusBar()->width();
    // A bar 800 wide leaves 650 for the first panel. At 150 or less the former maximum stays, as
    // the difference would be zero or negative.
    if (barWidth > kFixedPanelsWidth)
        StatusPanels[0]->setMaximumWidth(barWidth - kFixedPanelsWidth);
}

// Only watches: the event is passed on in every case, so the status bar still handles its own
// resize.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == statusBar() && event->type() == QEvent::Resize)
        StatusBar1Resize();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::atTool_FilesExecute()
{
    const QStringList files = chooseOpenFiles(this, Translate(QStringLiteral("Extract icons from files")), QString(),
                                              dialogFilter(QString::fromStdString(IconIO().GetFilter(0))));
    if (!files.isEmpty())
        AddFiles(files, View);
}

// The extraction runs inside the document's add, which hands over the icon list, so the list isn't
// changed without the document taking part. Cancelling the folder choice leaves everything as it
// is.
void TfrmMain::atTool_FoldersExecute()
{
    QString folder;
    bool includeSub = false;
    if (!PickExtractFolder(folder, includeSub))
        return;
    m_document->add([&](TQVIconList &icons) { ExtractIconsFromFolder(icons, folder, includeSub); });
    idleUpdater().schedule();
}

} // namespace zelicon::librarian
