#pragma once
// The user's home folder and the XDG home folders below it: the one place that reads $HOME,
// $XDG_CONFIG_HOME and $XDG_DATA_HOME and decides what an empty or unset value means. Every layer asks
// here (the data folder, the key file, the desktop's associations, the user's folders). Thread-safe.

#include <string>

namespace zelicon {

// $HOME when it is set and not empty, else the home folder of the account this process runs as, else
// empty.
std::string homeFolder();
// The same choice made from a value of $HOME (null when unset) and the account's home folder (empty when
// the account has none).
std::string chooseHomeFolder(const char *homeVariable, const std::string &accountHome);

// Stands in for the account's home folder (tests: an account without one); null: the account again.
void setAccountHomeForTesting(const std::string *home);

enum class XdgHome { Config, Data };

// $XDG_CONFIG_HOME or $XDG_DATA_HOME when it is an absolute path, else the home folder with "/.config" or
// "/.local/share"; empty when neither gives a folder. A relative value is ignored, as the XDG base folders
// require.
std::string xdgHomeFolder(XdgHome which);
// The same choice made from a value of the variable (null when unset) and the home folder.
std::string chooseXdgHomeFolder(XdgHome which, const char *variable, const std::string &home);

} // namespace zelicon
