// Legacy library lists come from old installations and may be damaged: both forms must read any bytes.
#include "core/config/IniFile.h"
#include "core/library/uLibList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    zelicon::ByteReader in(zelicon::asBytes(data, size));
    zelicon::TFolder stream("Libraries", "");
    stream.LoadFromStream(in);
    (void)stream.FindLibrary("/x.icl");
    zelicon::TFolder ini("Libraries", "");
    ini.LoadFromIni(zelicon::IniFile::fromText(std::string_view(reinterpret_cast<const char *>(data), size)));
    return 0;
}
