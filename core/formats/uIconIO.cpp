/*
 * Fills the registry of importers and exporters and passes each file to the importer that serves
 * its extension. Lookups return the first match in registration order, so a built-in importer wins
 * over a table row with the same extension. An importer without the paged flag appends its icons
 * itself; for a paged one the registry builds one icon from each decoded page. LastError and
 * Notice are shared by all imports, so a caller reads them before starting the next one.
 */
#include "uIconIO.h"

#include "ISee.h"
#include "uPlugInImp.h"

#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

namespace zelicon {

// May be called again: FreeAll empties the registry first, so nothing is registered twice, but
// importer and exporter pointers handed out earlier then dangle. OptionsFile is set before
// RegisterFormats, which passes it to the exporters it builds.
void TIconIO::Init(const std::string &optionsFile)
{
    OptionsFile = optionsFile;
    FreeAll();
    RegisterBuiltIns();
    RegisterFormats();
}

// The three named pointers own nothing; they point into m_importers and must be reset together
// with it.
void TIconIO::FreeAll()
{
    ScreenCaptureImporter = nullptr;
    IclImporter = nullptr;
    IlbImporter = nullptr;
    m_importers.clear();
    m_exporters.clear();
}

void TIconIO::RegisterBuiltIns()
{
    auto capture = std::make_unique<TIconImport_ScnCap>();
    // Taken before the move, which leaves `capture` null. The object itself stays put when the
    // vector grows, so the pointer holds until FreeAll.
    ScreenCaptureImporter = capture.get();
    m_importers.push_back(std::move(capture));
    m_importers.push_back(std::make_unique<TIconImport_Icon>());
    m_exporters.push_back(std::make_unique<TIconExport_Icon>());
    m_importers.push_back(std::make_unique<TIconImport_Apps>());
    auto icl = std::make_unique<TIconImport_Icl>();
    IclImporter = icl.get();
    m_importers.push_back(std::move(icl));
    m_exporters.push_back(std::make_unique<TIconExport_Icl>());
    auto ilb = std::make_unique<TIconImport_Ilb>();
    IlbImporter = ilb.get();
    m_importers.push_back(std::move(ilb));
}

void TIconIO::RegisterFormats()
{
    // The table and its rows end with this function, so a class built from a row must not keep a
    // reference to it.
    const TISeeBitmap table;
    for (int i = 0; i < table.FormatCount(); ++i) {
        const TISeeImageIO &row = table.Format(i);
        const std::string ext = upperAscii(row.Ext);
        // These two get neither importer nor exporter from the table; only a built-in can serve
        // them.
        if (ext == "ICO" || ext == "CUR")
            continue;
        if (row.Load)
            m_importers.push_back(std::make_unique<TIconImport_Imagefile>(row));
        if (!row.Save)
            continue;
        // The three formats with a save option get exporter classes of their own, which also
        // receive the options file.
        if (ext == "JPG")
            m_exporters.push_back(std::make_unique<TIconExport_Jpeg>(row, OptionsFile));
        else if (ext == "TIF")
            m_exporters.push_back(std::make_unique<TIconExport_Tiff>(row, OptionsFile));
        else if (ext == "PBM")
            m_exporters.push_back(std::make_unique<TIconExport_Pbm>(row, OptionsFile));
        else
            m_exporters.push_back(std::make_unique<TIconExport_Imagefile>(row));
    }
}

// Null for a name without an extension: Serves refuses an empty one, so the screen capture, whose
// Ext is empty, is never picked for a file.
TIconImport *TIconIO::FindImporter(std::string_view extension) const
{
    for (const auto &importer : m_importers) {
        if (importer->Serves(extension))
            return importer.get();
    }
    return nullptr;
}

TIconExport *TIconIO::FindExporter(std::string_view extension) const
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    for (const auto &exporter : m_exporters) {
        if (!extension.empty() && sameTextAscii(exporter->Ext, extension))
            return exporter.get();
    }
    return nullptr;
}

bool TIconIO::ImportFile(TQVIconList &list, const std::string &fileName, int &count)
{
    count = 0;
    Notice.clear();
    TIconImport *importer = FindImporter(fileExtension(fileName));
    if (!importer) {
        LastError = Translate("Not support this file.");
        return false;
    }
    if ((importer->Flags & TIconImport::kPaged) == 0) {
        if (importer->Import(list, fileName, count)) {
            Notice = importer->Notice;
            return true;
        }
        LastError = importer->LastError;
        return false;
    }
    // Every page of a multi-page file comes from one decoding of the file.
    std::vector<TBitmap> pages;
    // All pages are decoded before the first icon is added, so a failure here leaves the list as
    // it was.
    if (!importer->LoadPages(fileName, pages)) {
        LastError = importer->LastError;
        return false;
    }
    const std::string stem = fileStem(fileName);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        auto icon = std::make_unique<TQVIcon>();
        if (!icon->AddFromBitmap(pages[page], false, 0, 0, false, 0, 0)) {
            LastError = icon->LastError();
            return false;
        }
        // With numbering, "cat.gif" gives "cat_1", "cat_2" and so on, and a single page still gets
        // "_1".
        icon->SetName((importer->Flags & TIconImport::kNumberPages) ? stem + "_" + std::to_string(page + 1) : stem);
        list.Add(std::move(icon));
        ++count;
    }
    return true;
}

// Returns true even when every file failed; callers judge by `total` and LastError.
bool TIconIO::ImportFiles(TQVIconList &list, const std::vector<std::string> &fileNames, int &total)
{
    total = 0;
    // Gathered apart, because each ImportFile call clears Notice.
    std::string notices;
    for (const std::string &fileName : fileNames) {
        int count = 0;
        if (!ImportFile(list, fileName, count))
            continue;
        total += count;
        if (!Notice.empty())
            notices += (notices.empty() ? "" : "\n") + Notice;
    }
    Notice = std::move(notices);
    return true;
}

std::string TIconIO::GetFilter(int kind, const TIconImport *importer) const
{
    std::vector<std::string> patterns;
    std::vector<std::string> entries;
    for (const auto &candidate : m_importers) {
        if (candidate->Ext.empty() || (importer && candidate.get() != importer))
            continue;
        const bool paged = (candidate->Flags & TIconImport::kPaged) != 0;
        if ((kind == 1 && !paged) || (kind == 2 && paged))
            continue;
        // Ext "JPG" with the extra "JPEG" shows as "*.JPG,*.JPEG" and matches by "*.JPG;*.JPEG".
        std::vector<std::string> own = {"*." + candidate->Ext};
        for (const std::string &extra : candidate->Extras)
            own.push_back("*." + extra);
        std::string shown, matched;
        for (std::size_t i = 0; i < own.size(); ++i) {
            shown += (i ? "," : "") + own[i];
            matched += (i ? ";" : "") + own[i];
        }
        entries.push_back(candidate->Description + " (" + shown + ")|" + matched);
        patterns.insert(patterns.end(), own.begin(), own.end());
    }
    std::string filter;
    for (std::size_t i = 0; i < entries.size(); ++i)
        filter += (i ? "|" : "") + entries[i];
    // A lone entry needs no combined line, which would only repeat its patterns; with no entry the
    // filter is empty.
    if (entries.size() < 2)
        return filter;
    std::string all;
    for (std::size_t i = 0; i < patterns.size(); ++i)
        all += (i ? ";" : "") + patterns[i];
    // The translated text carries the "|" that parts label from patterns, so a translation must
    // keep it.
    return Translate("All support files|") + all + "|" + filter;
}

TIconIO &IconIO()
{
    // Built on the first call and empty until Init runs.
    static TIconIO registry;
    return registry;
}

} // namespace zelicon
