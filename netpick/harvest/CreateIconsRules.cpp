/*
 * Turns the positions of two combo boxes into an image filter and ties the folder history to one
 * configuration section. Loading and saving pass straight to the shared history functions, while
 * recording an export changes the caller's list first and then saves it.
 */
#include "netpick/harvest/CreateIconsRules.h"

#include <array>

namespace zelicon::netpick {

namespace {

struct SizeClass {
    int max;
    int min;
};

// All Sizes, Small, Medium, Large.
constexpr std::array<SizeClass, 4> kSizeClasses {{{0, 0}, {128, 0}, {256, 129}, {10000, 257}}};

} // namespace

ImageFilter imageFilterFor(int typeIndex, const QString &typeText, int sizeIndex)
{
    ImageFilter filter;
    if (typeIndex > 0)
        filter.ext = typeText.trimmed().toStdString();
    // Entry 2 gives 129 to 256. An index past the table leaves both bounds at 0, yet the filter
    // still counts as active.
    if (sizeIndex > 0 && std::size_t(sizeIndex) < kSizeClasses.size()) {
        filter.max = kSizeClasses[std::size_t(sizeIndex)].max;
        filter.min = kSizeClasses[std::size_t(sizeIndex)].min;
    }
    filter.active = typeIndex > 0 || sizeIndex > 0;
    return filter;
}

FolderHistoryStart loadImpHistory(const TConfig &config, const QString &defaultFolder)
{
    return readFolderHistory(config, kImpNetpickSection, defaultFolder);
}

void saveImpHistory(TConfig &config, const QString &folderBox, const QStringList &history)
{
    writeFolderHistory(config, kImpNetpickSection, folderBox, history);
}

bool recordExportFolder(TConfig &config, QStringList &history, const QString &folder)
{
    const QString trimmed = folder.trimmed();
    // The match is exact, after trimming. A folder already listed keeps its place, and nothing is
    // written.
    if (trimmed.isEmpty() || history.contains(trimmed))
        return false;
    insertFolderHistory(history, trimmed, kMaxImpHistory);
    saveImpHistory(config, trimmed, history);
    return true;
}

} // namespace zelicon::netpick
