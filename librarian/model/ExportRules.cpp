/*
 * Works out what an icon export dialog shows and permits, and carries out the export itself.
 * Control states, size, destination and icon positions are computed from plain arguments, so the
 * caller can recompute them whenever an input changes. Their results feed runExport, which calls
 * the exporter and, outside library mode, syncs the written files. The folder history is delegated
 * to shared helpers, with the format id stored beside it in the same config section.
 */
#include "librarian/model/ExportRules.h"

#include "base/AtomicFile.h"
#include "base/TextUtil.h"
#include "core/config/FolderHistory.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/icon/uIconList.h"

#include <algorithm>
#include <string>

namespace zelicon::librarian {

namespace {

constexpr const char *kSection = "IconExport";
constexpr const char *kLeadingFormats[] = {"ICO", "ICL", "BMP", "JPG"};

} // namespace

std::vector<TIconExport *> exportFormats(const TIconIO &io)
{
    std::vector<TIconExport *> formats;
    for (const char *extension : kLeadingFormats) {
        if (TIconExport *exporter = io.FindExporter(extension))
            formats.push_back(exporter);
    }
    // A fixed copy of the formats placed first; the loop below skips these while it appends to
    // `formats`.
    const auto leading = formats;
    for (int i = 0; i < io.ExporterCount(); ++i) {
        TIconExport *exporter = io.Exporter(i);
        if (std::find(leading.begin(), leading.end(), exporter) == leading.end())
            formats.push_back(exporter);
    }
    return formats;
}

QString formatCaption(const TIconExport &exporter)
{
    return QString::fromStdString(exporter.Description + " (*." + upperAscii(exporter.Ext) + ")");
}

QString formatsGroupCaption(const TIconExport *chosen)
{
    return TranslateFormatQ("Target Formats [%s]", {chosen ? chosen->Ext : std::string()});
}

bool isLibraryExporter(const TIconIO &io, const TIconExport *exporter)
{
    // The null test comes first because FindExporter can return null too: with no ICL exporter
    // registered, a null `exporter` would otherwise compare equal and count as the library one.
    return exporter && exporter == io.FindExporter("ICL");
}

RangeChoices rangeChoices(int iconCount, int selectedCount)
{
    RangeChoices choices;
    choices.all = {TranslateFormatQ("All (%d)", {iconCount}), iconCount > 0};
    choices.selected = {TranslateFormatQ("Selected (%d)", {selectedCount}), selectedCount > 0};
    // With 6 icons and 2 selected this reads 4 and is enabled. With none selected it would read 6
    // but stays disabled, as the range would equal All; with 6 selected nothing is left to export.
    choices.unselected = {TranslateFormatQ("Unselect (%d)", {iconCount - selectedCount}),
                          selectedCount > 0 && selectedCount < iconCount};
    choices.checked = choices.selected.enabled ? ExportRange::Selected : ExportRange::All;
    return choices;
}

std::vector<int> rangeIndices(ExportRange range, int iconCount, std::span<const ViewPosition> view)
{
    std::vector<int> indices;
    if (range == ExportRange::All) {
        // A negative count would become a huge size_t in reserve, so it is raised to 0; the loop
        // then adds nothing.
        indices.reserve(std::size_t(std::max(iconCount, 0)));
        for (int i = 0; i < iconCount; ++i)
            indices.push_back(i);
        return indices;
    }
    // All has returned above, so one flag is enough to tell the two remaining ranges apart. The
    // result follows the view's order, which need not be ascending by position.
    const bool wanted = range == ExportRange::Selected;
    for (const ViewPosition &entry : view) {
        if (entry.selected == wanted)
            indices.push_back(entry.position);
    }
    return indices;
}

ExportControlStates exportControlStates(const TIconExport *chosen, bool libraryMode, bool customChecked)
{
    ExportControlStates states;
    states.sizeButtons = !libraryMode;
    states.customFields = customChecked && !libraryMode;
    // `chosen` may be null while no format is picked; the flag is then not read and the settings
    // stay disabled.
    states.formatSettings = chosen && (chosen->Flags & TIconExport::kHasOptions) != 0;
    states.targetCaption = Translate(QString::fromLatin1(libraryMode ? "Input ICL file name" : "Target folder"));
    states.formatsCaption = formatsGroupCaption(chosen);
    return states;
}

ExportSize exportSize(bool allPages, bool custom, int sizeButton, int customWidth, int customHeight)
{
    ExportSize size;
    size.wholeIcon = !allPages;
    if (custom) {
        // Typed sides are forced into range, so 8 becomes 16 and 200 becomes 128. A size button's
        // side is taken unchanged below, including 0 when none is checked.
        size.width = std::clamp(customWidth, kMinCustomSide, kMaxCustomSide);
        size.height = std::clamp(customHeight, kMinCustomSide, kMaxCustomSide);
    } else {
        size.width = size.height = sizeButton;
    }
    return size;
}

ExportDestination exportDestination(bool hasExporter, bool libraryMode, const QString &targetField,
                                    const QString &dialogBaseName)
{
    ExportDestination destination;
    // Trimmed before the checks, so a field holding only blanks counts as empty. A missing format
    // is reported ahead of a missing target, and a refusal leaves both folder and base name empty.
    const QString target = targetField.trimmed();
    if (!hasExporter)
        destination.error = Translate(QStringLiteral("You must select a target format"));
    else if (target.isEmpty())
        destination.error = Translate(QString::fromLatin1(libraryMode ? "You must input target file name"
                                                                         : "You must input a target folder"));
    else if (libraryMode)
        destination.baseName = target;
    else {
        destination.folder = target;
        destination.baseName = dialogBaseName;
    }
    return destination;
}

void insertHistory(QStringList &history, const QString &folder) { insertFolderHistory(history, folder, kMaxHistory); }

namespace {

ExportStart fromFolderHistory(FolderHistoryStart folders)
{
    ExportStart start;
    // `folders` is this function's own copy, so its strings can be moved out. The format id stays
    // 0 until readExportSettings fills it in.
    start.history = std::move(folders.history);
    start.target = std::move(folders.target);
    start.selectedHistory = folders.selectedHistory;
    return start;
}

} // namespace

ExportStart exportStart(const QString &histPath, const QStringList &storedHistory, const QString &workingFolder)
{
    return fromFolderHistory(folderHistoryStart(histPath, storedHistory, workingFolder));
}

ExportStart readExportSettings(const TConfig &config, const QString &workingFolder)
{
    ExportStart start = fromFolderHistory(readFolderHistory(config, kSection, workingFolder));
    start.formatId = config.GetInt(kSection, "FormatID");
    return start;
}

void writeExportSettings(TConfig &config, const QString &lastFolder, const QStringList &history, int formatId)
{
    // Caps what is stored at kMaxHistory entries even if the caller's list is longer.
    writeFolderHistory(config, kSection, lastFolder, history.mid(0, kMaxHistory));
    config.SetInt(kSection, "FormatID", formatId);
}

bool runExport(TIconExport &exporter, const TQVIconList &icons, std::span<const int> positions, const ExportSize &size,
               const std::string &folder, const std::string &baseName, bool libraryMode, int &exported,
               const ExportProgress &progress, std::string &error)
{
    if (libraryMode) {
        if (exporter.Export(icons, positions, size.wholeIcon, size.width, size.height, folder, baseName, exported, progress))
            return true;
        error = exporter.LastError;
        return false;
    }
    bool succeeded = false;
    {
        // The inner braces end the batch before the sync below, so it covers just the Export call.
        const BatchedFlush batch;
        succeeded = exporter.Export(icons, positions, size.wholeIcon, size.width, size.height, folder, baseName,
                                    exported, progress);
    }
    if (!succeeded)
        error = exporter.LastError;
    // What was written, also by a run that failed or stopped half-way, reaches the disk before it counts.
    std::string syncError;
    // The order of the conditions matters: the sync runs whenever something was written, but its
    // failure changes the outcome only if the export had succeeded. After a failed export the
    // exporter's own message is kept.
    if (exported > 0 && !flushFileSystem(folder, syncError) && succeeded) {
        error = syncError;
        return false;
    }
    return succeeded;
}

} // namespace zelicon::librarian
