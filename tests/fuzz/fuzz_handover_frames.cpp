// Bytes from another process on the hand-over socket: frames are decoded one after another as the server
// does, and the text of every execute and poke is split into lines, as is the whole input.
#include "platform/HandoverWire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace zelicon;
    ByteView rest = asBytes(data, size);
    while (!rest.empty()) {
        const ReadResult<handover::Frame> frame = handover::decodeFrame(rest);
        if (!frame)
            break;
        if (frame->sizeBytes == 0 || frame->sizeBytes > rest.size())
            __builtin_trap();
        (void)handover::splitTextLines(frame->data);
        rest = rest.subspan(frame->sizeBytes);
    }
    const std::vector<std::string> lines =
        handover::splitTextLines(std::string_view(reinterpret_cast<const char *>(data), size));
    (void)handover::joinTextLines(lines);
    return 0;
}
