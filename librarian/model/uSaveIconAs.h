#pragma once
// "Save as" of one icon to a file the user chose, shared by the preview pane's save command and the main
// window's Save as commands.
//
// The exporter does not write the chosen name: it derives the file name from the icon's name
// (ExportFileName), which adds the size and depth to every image file ("star.png" becomes
// "star_32_32_256.PNG") and drops the characters it does not allow ("my star.ico" becomes "mystar.ico").
// So the chosen file is written only when the derived name is that very file, and then it is replaced
// atomically; otherwise it is left alone and the derived name follows the exporter's rules ("_1" … when
// taken). Nothing is deleted that is not then written. No widgets; user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

namespace zelicon {
class TIconExport;
class TQVIconList;
} // namespace zelicon

namespace zelicon::librarian {

enum class TSaveTarget {
    IntoFolder,     // the exporter writes its derived names into the chosen file's folder
    ReplaceChosen,  // the one derived name is the chosen file, which the export replaces
};

// Where a save goes, from the file names (without folder) the exporter writes into an empty folder.
TSaveTarget saveTarget(const std::string &chosenFile, const std::vector<std::string> &derivedNames);

// Exports icon `index` of `list` to the chosen file: the icon is named after the file (without folder and
// extension) for the export, which writes every image at its own size with `baseName` and a counter for
// an icon whose name keeps no allowed character, and gets its name and modified flag back afterwards.
// When the chosen file exists, the export is first made in a private folder to learn its names; the
// chosen file is then replaced only when saveTarget says so. False with `error` set (the exporter's last
// failure text, or the reason the file could not be written) when the save failed; the chosen file is
// then as it was.
bool SaveIconAs(TIconExport &exporter, TQVIconList &list, int index, const std::string &chosenFile,
                const std::string &baseName, std::string &error);

} // namespace zelicon::librarian
