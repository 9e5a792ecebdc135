#pragma once
// TQVIcl: reading icon libraries and the icons of executables into an icon list, and writing an icon list
// as an icon library (.icl), a minimal 32-bit executable whose resources hold the icons, their names and
// the library's catalogue text (its folder in the Libraries tree).
//
// Made for one load or one save and freed after it. Reads a file through a mapping, never past its end.
// One thread at a time per object; objects share nothing.

#include "UResourceFunction.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zelicon {

class TQVIconList;

class TQVIcl {
public:
    std::string LastError;
    bool Damaged = false;
    std::string FileName;   // the path given to the last load
    std::string Catalogue;  // written with the library; set from the file by a load

    // Appends the icons of a library or executable (PE first, then NE) to `list`; `count` = how many.
    // True when either read succeeded; a successful 16-bit read keeps the PE read's text in LastError.
    bool LoadFromFile(const std::string &fileName, TQVIconList &list, int &count);
    // Writes the list as a new library file, replacing an existing one atomically.
    bool SaveToFile(const std::string &fileName, const TQVIconList &list);

    // The clock of the file's time stamps (days from 1 January 0001, plus 1); tests fix it.
    std::function<std::uint32_t()> dayCount = dayCountToday;

private:
    void appendIcons(const ExecutableIcons &found, TQVIconList &list, int &count);
};

} // namespace zelicon
