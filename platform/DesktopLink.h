#pragma once
// Desktop links: a Desktop Entry file of type Link that the desktop shows as an icon opening a file, the
// way xdg-desktop-icon leaves them on the desktop (owner-executable, so file managers that ask before
// running untrusted launchers treat it as the user's own). Any thread.

#include <string>

namespace zelicon {

// The file's content: Type=Link, Name=`title` and URL=the file:// URL of `target`, values escaped by the
// Desktop Entry rules.
std::string desktopLinkContent(const std::string &title, const std::string &target);

// The path of the link named `title` in `folder`: "<title>.desktop", the title cut on a character boundary
// so that the file name stays within the 255 bytes a file system allows.
std::string desktopLinkPath(const std::string &folder, const std::string &title);

// Writes the link atomically, replacing one of the same name; false with `error` set when it cannot.
bool writeDesktopLink(const std::string &folder, const std::string &title, const std::string &target,
                      std::string &error);

} // namespace zelicon
