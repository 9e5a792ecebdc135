// Executables and libraries come from anywhere: every read depth must end cleanly on any bytes.
#include "core/library/UResourceFunction.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zelicon::ByteView file = zelicon::asBytes(data, size);
    (void)zelicon::countIconGroups(file);
    for (const auto &read : {zelicon::readPeIcons(file), zelicon::readNeIcons(file)}) {
        if (read.ok() && read->nameBlock)
            (void)zelicon::parseNameBlock(*read->nameBlock, read->icons.size());
    }
    (void)zelicon::parseNameBlock(file, 16);
    return 0;
}
