// The rows of the main window's bars, and all its action rows in menu order (see fMain_Bars.h for how they
// are read).

#include "fMain_Bars.h"

#include "fMain.h"

#include <vector>

namespace zelicon::librarian {

namespace {

using B = MainBar;


// Inside a group the bar rows follow the actions, so mfShell at {Edit, 0} comes below
// atIcon_UserShell, which has the same place. The toolbar ids double as places for other rows:
// combFormats sits in group 1 of ViewBar.
const MainBarRow kBars[] = {
    {B::File, "mfLibrary", BarKind::Menu, "&File", true, {}},
    {B::Edit, "mfIcon", BarKind::Menu, "&Edit", true, {}},
    {B::ExtractExport, "ExtractExport1", BarKind::Menu, "&Extract && Export", true, {}},
    {B::Download, "mfDownload", BarKind::Menu, "&Download", true, {}},
    {B::Tools, "mfTools", BarKind::Menu, "&Tools", true, {}},
    {B::View, "mfView", BarKind::Menu, "&View", true, {}},
    {B::Help, "mfHelp", BarKind::Menu, "&Help", true, {}},
    {B::AddToLibraries, "I1", BarKind::SubMenu, "Add to libraries", false, {B::File, 2}},
    {B::None, "atFile_Recent", BarKind::RecentFiles, nullptr, false, {B::File, 4}},
    {B::Shell, "mfShell", BarKind::SubMenu, "She&ll", true, {B::Edit, 0}},
    {B::ArrangeBy, "mfView_Language", BarKind::SubMenu, "Arrange Icons by", true, {B::View, 1}},
    {B::StandardBar, "tbStand", BarKind::ToolBar, "Stand", false, {}},
    {B::ViewBar, "tbView", BarKind::ToolBar, "View", false, {}},
    {B::None, "combFormats", BarKind::FormatList, nullptr, false, {B::ViewBar, 1}},
    {B::ExtractExportBar, "tbExtractExport", BarKind::ToolBar, "Extract & Export", false, {}},
};

} // namespace

std::span<const MainActionRow> mainActionRows()
{
    // Joined on the first call and not changed afterwards, so the spans and row pointers handed
    // out stay valid while the program runs. The order of the parts counts: it decides which
    // action comes first when two units put actions in one group.
    static const std::vector<MainActionRow> rows = [] {
        std::vector<MainActionRow> all;
        for (std::span<const MainActionRow> part :
             {fileActionRows(), editActionRows(), toolActionRows(), viewActionRows(), favoriteActionRows(), helpActionRows()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return rows;
}

std::span<const MainBarRow> mainBarRows() { return kBars; }

const MainActionRow *findMainAction(std::string_view name)
{
    // The match is exact and case-sensitive, and the first hit wins. An unknown name gives null,
    // which the caller has to check.
    for (const MainActionRow &row : mainActionRows()) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

} // namespace zelicon::librarian
