// Icons made from picture files: the first byte picks a row of the format table (numbered as
// fuzz_isee_bitmap numbers them), and the registry's importer for that row's extension loads the rest as a
// file, makes an icon of each of its pages through TQVIcon::AddFromBitmap (the way Netpick's icon maker
// makes one of a downloaded picture), and must end with icons or a failure text. Every image it makes must
// draw. Rows the registry reads through another importer (icons, cursors) are left to their own targets.
#include "FuzzGuiApp.h"
#include "FuzzInputFile.h"

#include "core/formats/ISee.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "qvicon/DrawableIcon.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const zelicon::TIconIO &registry()
{
    static zelicon::TIconIO io;
    static const bool ready = (io.Init({}), true);
    (void)ready;
    return io;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const zelicon::TISeeBitmap table;
    const std::string ext = table.Format(data[0] % table.FormatCount()).Ext;
    auto *importer = dynamic_cast<zelicon::TIconImport_Imagefile *>(registry().FindImporter(ext));
    if (!importer)
        return 0;
    const std::string path = fuzzing::inputAsFile(data + 1, size - 1, ext);
    if (path.empty())
        return 0;
    zelicon::TQVIconList list;
    int count = 0;
    if (!importer->Import(list, path, count))
        return 0;
    if (count != list.Count())
        __builtin_trap();
    for (int i = 0; i < list.Count(); ++i) {
        const zelicon::TQVIcon *icon = list.Icon(i);
        if (icon->ImageCount() == 0)
            __builtin_trap();  // a page that made no image must fail the import
        for (int k = 0; k < icon->ImageCount(); ++k)
            (void)qvicon::DrawableIcon::fromBlock(icon->Image(k));
    }
    return 0;
}
