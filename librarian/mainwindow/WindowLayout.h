#pragma once
// The main window's layout file: where its toolbars sit, kept as the window's state in base64 under
// [frmMain] State. A missing, damaged or foreign state leaves the layout as it was, and so does one that
// would leave a toolbar out of reach: floating where no screen shows it, or smaller than its own minimum.
// User-interface thread.

#include <string>

class QMainWindow;

namespace zelicon::librarian {

// Restores the layout `file` holds for state `version`; false (nothing changed) when it holds none.
bool restoreWindowLayout(QMainWindow &window, const std::string &file, int version);
// Writes the window's layout into `file`, keeping its other sections; false when it cannot be written.
bool saveWindowLayout(const QMainWindow &window, const std::string &file, int version);

} // namespace zelicon::librarian
