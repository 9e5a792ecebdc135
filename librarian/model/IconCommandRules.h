#pragma once
// The widget-free rules of the main window's icon commands: which commands are enabled, checked and how
// they are captioned for a small state of the two views, the status text of the main view's selection,
// the items a popup menu shows, and the file names of a drag-out.
//
// Plain functions; user-interface thread (texts pass through Translate). dragOutFileNames touches no file
// itself: the caller says which names are taken.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelicon::librarian {

// What the icon commands' states depend on.
struct IconCommandState {
    // A document, or files to add to it, are being read: the main view's commands wait for them.
    bool loading = false;
    // The main view.
    int count = 0;                        // entries of its model
    int iconCount = 0;                    // icons of the library
    int selectedCount = 0;
    bool selectedVisible = false;         // the one selected entry lies in the view's visible rows
    bool selectedHasPaletteImage = false; // the first selected icon has an image of 1, 4 or 8 bits
    int undeleteCount = 0;
    int clipboardCount = 0;
    std::uint8_t viewMode = 1;
    bool hasPaintBitmap = false;          // the view is shown at a non-empty size
    QString editorCommand;
    QString editorCaption;
    QString libraryPath;
    // The favourites view.
    int favCount = 0;
    int favIconCount = 0;
    int favSelectedCount = 0;
    bool favSelectedVisible = false;
};

struct IconCommandStates {
    // Main view commands.
    bool deleteIcons = false;
    bool undelete = false;
    bool selectAll = false; // also Invert Select
    bool rename = false;    // also Icon Properties
    bool clipboardOut = false; // Cut and Copy
    bool paste = false;
    bool addFavorites = false;
    bool transparent = false;
    bool clean = false;
    bool saveAs = false;
    bool exportIcons = false;
    bool camera = false;
    bool htmlGenerator = false;
    // Unset: left as it is (without an editor the command is not recomputed).
    std::optional<bool> userShell;
    QString userShellCaption;
    QString userShellHint;
    // View modes and sorting.
    std::uint8_t checkedMode = 1; // the one of Desktop, Windows, Raw, Specific shown checked
    bool sortFormat = false;
    // Favourites.
    bool favDelete = false;
    bool favSelectAll = false;
    bool favRename = false;
    bool favClean = false;
    bool favSaveAs = false;
    bool favExport = false;
    bool favCopyTo = false;
    bool favDeleteAll = false;
    QString copyToCaption;
};

IconCommandStates iconCommandStates(const IconCommandState &state);

// The main view's status text for its selection: one icon "%s   - images(%d) size(%s)" (its name, image
// count and `sizeBytes` as "###,###,###"), several "%d icons selected", none an empty text.
QString selectionText(int selectedCount, const std::string &name, int imageCount, std::int64_t sizeBytes);

// A popup menu's item: its name, its Tag and whether it is a separator.
struct PopupItem {
    const char *name;
    int tag;
    bool separator;
};
// The items of `items` shown for a press on an icon (Tag 1) or elsewhere (every other Tag and the
// separators), with doubled, leading and trailing separators left out.
std::vector<const PopupItem *> shownPopupItems(std::span<const PopupItem> items, bool onIcon);

// One selected entry of a drag-out: its icon's name and its 1-based position in the view.
struct DragOutEntry {
    std::string name;
    int position = 0;
};
inline constexpr int kMaxDragOutFiles = 1000;

// The .ico files a drag-out writes into `folder`, one per entry in order, at most kMaxDragOutFiles: the
// trimmed name made safe (SafeFileName), or the position as "000" for a blank name; a name that `taken`
// reports or that the list already holds gets a counter from 1 ("sun1.ico").
std::vector<std::string> dragOutFileNames(const std::string &folder, std::span<const DragOutEntry> entries,
                                          const std::function<bool(const std::string &)> &taken);

} // namespace zelicon::librarian
