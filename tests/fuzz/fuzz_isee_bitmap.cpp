// Any file may be opened as an image: a bitmap loads it through the row of the format table its extension
// names, every row of the table (GraphicsMagick's included, under the library's limits), and must end with
// a picture or a failure text. The first byte picks the row; the rest is the file. Built with
// FUZZ_ISEE_FORMAT (an extension, "GIF"), the target reads the whole input through that row only, so that
// each format decoded through GraphicsMagick gets a coverage of its own.
#include "FuzzGuiApp.h"
#include "FuzzInputFile.h"

#include "core/formats/ISee.h"

#include <cstddef>
#include <cstdint>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    zelicon::TISeeBitmap bitmap;
#ifdef FUZZ_ISEE_FORMAT
    static const int index = [&bitmap] {
        for (int i = 0; i < bitmap.FormatCount(); ++i) {
            if (bitmap.Format(i).Ext == FUZZ_ISEE_FORMAT)
                return i;
        }
        std::abort();  // no such row
    }();
#else
    if (size < 1)
        return 0;
    const int index = data[0] % bitmap.FormatCount();
    ++data;
    --size;
#endif
    const zelicon::TISeeImageIO &row = bitmap.Format(index);
    const std::string path = fuzzing::inputAsFile(data, size, row.Ext);
    if (path.empty())
        return 0;
    bitmap.LoadFromFile(path);
    return 0;
}
