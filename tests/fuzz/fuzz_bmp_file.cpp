// A .bmp file may be anything: whatever the bytes, reading it by path into a packed bitmap (size query,
// then the copy) must end cleanly and agree with the reading of the same bytes in memory.
#include "qvicon/QVIcon.h"

#include "FuzzInputFile.h"

#include "base/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = fuzzing::inputAsFile(data, size, "bmp");
    if (path.empty())
        return 0;
    std::uint32_t fromFile = 0;
    std::uint32_t fromMemory = 0;
    const int fileResult = qvicon::H5(path, nullptr, &fromFile);
    const int memoryResult = qvicon::H7(zelicon::asBytes(data, size), nullptr, &fromMemory);
    if (fileResult != memoryResult || (fileResult == 1 && fromFile != fromMemory))
        std::abort();
    if (fileResult != 1)
        return 0;
    std::vector<std::byte> fileBitmap(fromFile);
    std::vector<std::byte> memoryBitmap(fromMemory);
    if (qvicon::H5(path, fileBitmap.data(), &fromFile) != qvicon::H7(zelicon::asBytes(data, size), memoryBitmap.data(), &fromMemory)
        || fileBitmap != memoryBitmap)
        std::abort();
    return 0;
}
