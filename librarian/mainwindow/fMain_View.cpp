// The View commands of the main window that act on its grid: the four view modes, sorting and the
// background colour.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/panes/fIconPreview.h"
#include "librarian/views/uImageListView2.h"

#include "core/bitmap/uBitmap.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"

#include <QAction>

namespace zelicon::librarian {

namespace {

// The format every mode but Specific is set with.
constexpr std::uint16_t kModeSide = 32;
// Passed together with the side of 32 on each change of mode, even to Specific, where
// combFormatsSelect runs straight afterwards.
constexpr std::uint16_t kModeBitCount = 8;

} // namespace

// Connects the View commands. The four mode actions aren't put into a group here, so Qt itself
// flips only the mark of the one that was clicked.
void TfrmMain::buildViewCommands()
{
    for (QAction *mode : {atView_Desktop, atView_Windows, atView_All, atView_Species})
        mode->setCheckable(true);
    connect(atView_Desktop, &QAction::triggered, this, [this] { atView_ModeExecute(TVNIconList2::kDesktopMode); });
    connect(atView_Windows, &QAction::triggered, this, [this] { atView_ModeExecute(TVNIconList2::kWindowsMode); });
    connect(atView_All, &QAction::triggered, this, [this] { atView_ModeExecute(TVNIconList2::kRawMode); });
    connect(atView_Species, &QAction::triggered, this, [this] { atView_ModeExecute(TVNIconList2::kSpecificMode); });
    // The numbers are the sort kinds the model takes: 1 by name, 2 by image count and 3 by format.
    // Kind 3 has a condition of its own in atView_SortExecute.
    connect(atView_SortName, &QAction::triggered, this, [this] { atView_SortExecute(1); });
    connect(atView_SortImageCount, &QAction::triggered, this, [this] { atView_SortExecute(2); });
    connect(atView_SortFormat, &QAction::triggered, this, [this] { atView_SortExecute(3); });
    connect(atView_BackColor, &QAction::triggered, this, &TfrmMain::atView_BackColorExecute);
}

// The model changes first, because both ways of updating the view depend on its new mode. The idle
// update is scheduled last, when the mode is settled.
void TfrmMain::atView_ModeExecute(std::uint8_t Mode)
{
    m_model.SetViewMode(Mode, kModeSide, kModeSide, kModeBitCount);
    // Specific mode needs a chosen format, so the selection of the format list is applied here in
    // place of the plain refresh.
    if (Mode == TVNIconList2::kSpecificMode)
        combFormatsSelect();
    else
        View->Refresh();
    idleUpdater().schedule();
}

void TfrmMain::atView_SortExecute(std::uint8_t Kind)
{
    // Sorting by format compares one particular format, which is chosen only in Specific mode. In
    // Raw mode, for example, kind 3 returns with the order and the selection untouched.
    if (Kind == 3 && m_model.ViewMode() != TVNIconList2::kSpecificMode)
        return;
    m_model.Sort(Kind);
    // After the sort the same position holds another icon, so the view is redrawn and moved to its
    // start before the change of selection is handled.
    View->Refresh();
    View->ScrollToEdge(0);
    ViewSelectedChange();
}

void TfrmMain::atView_BackColorExecute()
{
    // The dialog starts from the present colour. No value means that it was cancelled, and then
    // neither the grid nor the preview is touched.
    const std::optional<QColor> colour = chooseColour(this, Translate(QStringLiteral("Change background color...")), m_model.BackColor);
    if (!colour)
        return;
    // The mask removes the opacity byte before the conversion, as SaveSettings does, so a colour
    // is the same after a restart.
    m_model.SetBackColor(windowsColourFromRgb(colour->rgb() & 0xFFFFFF));
    // Reading the colour back from the model keeps the preview and the grid alike. It is set
    // before the call on the preview's format list, so that call already finds the new colour.
    frmPreview->SetBackColor(m_model.BackColor);
    frmPreview->combFormatsCloseUp();
    // The icons and their order are unchanged, so the grid only has to be painted again and not
    // refreshed as after a sort.
    View->Invalidate();
}

namespace {

using T = ActionTexts;
using B = MainBar;
using W = TfrmMainWidgets;

// The rows of the View menu's actions (fMain_Bars.h tells how they are read).
const MainActionRow kViewActions[] = {
    {&W::atView_Species, "atView_Species", "&Specific mode", "", "Displays specific image", "View", T::Translated, nullptr,
     nullptr, {{B::View, 0}, {B::ViewBar, 2}}},
    {&W::atView_All, "atView_All", "&Raw mode", "", "Displays all image formats included in each icon", "View",
     T::Translated, nullptr, nullptr, {{B::View, 0}, {B::ViewBar, 2}}},
    {&W::atView_Desktop, "atView_Desktop", "&Desktop mode (Large)", "", "Displays a large icon", "View", T::Translated,
     nullptr, nullptr, {{B::View, 0}, {B::ViewBar, 2}}},
    {&W::atView_Windows, "atView_Windows", "&Windows mode (Large && Small)", "", "Displays both large and small icons",
     "View", T::Translated, nullptr, nullptr, {{B::View, 0}, {B::ViewBar, 2}}},
    {&W::atView_SortName, "atView_SortName", "&Name", "", "Sorts items by name", "View", T::Translated, nullptr, nullptr,
     {{B::ArrangeBy, 0}}},
    {&W::atView_SortImageCount, "atView_SortImageCount", "Image Count", "", "Sorts items by images count", "View",
     T::Translated, nullptr, nullptr, {{B::ArrangeBy, 0}}},
    {&W::atView_SortFormat, "atView_SortFormat", "Icon Format", "", "Sorts items by specific image format", "View",
     T::Translated, nullptr, nullptr, {{B::ArrangeBy, 0}}},
    {&W::atView_NavPane, "atView_NavPane", "&Navigation Pane", "Ctrl+Shift+N", "Shows the Navigation Pane", "View",
     T::Translated, "Navigation Pane", nullptr, {{B::View, 2}, {B::ViewBar, 0}}},
    {&W::atView_Preview, "atView_Preview", "&Preview Pane", "Ctrl+Shift+P", "Shows the Icon Preview Pane", "View",
     T::Translated, "Preview Pane", nullptr, {{B::View, 2}}},
    {&W::atView_BackColor, "atView_BackColor", "Change &Background Color...", "", "Change background color...", "View",
     T::Translated, nullptr, nullptr, {{B::View, 3}}},
};

} // namespace

// Gives a view of the constant table without copying it. The order of its rows matters, since
// fillBar keeps it inside each group.
std::span<const MainActionRow> viewActionRows() { return kViewActions; }

} // namespace zelicon::librarian
