// Legacy library lists come from old installations and may be damaged: both forms must read any bytes.
// The library menu reads the current list at every popup: its folders must stay balanced.
#include "core/config/IniFile.h"
#include "core/library/LibraryMenu.h"
#include "core/library/uLibList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    zelicon::ByteReader in(zelicon::asBytes(data, size));
    zelicon::TFolder stream("Libraries", "");
    stream.LoadFromStream(in);
    (void)stream.FindLibrary("/x.icl");
    zelicon::TFolder ini("Libraries", "");
    ini.LoadFromIni(zelicon::IniFile::fromText(std::string_view(reinterpret_cast<const char *>(data), size)));
    const zelicon::LibraryMenuContent menu = zelicon::readLibraryMenu(zelicon::asBytes(data, size), "/lib");
    long open = 0;
    for (const zelicon::LibraryMenuEntry &entry : menu.entries) {
        open += entry.kind == zelicon::LibraryMenuEntry::Kind::FolderStart ? 1
              : entry.kind == zelicon::LibraryMenuEntry::Kind::FolderEnd   ? -1
                                                                           : 0;
        if (open < 0 || open > 256 || (entry.kind == zelicon::LibraryMenuEntry::Kind::Library &&
                                       std::size_t(entry.pathIndex) >= menu.paths.size()))
            std::abort();
    }
    if (open != 0)
        std::abort();
    return 0;
}
