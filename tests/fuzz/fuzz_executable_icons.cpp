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
    // The search's read: the name block first, then only the groups it names.
    if (const auto names = zelicon::readPeIcons(file, zelicon::ReadDepth::NameBlock); names.ok() && names->nameBlock) {
        const auto parsed = zelicon::parseNameBlock(*names->nameBlock, names->groupCount);
        (void)zelicon::readPeIcons(file, zelicon::ReadDepth::Everything, [&](std::size_t index) {
            return index < parsed.names.size() && parsed.names[index].size() % 2 == 0;
        });
    }
    (void)zelicon::readNeIcons(file, zelicon::ReadDepth::NameBlock);
    (void)zelicon::parseNameBlock(file, 16);
    return 0;
}
