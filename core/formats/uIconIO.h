#pragma once
// TIconIO: the format registry through which every program reads icons from files and writes them.
//
// Built-in importers and exporters first, then one importer per readable and one exporter per writable
// row of the image-format table. Each program's main window initialises the one registry (IconIO()) with
// the ini file that holds the exporters' options, before a language is selected. User-interface thread.

#include "uPlugIn.h"

#include <memory>
#include <string>
#include <vector>

namespace zelicon {

class TIconImport_ScnCap;
class TIconImport_Icl;
class TIconImport_Ilb;

class TIconIO {
public:
    TIconIO() = default;
    TIconIO(const TIconIO &) = delete;
    TIconIO &operator=(const TIconIO &) = delete;

    std::string OptionsFile;
    std::string LastError;
    // What the last ImportFile or ImportFiles says of images it left out, one line per file; empty when
    // every file gave all its images.
    std::string Notice;
    TIconImport_ScnCap *ScreenCaptureImporter = nullptr;
    TIconImport_Icl *IclImporter = nullptr;
    TIconImport_Ilb *IlbImporter = nullptr;

    void Init(const std::string &optionsFile);
    void FreeAll();

    int ImporterCount() const { return static_cast<int>(m_importers.size()); }
    TIconImport *Importer(int index) const { return m_importers.at(static_cast<std::size_t>(index)).get(); }
    int ExporterCount() const { return static_cast<int>(m_exporters.size()); }
    TIconExport *Exporter(int index) const { return m_exporters.at(static_cast<std::size_t>(index)).get(); }

    // By main or extra extension, ignoring case, with or without the dot; exporters by main extension only.
    TIconImport *FindImporter(std::string_view extension) const;
    TIconExport *FindExporter(std::string_view extension) const;

    // Appends the icons of one file; `count` = how many. The icons appended before a failure stay.
    bool ImportFile(TQVIconList &list, const std::string &fileName, int &count);
    // Every file in turn; a failing file is skipped (its text stays in LastError).
    bool ImportFiles(TQVIconList &list, const std::vector<std::string> &fileNames, int &total);

    // An open-dialog filter: kind 0 all importers, 1 the paged ones (image formats), 2 the others; only
    // `importer` when one is given.
    std::string GetFilter(int kind, const TIconImport *importer = nullptr) const;

private:
    void RegisterBuiltIns();
    void RegisterFormats();

    std::vector<std::unique_ptr<TIconImport>> m_importers;
    std::vector<std::unique_ptr<TIconExport>> m_exporters;
};

// The program's one registry.
TIconIO &IconIO();

} // namespace zelicon
