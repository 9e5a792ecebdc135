#pragma once
// The user's well-known folders (desktop, documents, pictures, templates …) as `xdg-user-dir` reports
// them: the XDG_<NAME>_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs), else
// the variable of that name in the environment, else $HOME/Desktop for DESKTOP and $HOME for any other.
// The file is read on every call, so a change made by xdg-user-dirs-update is seen at once. Thread-safe.

#include <string>
#include <string_view>

namespace zelicon {

// `name` is the word xdg-user-dir takes: "DESKTOP", "DOCUMENTS", "PICTURES", "TEMPLATES", "MUSIC" …
std::string userFolder(std::string_view name);

// The value that `name` has in the text of a user-dirs.dirs file (its last assignment), with a leading
// $HOME replaced by `home`; false when the file does not set it.
bool userDirsValue(std::string_view fileText, std::string_view name, const std::string &home, std::string &value);

} // namespace zelicon
