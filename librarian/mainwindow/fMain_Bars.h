#pragma once
// The main window's commands and bars as data. One row per action: its English texts (they are also
// the translation keys), shortcut, hint, category, how the window's ApplyLanguage treats its texts, and
// the bars it sits on. One row per bar: the menus in menu-bar order, their sub-menus, the toolbars, and
// the two items that are not actions (the format list and the recent files). Building the window, its
// ApplyLanguage and the tests all read these tables; nothing else holds the layout.
//
// A bar's content is every item that names it, ordered by group, and inside a group actions in table
// order before the bar rows that sit there; a separator stands between groups. Plain constant data.

#include <span>
#include <string_view>

class QAction;

namespace zelicon::librarian {

struct TfrmMainWidgets;

// What ApplyLanguage does with an action's caption and hint.
enum class ActionTexts {
    Translated,  // both through Translate: the caption's key is `captionKey` when one is given
    CaptionOnly, // the caption through Translate, the hint as written here
    Twin,        // the translated caption of the action named `twin`, the hint as written here
    HomeLink,    // the caption through Translate; the hint "Go to" translated, a blank and the home page
    Fixed,       // both as written here
    Runtime,     // set while the window updates (recent entries, back and forward)
};

// The window's menus, sub-menus and toolbars; None stands for no bar.
enum class MainBar {
    None,
    File,
    Edit,
    ExtractExport,
    Download,
    Tools,
    View,
    Help,
    AddToLibraries,
    Shell,
    ArrangeBy,
    StandardBar,
    ViewBar,
    ExtractExportBar,
};

// Where an item sits: the bar and its group there.
struct BarPlace {
    MainBar bar = MainBar::None;
    int group = 0;
};

struct MainActionRow {
    QAction *TfrmMainWidgets::*action;
    const char *name;
    const char *caption;
    const char *shortcut;
    const char *hint;
    const char *category;
    ActionTexts texts;
    // The translation key of the caption when it is not the caption itself.
    const char *captionKey;
    // For ActionTexts::Twin: the action whose caption this one shows.
    const char *twin;
    // Where it sits: up to two bars, the rest None.
    BarPlace places[2];
};

enum class BarKind { Menu, SubMenu, ToolBar, FormatList, RecentFiles };

struct MainBarRow {
    // None for the two non-action items.
    MainBar id;
    const char *name;
    BarKind kind;
    // A menu's caption (through Translate when `translated`) or a toolbar's title.
    const char *caption;
    bool translated;
    // For sub-menus and the two non-action items: the bar and the group they sit in.
    BarPlace place;
};

// Each menu's unit holds the rows of its own actions: fMain_File.cpp, fMain_Edit.cpp, fMain_Tools.cpp,
// fMain_View.cpp, fMain_Favorites.cpp and fMain_Help.cpp.
std::span<const MainActionRow> fileActionRows();
std::span<const MainActionRow> editActionRows();
std::span<const MainActionRow> toolActionRows();
std::span<const MainActionRow> viewActionRows();
std::span<const MainActionRow> favoriteActionRows();
std::span<const MainActionRow> helpActionRows();
// Every action row: those of the units above, in that order.
std::span<const MainActionRow> mainActionRows();
std::span<const MainBarRow> mainBarRows();
const MainActionRow *findMainAction(std::string_view name);

// The version of the window state kept in the layout file; a state of another version is not restored.
inline constexpr int kMainLayoutVersion = 1;

} // namespace zelicon::librarian
