// Link files in the favourites come from anywhere (copied from Windows, dropped from a desktop): each input
// is read as both kinds, and must give an item with an address or be left out with its text.
#include "FuzzInputFile.h"

#include "base/TempFolder.h"
#include "netpick/uFavorites.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (const char *extension : {"url", "desktop"}) {
        const std::string path = fuzzing::inputAsFile(data, size, extension);
        if (path.empty())
            return 0;
        zelicon::netpick::TFavorite folder(zelicon::TempFolder::path());
        const std::string name = std::string("input.") + extension;
        if (folder.AddItem(name) != (folder.ItemCount() == 1) || (folder.ItemCount() == 0 && folder.LastError.empty()))
            std::abort();
        if (folder.ItemCount() == 1 && folder.GetItem(0)->Name != name)
            std::abort();
    }
    return 0;
}
