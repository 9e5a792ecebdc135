// The rows of the main window's actions and bars (see fMain_Bars.h for how they are read).

#include "fMain_Bars.h"

#include "fMain.h"

#include "core/ui/Product.h"

namespace zelicon {

namespace {

using T = ActionTexts;
using W = TfrmMainWidgets;
using B = MainBar;

const MainActionRow kActions[] = {
    // File
    {&W::atFile_New, "atFile_New", "&New", "Ctrl+N", "Create a new icon library", "File", T::Translated, nullptr, nullptr,
     {{B::File, 0}, {B::StandardBar, 0}}},
    {&W::atFile_Open, "atFile_Open", "&Open...", "Ctrl+O", "Open a icon library", "File", T::Translated, nullptr, nullptr,
     {{B::File, 0}, {B::StandardBar, 0}}},
    {&W::atFile_Close, "atFile_Close", "&Close", "", "Close currently opened icon library", "File", T::Translated, nullptr,
     nullptr, {{B::File, 0}}},
    {&W::atFile_Save, "atFile_Save", "&Save", "Ctrl+S", "Save current icon library", "File", T::Translated, nullptr, nullptr,
     {{B::File, 1}, {B::StandardBar, 0}}},
    {&W::atFile_Saveas, "atFile_Saveas", "Save Library &as...", "",
     "Save the active icon library with a different name or in a different location", "File", T::Translated, nullptr,
     nullptr, {{B::File, 1}}},
    {&W::atFile_ImpHardDisk, "atFile_ImpHardDisk", "By &Search Computer...", "",
     "Search icon libraries in local computer and insert these into library folder", "File", T::Translated,
     "from Search &Hard Disk...", nullptr, {{B::AddToLibraries, 0}}},
    {&W::atFile_ImpFiles, "atFile_ImpFiles", "Add &Files...", "", "Insert icon libraries into library folder", "File",
     T::Fixed, nullptr, nullptr, {{B::AddToLibraries, 1}}},
    {&W::atFile_Properties, "atFile_Properties", "Icon Library &Properties...", "", "Icon library properties", "File",
     T::Translated, nullptr, nullptr, {{B::File, 3}}},
    {&W::atFile_Exit, "atFile_Exit", "E&xit", "Alt+F4", "Close the open icon library and then close the product", "File",
     T::Translated, nullptr, nullptr, {{B::File, 5}}},
    {&W::atFile_Prev, "atFile_Prev", "", "", "", "File", T::Runtime, nullptr, nullptr, {}},
    {&W::atFile_Next, "atFile_Next", "", "", "", "File", T::Runtime, nullptr, nullptr, {}},

    // Edit
    {&W::atIcon_UserShell, "atIcon_UserShell", "", "Shift+E", "", "Icon", T::Runtime, nullptr, nullptr, {{B::Edit, 0}}},
    {&W::atIcon_EditWith, "atIcon_EditWith", "Edit &With...", "Shift+Alt+E", "Sets the associated editing application",
     "Icon", T::Translated, nullptr, nullptr, {{B::Shell, 0}}},
    {&W::atIcon_Undelete, "atIcon_Undelete", "&Undelete", "Ctrl+Z", "Reinsert the icons you delete", "Icon", T::Translated,
     nullptr, nullptr, {{B::Edit, 1}}},
    {&W::atIcon_Cut, "atIcon_Cut", "Cu&t", "Ctrl+X",
     "Remove the selected icons from current library and place them on the IconClipboard", "Icon", T::Translated, nullptr,
     nullptr, {{B::Edit, 2}}},
    {&W::atIcon_Copy, "atIcon_Copy", "&Copy", "Ctrl+C", "Place an exact copy of the selected icons on the IconClipboard",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 2}}},
    {&W::atIcon_Paste, "atIcon_Paste", "&Paste", "Ctrl+V", "Insert the icons of the IconClipboard into the current library",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 2}}},
    {&W::atIcon_Delete, "atIcon_Delete", "&Delete", "Del", "Remove current selected icon(s) from library", "Icon",
     T::Translated, nullptr, nullptr, {{B::Edit, 2}}},
    {&W::atIcon_SelectAll, "atIcon_SelectAll", "&Select All", "Ctrl+A", "selects all items in the window", "Icon",
     T::Translated, nullptr, nullptr, {{B::Edit, 3}}},
    {&W::atIcon_InvertSelect, "atIcon_InvertSelect", "&Invert Select", "",
     "Toggles the selected state of all items in the view", "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 3}}},
    {&W::atIcon_Rename, "atIcon_Rename", "&Rename...", "F2", "Renames the selected icon", "Icon", T::Translated, nullptr,
     nullptr, {{B::Edit, 4}}},
    {&W::atIcon_Transparent, "atIcon_Transparent", "&Make Icon Transparent", "", "", "Icon", T::CaptionOnly, nullptr,
     nullptr, {{B::Edit, 5}}},
    {&W::atIcon_AddFav, "atIcon_AddFav", "Add to &Favorites", "Ctrl+F", "Add the currently selected icons to favorites",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 6}}},
    {&W::atIcon_Properties, "atIcon_Properties", "Icon &Properties...", "Ctrl+P", "Shows the properties of the selected icon",
     "Icon", T::Translated, nullptr, nullptr, {{B::Edit, 7}}},

    // Extract & Export
    {&W::atTool_Files, "atTool_Files", "Extract Icons From &Files...", "F3",
     "Extract icons from ICO, CUR, ICL, EXE, DLL, CPL, OCX files and add them into current library", "Tool",
     T::Translated, nullptr, nullptr, {{B::ExtractExport, 0}}},
    {&W::atTool_FromImage, "atTool_FromImage", "Create Icon From &Images...", "F4",
     "Create icon from image files and add them into current icon library", "Tool", T::Fixed, nullptr, nullptr,
     {{B::ExtractExport, 0}}},
    {&W::atTool_Folders, "atTool_Folders", "Extract Icons From &Folders...", "F5",
     "Search icons in folder and add them into current library", "Tool", T::Translated, nullptr, nullptr,
     {{B::ExtractExport, 0}}},
    {&W::atTool_FromScnCap, "atTool_FromScnCap", "Create Icon From &Screen Capture...", "F6",
     "Create icon from screen capture and add them into current icon library", "Tool", T::Fixed, nullptr, nullptr,
     {{B::ExtractExport, 1}}},
    {&W::atTool_FromWebPages, "atTool_FromWebPages", "Extract Icons From &Web Pages...", "F7",
     "Extract icons from web pages and add them into current icon library", "Tool", T::Fixed, nullptr, nullptr,
     {{B::ExtractExport, 1}}},

    // Download
    {&W::atDown_ZelSoft, "atDown_ZelSoft", kDownloadPageCaption, "Ctrl+D", "", "Download", T::Fixed, nullptr, nullptr,
     {{B::Download, 0}}},
    {&W::atDown_Import, "atDown_Import", "&Add Icon Libraries...", "", "Add icon libraries into library folder",
     "Download", T::Fixed, nullptr, nullptr, {{B::Download, 1}}},

    // Tools (atTool_Clean sits in the File menu and on the toolbar "Stand"; the Save as commands in the popup
    // menus only)
    {&W::atTool_Clean, "atTool_Clean", "&Eliminate Duplicate Icons", "Ctrl+L", "Eliminate duplicate icons from current library",
     "Tools", T::Translated, nullptr, nullptr, {{B::File, 3}, {B::StandardBar, 0}}},
    {&W::atTool_SaveICO, "atTool_SaveICO", "Save as &ICO...", "", "Save current selected icons to  ICO files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_SaveBMP, "atTool_SaveBMP", "Save as &BMP...", "", "Save current selected icons to BMP files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_SaveJPG, "atTool_SaveJPG", "Save as &JPG...", "", "Save current selected icons to JPG files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_SavePNG, "atTool_SavePNG", "Save as &PNG...", "", "Save current selected icons to PNG files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_Export, "atTool_Export", "E&xport Icons to ...", "F8", "Export currently selected icons to files in 16 formats",
     "Tools", T::Translated, nullptr, nullptr, {{B::ExtractExport, 2}, {B::ExtractExportBar, 0}}},
    {&W::atTool_Camera, "atTool_Camera", "&Camera", "Ctrl+Shift+C", "Capture currently icon view to a bitmap...", "Tools",
     T::Translated, nullptr, nullptr, {{B::Tools, 0}}},
    {&W::atTool_HTMLGen, "atTool_HTMLGen", "&HTML Generator", "Ctrl+Shift+H", "Generate html file for currently selected icons",
     "Tools", T::Translated, nullptr, nullptr, {{B::Tools, 0}}},

    // Tools: the launchers the menu carries (ActionListProducts: no category, never translated)
    {&W::atProduct_Librarian, "atProduct_Librarian", "Icon &Library Manager", "", "Launch Zel Icon Library Manager", "",
     T::Fixed, nullptr, nullptr, {}},
    {&W::atProduct_Explorer, "atProduct_Explorer", "&Glyphscout", "", "Launch Zel Glyphscout", "", T::Fixed, nullptr,
     nullptr, {{B::Tools, 1}}},
    {&W::atProduct_Editor, "atProduct_Editor", "Icon E&ditor", "", "Launch Zel Icon Editor", "", T::Fixed, nullptr,
     nullptr, {}},
    {&W::atProduct_Convertor, "atProduct_Convertor", "Image Icon &Convertor", "", "Launch Zel Image Icon Convertor", "",
     T::Fixed, nullptr, nullptr, {{B::Tools, 1}}},
    {&W::atProduct_Netpick, "atProduct_Netpick", "&Web Icon Extractor", "", "Launch Zel Web Icon Extractor", "", T::Fixed,
     nullptr, nullptr, {{B::Tools, 1}}},

    // View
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

    // Favorites: the favourites view's popup menu only; the twins show their main action's caption
    {&W::atFav_Delete, "atFav_Delete", "&Delete", "", "Remove current selected icon(s) from library", "Favorites", T::Twin,
     nullptr, "atIcon_Delete", {}},
    {&W::atFav_SelectAll, "atFav_SelectAll", "&Select All", "", "selects all items in the window", "Favorites", T::Twin,
     nullptr, "atIcon_SelectAll", {}},
    {&W::atFav_InvertSelect, "atFav_InvertSelect", "&Invert Select", "", "Toggles the selected state of all items in the view",
     "Favorites", T::Twin, nullptr, "atIcon_InvertSelect", {}},
    {&W::atFav_Rename, "atFav_Rename", "&Rename...", "", "Renames the selected icon", "Favorites", T::Twin, nullptr,
     "atIcon_Rename", {}},
    {&W::atFav_CleanUp, "atFav_CleanUp", "&Eliminate Duplicate Icons", "", "Eliminate duplicate icons from current library",
     "Favorites", T::Twin, nullptr, "atTool_Clean", {}},
    {&W::atFav_SaveICO, "atFav_SaveICO", "Save as &ICO...", "", "Save current selected icons to  ICO files", "Favorites",
     T::Twin, nullptr, "atTool_SaveICO", {}},
    {&W::atFav_SaveBMP, "atFav_SaveBMP", "Save as &BMP...", "", "Save current selected icons to BMP files", "Favorites",
     T::Twin, nullptr, "atTool_SaveBMP", {}},
    {&W::atFav_SaveJPG, "atFav_SaveJPG", "Save as &JPG...", "", "Save current selected icons to JPG files", "Favorites",
     T::Twin, nullptr, "atTool_SaveJPG", {}},
    {&W::atFav_SavePNG, "atFav_SavePNG", "Save as &PNG...", "", "Save current selected icons to PNG files", "Favorites",
     T::Twin, nullptr, "atTool_SavePNG", {}},
    {&W::atFav_Export, "atFav_Export", "E&xport Icons to ...", "", "Export currently selected icons to files in 16 formats",
     "Favorites", T::Twin, nullptr, "atTool_Export", {}},
    {&W::atFav_CopyTo, "atFav_CopyTo", "", "", "Copys the selected icons to Untitled", "Favorites", T::Runtime, nullptr,
     nullptr, {}},
    {&W::atFav_DeleteAll, "atFav_DeleteAll", "Delete A&ll", "", "Delete all icons in favorites", "Favorites",
     T::CaptionOnly, nullptr, nullptr, {}},

    // Help
    {&W::atHelp_Help, "atHelp_Help", "&Help", "F1", "Displays the Help Topics dialog box", "Help", T::Translated, nullptr,
     nullptr, {{B::Help, 0}}},
    {&W::atHelp_CheckNew, "atHelp_CheckNew", "Check for a &New Version...", "", "Check for the newest version", "Help",
     T::Translated, nullptr, nullptr, {{B::Help, 1}}},
    {&W::atHelp_SendEmail, "atHelp_SendEmail", "Send &E-mail to Author...", "", "Send an email to author", "Help",
     T::Translated, nullptr, nullptr, {{B::Help, 1}}},
    {&W::atHelp_Home, "atHelp_Home", "ZelIcon Pro &Home Page", "", "", "Help", T::HomeLink, nullptr, nullptr,
     {{B::Help, 1}}},
    {&W::atHelp_About, "atHelp_About", "&About...", "", "Displays program information, version number and copyright",
     "Help", T::Translated, nullptr, nullptr, {{B::Help, 2}}},
};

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

std::span<const MainActionRow> mainActionRows() { return kActions; }

std::span<const MainBarRow> mainBarRows() { return kBars; }

const MainActionRow *findMainAction(std::string_view name)
{
    for (const MainActionRow &row : kActions) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

} // namespace zelicon
