// Executables and icon libraries come from anywhere: read as whole files (mapped), through the library
// reader and through the importer of programs' icons, any bytes must end in icons or a failure text, and
// every image kept must draw.
#include "FuzzInputFile.h"

#include "core/formats/uPlugInImp.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"
#include "qvicon/DrawableIcon.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzzing::inputAsFile(data, size, "exe");
    if (path.empty())
        return 0;
    zelicon::TQVIconList library;
    int libraryCount = 0;
    zelicon::TQVIcl reader;
    (void)reader.LoadFromFile(path, library, libraryCount);

    zelicon::TIconImport_Apps importer;
    zelicon::TQVIconList imported;
    int importedCount = 0;
    (void)importer.Import(imported, path, importedCount);
    for (int i = 0; i < importedCount && i < 64; ++i) {
        const zelicon::TQVIcon *icon = imported.Icon(i);
        for (int j = 0; j < icon->ImageCount(); ++j)
            (void)qvicon::DrawableIcon::fromBlock(icon->Image(j));
    }
    return 0;
}
