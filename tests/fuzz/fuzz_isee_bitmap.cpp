// Any file may be opened as an image: a bitmap loads it through the row of the format table its extension
// names, every row of the table (GraphicsMagick's included, under the library's limits), and must end with
// a picture or a failure text. The first byte picks the row; the rest is the file.
#include "FuzzGuiApp.h"
#include "FuzzInputFile.h"

#include "core/formats/ISee.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    zelicon::TISeeBitmap bitmap;
    const zelicon::TISeeImageIO &row = bitmap.Format(data[0] % bitmap.FormatCount());
    const std::string path = fuzzing::inputAsFile(data + 1, size - 1, row.Ext);
    if (path.empty())
        return 0;
    bitmap.LoadFromFile(path);
    return 0;
}
