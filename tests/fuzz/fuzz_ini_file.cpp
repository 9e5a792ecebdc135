// Ini text from anywhere (language files, the update document, .url files): every read and a write over
// the parsed lines must stay in bounds.
#include "core/config/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using zelicon::IniFile;
    IniFile file = IniFile::fromText(std::string_view(reinterpret_cast<const char *>(data), size));
    for (const std::string &section : file.sections()) {
        for (const auto &[key, value] : file.values(section)) {
            file.readInt(section, key, 0);
            file.readBool(section, key, false);
        }
    }
    file.writeString("Strings", "Open", "x\r\ny");
    file.writeInt("General", "LangID", 7);
    file.eraseKey("URLs", "Home");
    (void)file.text();
    return 0;
}
