// user-dirs.dirs is the user's (or xdg-user-dirs-update's) file: whatever the bytes, the value of each
// well-known folder must come out of the text cleanly, and out of the file where userFolder reads it.
#include "platform/UserFolders.h"

#include "base/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr const char *kNames[] = {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES",
                                  "PUBLICSHARE", "TEMPLATES", "VIDEOS"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // userFolder reads $XDG_CONFIG_HOME/user-dirs.dirs: the temporary folder, where each input is written.
    setenv("XDG_CONFIG_HOME", zelicon::TempFolder::path().c_str(), 1);
    setenv("HOME", "/home/fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string value;
    for (const char *name : kNames)
        (void)zelicon::userDirsValue(text, name, "/home/fuzz", value);

    std::ofstream(zelicon::TempFolder::path() + "/user-dirs.dirs", std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));
    for (const char *name : {"DESKTOP", "PICTURES"}) {
        if (zelicon::userFolder(name).empty())
            std::abort();  // never empty: $HOME at the least
    }
    return 0;
}
