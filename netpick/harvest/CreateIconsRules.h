#pragma once
// The decisions of Netpick's Create icons dialogs, without widgets: which filter the two combo boxes stand
// for, and the folder history of the Save to Icon Files dialog (section ImpNetpick). UI thread only,
// through the configuration object.

#include "core/config/FolderHistory.h"

#include <QString>

#include <string>

namespace zelicon {
class TConfig;
} // namespace zelicon

namespace zelicon::netpick {

// The configuration section of the folder dialog.
inline constexpr const char *kImpNetpickSection = "ImpNetpick";
// After an insert the history holds at most this many folders; the key table keeps ten of them.
inline constexpr int kMaxImpHistory = 19;

// The image list's filter for the combo boxes' entries.
struct ImageFilter {
    bool active = false;
    std::string ext;  // empty: every extension
    int max = 0;
    int min = 0;

    bool operator==(const ImageFilter &) const = default;
};

// `typeIndex` and `typeText` are the format box's entry and text, `sizeIndex` the size box's entry (0 All
// Sizes, 1 Small, 2 Medium, 3 Large). The filter is active while either box is off its first entry.
ImageFilter imageFilterFor(int typeIndex, const QString &typeText, int sizeIndex);

// The history as the dialog starts: the stored entries and the folder box's text; `defaultFolder` stands in
// when nothing is stored.
FolderHistoryStart loadImpHistory(const TConfig &config, const QString &defaultFolder);
void saveImpHistory(TConfig &config, const QString &folderBox, const QStringList &history);

// After a successful export into `folder`: records it at the top of `history` (unless blank or listed) and,
// when it was new, writes the history back with `folder` as the last folder. Whether it was new.
bool recordExportFolder(TConfig &config, QStringList &history, const QString &folder);

} // namespace zelicon::netpick
