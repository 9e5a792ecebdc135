/*
 * Saves one icon of a list by renaming it for the length of an export and then putting its old
 * name back. SaveIconAs wraps saveNamedIcon, which exports straight into the chosen folder when
 * the chosen file does not exist and otherwise makes a trial export in a StagingFolder. The names
 * found there go through saveTarget, which decides between replacing the chosen file with the
 * trial's content and exporting a second time into the real folder.
 */
#include "uSaveIconAs.h"

#include "base/AtomicFile.h"
#include "base/FolderWalk.h"
#include "base/TempFolder.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/formats/uPlugIn.h"
#include "core/icon/uIconList.h"

#include <exception>
#include <filesystem>

namespace zelicon::librarian {

namespace {

namespace fs = std::filesystem;

// A folder of its own for one trial export, removed with its content when the object goes.
class StagingFolder {
public:
    StagingFolder()
    {
        if (TempFolder::path().empty())
            return;
        const std::string path = TempFolder::newFileName("save-as", "");
        std::error_code ec;
        // create_directory returns false for a folder that was already there, so m_path is set
        // only for one made here and the destructor removes no other. An empty path tells the
        // caller that there is no folder.
        if (fs::create_directory(path, ec))
            m_path = path;
    }
    ~StagingFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::vector<std::string> fileNames() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        return names;
    }

private:
    std::string m_path;
};

bool exportInto(TIconExport &exporter, const TQVIconList &list, int index, const std::string &folder,
                const std::string &baseName, std::string &error)
{
    const int indices[] = {index};
    int exported = 0;
    if (exporter.Export(list, indices, false, 0, 0, folder, baseName, exported))
        return true;
    error = exporter.LastError;
    return false;
}

bool replaceWith(const std::string &chosenFile, const std::string &stagedFile, std::string &error)
{
    Bytes content;
    // The staged file is read in full first; if that fails, && stops before the chosen file is
    // touched.
    return readWholeFile(stagedFile, content, error) && writeFileAtomically(chosenFile, content, error);
}

bool saveNamedIcon(TIconExport &exporter, const TQVIconList &list, int index,
                   const std::string &chosenFile, const std::string &baseName, std::string &error)
{
    const std::string folder = fs::path(chosenFile).parent_path().string();
    if (!pathExists(chosenFile))
        return exportInto(exporter, list, index, folder, baseName, error);
    // The chosen file is there: learn the names the export takes before anything is written beside it.
    const StagingFolder staging;
    if (staging.path().empty()) {
        error = Translate("Cannot create a temporary folder");
        return false;
    }
    if (!exportInto(exporter, list, index, staging.path(), baseName, error))
        return false;
    const std::vector<std::string> derived = staging.fileNames();
    // ReplaceChosen implies exactly one derived name, so front() exists, and staging lives until
    // the return value is computed, so its file can still be read.
    if (saveTarget(chosenFile, derived) == TSaveTarget::ReplaceChosen)
        return replaceWith(chosenFile, staging.path() + "/" + derived.front(), error);
    return exportInto(exporter, list, index, folder, baseName, error);
}

} // namespace

TSaveTarget saveTarget(const std::string &chosenFile, const std::vector<std::string> &derivedNames)
{
    // The comparison is exact, letter case included: star.png against a derived star_32_32_256.PNG
    // gives IntoFolder, mystar.ico against mystar.ico gives ReplaceChosen. No name, or more than
    // one, gives IntoFolder.
    const bool isChosen = derivedNames.size() == 1 && derivedNames.front() == fileName(chosenFile);
    return isChosen ? TSaveTarget::ReplaceChosen : TSaveTarget::IntoFolder;
}

bool SaveIconAs(TIconExport &exporter, TQVIconList &list, int index, const std::string &chosenFile,
                const std::string &baseName, std::string &error)
{
    if (index >= list.Count()) {
        error = TranslateFormat("List index out of bounds (%d)", {static_cast<int>(index)});
        return false;
    }
    TQVIcon &icon = *list.Icon(index);
    const std::string name = icon.Name();
    const bool modified = icon.Modified();
    icon.SetName(fileStem(chosenFile));
    bool saved = false;
    // An exception from the export becomes the error text, so that the name and the flag are put
    // back on this path too.
    try {
        saved = saveNamedIcon(exporter, list, index, chosenFile, baseName, error);
    } catch (const std::exception &raised) {
        error = raised.what();
    }
    // The flag comes after the name, so that it ends as it was whatever SetName does to it.
    icon.SetName(name);
    icon.SetModified(modified);
    return saved;
}

} // namespace zelicon::librarian
