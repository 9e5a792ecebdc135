#pragma once
// The folder scan behind Explorer's file pane, without widgets: the rows of one folder, each sub-folder and
// each file whose extension passes the filter, with the number of icons the file holds.
//
// Rows come folders first, then files, each group in the listing's name order, which is the order the pane
// sorts by name afterwards, so that sort moves nothing. Icon counts of executables and icon libraries come
// from an injectable counter (by default the icon-group count read from the file's headers and resource
// directory); other files count 1 and are never opened. Pure functions; any thread.

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zelicon::explorer {

// One row of the pane as the scan hands it over; a row is a folder row exactly when RowCount is 0.
struct TIconFileRow {
    QString RowName;          // the entry's name, no folder
    QString RowType;          // the type name the desktop gives it
    std::uint32_t RowCount = 0;
    QString RowImage;         // the icon name its picture is looked up by (on the user-interface thread)
    QString RowGenericImage;  // the type's generic icon name, when the theme lacks RowImage

    bool isFolder() const { return RowCount == 0; }
};

// Counts the icons of one file; 0 when it holds none or cannot be read.
using IconCounter = std::function<std::size_t(const std::string &path)>;
// Receives each row as it is found.
using IconFileSink = std::function<void(TIconFileRow &&row)>;

// The icon-group count of an executable or icon library on disk, opened without waiting on a pipe.
std::size_t countFileIcons(const std::string &path);

// Whether the extension (with its dot, any case, blanks around it ignored) passes the filter: it is not
// empty and "*" + extension + ";" occurs in the filter, which is held in lower case.
bool passesFilter(std::string_view extension, std::string_view filter);
// Whether files of the extension are counted by the counter: ".exe", ".dll", ".cpl", ".ocx", ".icl".
bool countsIconResources(std::string_view extension);

// How a scan ended. `scanned`: the folder was listed to its end or the scan was stopped (the caller tells
// which by its stop flag); false when the folder or the filter was empty. `listError`: why the folder
// could not be read (an errno value, FolderListing's), 0 when it was.
struct ScanResult {
    bool scanned = false;
    int listError = 0;
};

// Scans `folder`: nothing when the folder or the filter, trimmed, is empty, else every row in order until
// `stop` is set. A folder that cannot be read gives the rows of what could be read (usually none) and
// says why.
ScanResult ScanIconFiles(const std::string &folder, const std::string &filter, const std::atomic<bool> &stop,
                         const IconCounter &count, const IconFileSink &sink);

} // namespace zelicon::explorer
