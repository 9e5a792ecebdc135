#pragma once
// TQVIcl: reading icon libraries and the icons of executables into an icon list, and writing an icon list
// as an icon library (.icl), a minimal 32-bit executable whose resources hold the icons, their names and
// the library's catalogue text (its folder in the Libraries tree).
//
// Made for one load or one save and freed after it. A load maps the file once (SharedBytes::mapFile) and
// reads it never past its end; the icons it adds share the mapping's bytes (see TQVIcon), so the mapping
// lives as long as any of them, and a save copies the blocks still shared with a file from that file.
// One thread at a time per object; objects share nothing.

#include "UResourceFunction.h"

#include "base/SharedBytes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelicon {

class TQVIconList;

class TQVIcl {
public:
    std::string LastError;
    bool Damaged = false;   // set by a load that kept what it could read of a file cut short or damaged
    std::string FileName;   // the path given to the last load
    std::string Catalogue;  // written with the library; set from the file by a load

    // Appends the icons of a library or executable (PE first, then NE) to `list`; `count` = how many.
    // True when either read succeeded; a successful 16-bit read keeps the PE read's text in LastError.
    // A file whose resource directories, groups or images reach past its end still loads every group that
    // reads, and sets Damaged.
    bool LoadFromFile(const std::string &fileName, TQVIconList &list, int &count);
    // Writes the list as a new library file, replacing an existing one atomically.
    bool SaveToFile(const std::string &fileName, const TQVIconList &list);

    // The clock of the file's time stamps (days from 1 January 0001, plus 1); tests fix it.
    std::function<std::uint32_t()> dayCount = dayCountToday;

private:
    void appendIcons(const SharedBytes &file, const ExecutableIcons &found, TQVIconList &list, int &count);
};

// What a program says of a library whose load set Damaged, naming the file (`path` without its folder).
// Such a library is never written over without the user's consent: what could not be read would be lost.
std::string damagedLibraryText(std::string_view path);

} // namespace zelicon
