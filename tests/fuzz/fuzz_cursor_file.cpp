// Cursor files lie in a folder anyone can write to: every one must give a cursor or none, without reading
// outside its bytes.
#include "FuzzGuiApp.h"  // the cursor's pixmap needs the application object
#include "FuzzInputFile.h"

#include "convertor/CursorFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)zelicon::convertor::readCursorFile(zelicon::asBytes(data, size));
    const std::string path = fuzzing::inputAsFile(data, size, "cur");
    if (!path.empty())
        (void)zelicon::convertor::LoadCursorFile(path);
    return 0;
}
