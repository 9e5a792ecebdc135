// Netpick's image hand-over with any text: the poke's lines as the window reads them, and their pairing
// into a title and address/name pairs. Every line must be the UTF-8 reading of its line of the text, the
// pairs must take the lines in order, and the lines joined again must read back the same. (The window's
// handler goes on to collect the images in the Create icons dialog, which waits for the person.)
#include "netpick/BrowserRules.h"

#include "platform/HandoverWire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace zelicon;
    using namespace zelicon::netpick;
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const QStringList lines = pokedLines(text);
    const std::vector<std::string> raw = handover::splitTextLines(text);
    if (std::size_t(lines.size()) != raw.size())
        __builtin_trap();
    std::vector<std::string> again;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (lines[qsizetype(i)] != QString::fromStdString(raw[i]))
            __builtin_trap();
        again.push_back(lines[qsizetype(i)].toStdString());
    }
    if (pokedLines(handover::joinTextLines(again)) != lines)
        __builtin_trap();  // a line that changes when handed over once more

    const std::optional<PokedImages> poked = pokedImages(lines);
    if (poked.has_value() != !lines.isEmpty())
        __builtin_trap();
    if (!poked)
        return 0;
    if (poked->title != lines.front() || poked->images.size() != std::size_t(lines.size() - 1) / 2)
        __builtin_trap();
    int number = 0;
    for (const auto &[address, name] : poked->images) {
        if (address != lines[1 + 2 * number] || name != lines[2 + 2 * number])
            __builtin_trap();
        ++number;
    }
    return 0;
}
