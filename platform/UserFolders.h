#pragma once
// The user's well-known folders (desktop, documents, pictures, templates …) as `xdg-user-dir` reports
// them: the XDG_<NAME>_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else
// the variable of that name in the environment, else $HOME/Desktop for DESKTOP and $HOME for any other.
// The file is read on every call, so a change made by xdg-user-dirs-update is seen at once. Thread-safe.

#include "base/UserHome.h"

#include <string>
#include <string_view>

namespace zelicon {

// The user's home folder is homeFolder() of base/UserHome.h, included here for the callers of this unit.

// A folder as typed into a folder box, with a leading "~" meaning `home`: "~" alone becomes `home`, "~/rest"
// becomes `home` + "/rest". Any other text ("~user", "a/~", "/~") and any text when `home` is empty come
// back unchanged; a home ending in "/" is not doubled.
std::string expandHomeFolder(std::string_view typed, std::string_view home);
// The same against homeFolder().
std::string expandHomeFolder(std::string_view typed);

// `name` is the word xdg-user-dir takes: "DESKTOP", "DOCUMENTS", "PICTURES", "TEMPLATES", "MUSIC" …
std::string userFolder(std::string_view name);

// The value that `name` has in the text of a user-dirs.dirs file (its last assignment), with a leading
// $HOME replaced by `home`; false when the file does not set it.
bool userDirsValue(std::string_view fileText, std::string_view name, const std::string &home, std::string &value);

} // namespace zelicon
