#pragma once
// Where the suite's files are.
//
// Program folder: the folder of the running executable, read from /proc/self/exe, so it is known before
// any Qt application object exists; the sibling programs, Language/ and Cursor/ live there.
// Data folder: where the suite writes its own files (configuration, library list, Library/, Cache/, the
// favourites library): $ZELICON_HOME when set, else the program folder when it can be written, else
// $XDG_DATA_HOME/zelicon (~/.local/share/zelicon). No other code builds these paths. Thread-safe.

#include <string>

namespace zelicon {

class AppPaths {
public:
    static std::string programFolder();
    static std::string dataFolder();

    // A file or folder named `name` inside the program or the data folder, found ignoring case (the
    // suite's fixed names come in more than one spelling); when none exists, the path with `name` as given.
    static std::string programFile(const std::string &name);
    static std::string dataFile(const std::string &name);

    // The entry of `folder` whose name equals `name` ignoring ASCII case: the exact spelling first, else
    // the first in sorted order; empty when there is none.
    static std::string findIgnoringCase(const std::string &folder, const std::string &name);

    // Tests point the program folder elsewhere; an empty path restores the real one.
    static void setProgramFolderForTesting(const std::string &folder);
};

} // namespace zelicon
