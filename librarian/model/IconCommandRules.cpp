/*
 * Turns a snapshot of the two views into the enabled, checked and caption values of the icon
 * commands, and computes three related results: the selection text, the visible popup items and
 * the drag-out file names. iconCommandStates works on its own copy of the snapshot, fills the main
 * view's values itself and leaves the editor command and the favourites to two helpers that write
 * into the same result. The functions keep no state between calls, so each result depends on the
 * arguments, the translated texts and, for drag-out, the answers of the caller's callback.
 */
#include "IconCommandRules.h"

#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/library/uCommon.h"

#include <QFileInfo>

#include <cstdio>
#include <unordered_set>

namespace zelicon::librarian {

namespace {

constexpr std::uint8_t kSpecificMode = 3;

void userShellStates(const IconCommandState &state, IconCommandStates &out)
{
    // A blank command returns before userShell is assigned, so the optional stays unset and the
    // caller can tell "leave as is" from "disable".
    if (state.editorCommand.trimmed().isEmpty()) {
        out.userShellCaption = Translate(QStringLiteral("Shell Edit with ..."));
        out.userShellHint = Translate(QStringLiteral("Edit the currently selected icon with ..."));
        return;
    }
    const std::string caption = state.editorCaption.toStdString();
    out.userShellCaption = TranslateFormatQ("Shell Edit with %s", {caption});
    out.userShellHint = TranslateFormatQ("Edit the currently selected icon with %s", {caption});
    out.userShell = state.selectedCount == 1 && state.selectedHasPaletteImage;
}

void favoriteStates(const IconCommandState &state, IconCommandStates &out)
{
    const bool favSelection = state.favSelectedCount > 0;
    out.favDelete = favSelection;
    out.favSelectAll = state.favCount > 0;
    out.favRename = state.favSelectedCount == 1 && state.favSelectedVisible;
    out.favClean = state.favIconCount > 1;
    out.favSaveAs = favSelection;
    out.favExport = state.favCount > 0;
    out.favCopyTo = favSelection;
    out.favDeleteAll = state.favIconCount > 0;
    // Only the file name goes into the caption: "/icons/sun.icl" gives "sun.icl", and a blank path
    // gives the Untitled text.
    const QString path = state.libraryPath.trimmed();
    out.copyToCaption = path.isEmpty()
        ? Translate(QStringLiteral("Copy selected icons to Untitled"))
        : TranslateFormatQ("Copy selected icons to %s", {QFileInfo(path).fileName().toStdString()});
}

} // namespace

IconCommandStates iconCommandStates(const IconCommandState &given)
{
    // While a document (or files to add to it) is read, the main view's commands act as on an empty view;
    // the favourites' own commands stay, but Copy To, which adds to the document, waits too.
    IconCommandState state = given;
    // Zeroing the counts is enough: the flags left standing, such as selectedVisible or
    // hasPaintBitmap, only matter together with a count that is now 0.
    if (state.loading)
        state.count = state.iconCount = state.selectedCount = state.undeleteCount = state.clipboardCount = 0;
    IconCommandStates out;
    const bool selection = state.selectedCount > 0;
    const bool items = state.count > 0;
    out.deleteIcons = selection;
    out.undelete = state.undeleteCount > 0;
    out.selectAll = items;
    out.rename = state.selectedCount == 1 && state.selectedVisible;
    out.clipboardOut = selection;
    out.paste = state.clipboardCount > 0;
    out.addFavorites = selection;
    out.transparent = selection;
    out.clean = state.iconCount > 1;
    out.saveAs = selection;
    out.exportIcons = items;
    out.camera = items && state.hasPaintBitmap;
    out.htmlGenerator = items;
    userShellStates(state, out);
    out.checkedMode = state.viewMode;
    out.sortFormat = state.viewMode == kSpecificMode;
    favoriteStates(state, out);
    // Has to follow favoriteStates, which assigns favCopyTo from the favourites' selection alone
    // and would overwrite the loading condition.
    out.favCopyTo = out.favCopyTo && !state.loading;
    return out;
}

QString selectionText(int selectedCount, const std::string &name, int imageCount, std::int64_t sizeBytes)
{
    if (selectedCount == 1)
        return TranslateFormatQ("%s   - images(%d) size(%s)", {name, imageCount, formatNumber(sizeBytes, "###,###,###")});
    if (selectedCount > 1)
        return TranslateFormatQ("%d icons selected", {selectedCount});
    return {};
}

// The result points into `items`, so the caller's array must outlive it.
std::vector<const PopupItem *> shownPopupItems(std::span<const PopupItem> items, bool onIcon)
{
    std::vector<const PopupItem *> shown;
    const PopupItem *separator = nullptr; // the separator owed before the next shown item
    for (const PopupItem &item : items) {
        if (item.separator) {
            // A later separator replaces the one still owed, which merges doubled ones; one owed
            // at the end is never added. For an icon press, the tags 1, separator, 0, separator, 1
            // give the first item, the second separator and the last item.
            if (!shown.empty())
                separator = &item;
            continue;
        }
        if ((item.tag == 1) != onIcon)
            continue;
        if (separator)
            shown.push_back(separator);
        separator = nullptr;
        shown.push_back(&item);
    }
    return shown;
}

std::vector<std::string> dragOutFileNames(const std::string &folder, std::span<const DragOutEntry> entries,
                                          const std::function<bool(const std::string &)> &taken)
{
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> names;
    std::unordered_set<std::string> listed;
    for (const DragOutEntry &entry : entries) {
        if (names.size() >= static_cast<std::size_t>(kMaxDragOutFiles))
            break;
        const std::string name = trimmed(entry.name);
        std::string base = prefix;
        if (!name.empty()) {
            base += SafeFileName(name);
        } else {
            // The width pads but does not cut: position 7 gives "007", position 1000 gives "1000".
            char position[16];
            std::snprintf(position, sizeof position, "%03d", entry.position);
            base += position;
        }
        std::string file = base + ".ico";
        // The counter is appended to the unchanged base, so three entries "sun" give sun.ico,
        // sun1.ico and sun2.ico. An entry "sun1" after two "sun" finds sun1.ico listed and becomes
        // sun11.ico.
        for (int n = 1; listed.contains(file) || taken(file); ++n)
            file = base + std::to_string(n) + ".ico";
        // Inserted before the move on the next line, which empties `file` of its usable value.
        listed.insert(file);
        names.push_back(std::move(file));
    }
    return names;
}

} // namespace zelicon::librarian
