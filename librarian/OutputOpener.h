#pragma once
// Opening a file the gallery or the camera has just written in the desktop's program for it: the local-file
// form of the suite's link opener (xdg-open with the one path as its argument, never through a shell).
// Tests install a recorder instead. UI thread.

#include <functional>
#include <string>

namespace zelicon {

using OutputOpener = std::function<bool(const std::string &path, std::string &error)>;

// Installs `opener` (empty: the real one again) and returns the one it replaces.
OutputOpener setOutputOpener(OutputOpener opener);
// Opens an existing file; false with `error` set when it cannot be opened.
bool openOutputFile(const std::string &path, std::string &error);

} // namespace zelicon
