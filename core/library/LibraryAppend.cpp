/*
 * Loads a library, moves the caller's icons behind its own and saves the whole to the same path,
 * moving them back if the save fails.
 */
#include "core/library/LibraryAppend.h"

#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

namespace zelicon {

LibraryAppendResult AppendIconsToLibrary(const std::string &libraryPath, TQVIconList &icons)
{
    LibraryAppendResult result;
    if (lowerAscii(fileExtension(libraryPath)) != ".icl") {
        result.error = TranslateFormat("The file [%s] is not an icon library.", {libraryPath});
        return result;
    }
    TQVIcl library;
    TQVIconList list;
    int count = 0;
    if (!library.LoadFromFile(libraryPath, list, count)) {
        result.error = library.LastError;
        return result;
    }
    if (library.Damaged) {
        result.error = damagedLibraryText(libraryPath);
        return result;
    }
    // Checked after loading, so that an unreadable or damaged library is reported even when there
    // is nothing to add.
    if (icons.Count() == 0) {
        result.ok = true;
        return result;
    }
    // Marks where the added icons begin: with 10 loaded and 3 moved in, `first` is 10 and `added`
    // becomes 13 - 10 = 3.
    const int first = list.Count();
    while (icons.Count() > 0)
        list.Add(icons.Take(0));
    if (!library.SaveToFile(libraryPath, list)) {
        // Hand the icons back so the caller still holds what it gave.
        while (list.Count() > first)
            icons.Add(list.Take(first));
        result.error = library.LastError;
        return result;
    }
    result.ok = true;
    result.added = list.Count() - first;
    return result;
}

} // namespace zelicon
