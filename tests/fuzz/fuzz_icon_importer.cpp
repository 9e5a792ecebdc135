// Icon files come from anywhere: the importer must append an icon of the blocks it can use, or refuse the
// file with a text, and each image it keeps must draw.
#include "FuzzInputFile.h"

#include "core/formats/uPlugInImp.h"
#include "core/icon/uIconList.h"
#include "qvicon/DrawableIcon.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzzing::inputAsFile(data, size, "ico");
    if (path.empty())
        return 0;
    zelicon::TIconImport_Icon importer;
    zelicon::TQVIconList list;
    int count = 0;
    if (!importer.Import(list, path, count) || count == 0)
        return 0;
    const zelicon::TQVIcon *icon = list.Icon(0);
    for (int i = 0; i < icon->ImageCount(); ++i)
        (void)qvicon::DrawableIcon::fromBlock(icon->Image(i));
    return 0;
}
