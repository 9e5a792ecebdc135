#pragma once
// The private temporary folder of this process.
//
// Made on first use under $TMPDIR (else /tmp) with mode 0700 and a name that no other process can take
// (mkdtemp), removed with its content when the process exits. Folders left behind by processes of the
// same user that have died are removed when the first folder of a new process is made. Thread-safe.

#include <string>

namespace zelicon {

class TempFolder {
public:
    // The folder's path; empty when it cannot be made.
    static std::string path();
    // A new, not yet existing file name inside the folder: `stem` + a unique number + `extension`.
    static std::string newFileName(const std::string &stem, const std::string &extension);
    // Removes the folder now (also done at exit).
    static void remove();

    // Removes the folders of dead processes below `parent`; returns how many were removed.
    static int removeStale(const std::string &parent);
};

} // namespace zelicon
