#pragma once
// The decisions of the export dialog (fExport), apart from its widgets so they are tested without a
// display: which formats it offers and how they read, the range buttons (the gallery dialog shows the same
// ones), where the target field starts, what library mode switches, the size and the refusals of a run, the
// icons of each range, and the history of target folders with its settings. Plain values in, plain values
// out; UI thread (the texts pass through Translate).

#include "core/formats/uPlugIn.h"

#include <QString>
#include <QStringList>

#include <span>
#include <string>
#include <vector>

namespace zelicon {
class TConfig;
class TIconExport;
class TIconIO;
class TQVIconList;
} // namespace zelicon

namespace zelicon::librarian {

// ---- formats ------------------------------------------------------------------------------------------

// The exporters the dialog offers: those for ICO, ICL, BMP and JPG first, each when the registry has it,
// then every other one in registry order.
std::vector<TIconExport *> exportFormats(const TIconIO &io);
// "Icon (*.ICO)": the description and the upper-cased extension.
QString formatCaption(const TIconExport &exporter);
// The format group's caption for the chosen exporter: "Target Formats [ICO]".
QString formatsGroupCaption(const TIconExport *chosen);
// Whether `exporter` is the registry's library exporter (the ICL one): the run then writes one file.
bool isLibraryExporter(const TIconIO &io, const TIconExport *exporter);

// ---- ranges -------------------------------------------------------------------------------------------

enum class ExportRange { All = 0, Selected = 1, Unselected = 2 };

struct RangeButton {
    QString caption;
    bool enabled = false;
};

struct RangeChoices {
    RangeButton all;
    RangeButton selected;
    RangeButton unselected;
    ExportRange checked = ExportRange::All;
};

// "All (6)", "Selected (2)", "Unselect (4)"; All needs an icon, Selected one selected icon, Unselected some
// but not all selected; Selected is checked when it can be, else All.
RangeChoices rangeChoices(int iconCount, int selectedCount);

// One entry of the view, in view order: its icon's position in the icon list and whether it is selected.
struct ViewPosition {
    int position = 0;
    bool selected = false;
};

// The positions a run exports: all 0..iconCount-1; the selected entries' positions in view order; or the
// unselected ones' in view order.
std::vector<int> rangeIndices(ExportRange range, int iconCount, std::span<const ViewPosition> view);

// ---- the controls that follow the format -------------------------------------------------------------

struct ExportControlStates {
    bool sizeButtons = true;   // the history list, All Pages, the eight sizes and Custom
    bool customFields = false; // the width and height fields and the "X" between them
    bool formatSettings = false;
    QString targetCaption;     // "Target folder", or "Input ICL file name" in library mode
    QString formatsCaption;
};

ExportControlStates exportControlStates(const TIconExport *chosen, bool libraryMode, bool customChecked);

// The last target of each mode: choosing a format shows the one of its mode. The library file starts
// empty each time the dialog opens.
struct ExportTargets {
    QString lastFolder;
    QString lastLibrary;
    const QString &targetFor(bool libraryMode) const { return libraryMode ? lastLibrary : lastFolder; }
};

// ---- the run ------------------------------------------------------------------------------------------

inline constexpr int kSizeButtons[] = {16, 24, 32, 48, 64, 80, 96, 128};
inline constexpr int kMinCustomSide = 16;
inline constexpr int kMaxCustomSide = 128;
inline constexpr int kInitialCustomSide = 32;

struct ExportSize {
    bool wholeIcon = false;  // one picture per icon at width × height; otherwise every image as it is
    int width = 0;
    int height = 0;
};

// `sizeButton` is the checked size button's side (0 when none of the eight is checked).
ExportSize exportSize(bool allPages, bool custom, int sizeButton, int customWidth, int customHeight);

// Where a run writes: the folder and the base name handed to the exporter, or the refusal to show.
struct ExportDestination {
    QString error;
    QString folder;
    QString baseName;
};

// Library mode: the trimmed field is the library file (the folder stays empty); otherwise it is the folder
// and the dialog's base name names the files.
ExportDestination exportDestination(bool hasExporter, bool libraryMode, const QString &targetField,
                                    const QString &dialogBaseName);

// ---- history and settings ----------------------------------------------------------------------------

inline constexpr int kMaxHistory = 9;

// Puts a folder used by a run at the top of the history unless it is empty or listed already (paths
// compare exactly); the oldest entry goes when there are more than nine.
void insertHistory(QStringList &history, const QString &folder);

// What the dialog starts with: the history (trimmed, without empty or repeated entries), the target field
// and the history entry shown selected (-1 for none).
struct ExportStart {
    QStringList history;
    QString target;
    int selectedHistory = -1;
    int formatId = 0;
};

// The stored target wins; else the working folder when there is no history; else the newest entry.
ExportStart exportStart(const QString &histPath, const QStringList &storedHistory, const QString &workingFolder);
// The same from the IconExport section of `config`.
ExportStart readExportSettings(const TConfig &config, const QString &workingFolder);
// Writes the IconExport section back: the last folder, the history and the chosen format.
void writeExportSettings(TConfig &config, const QString &lastFolder, const QStringList &history, int formatId);

// ---- the run ------------------------------------------------------------------------------------------

// One run of the dialog's worker: `exporter` writes `positions` of `icons` into `folder`. Into a folder the
// exporters write only new files (a taken name gets "_1" …), so the run syncs them once at its end rather
// than once a file; a library (libraryMode) may replace an existing file and is synced as it is saved.
// False with `error` set when the export or the final sync failed; `exported` counts the icons written.
bool runExport(TIconExport &exporter, const TQVIconList &icons, std::span<const int> positions, const ExportSize &size,
               const std::string &folder, const std::string &baseName, bool libraryMode, int &exported,
               const ExportProgress &progress, std::string &error);

} // namespace zelicon::librarian
