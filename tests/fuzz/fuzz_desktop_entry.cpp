// Desktop entries, mimeapps.list, defaults.list and mimeinfo.cache come from any package or user: whatever
// the bytes, reading them from memory, splitting their lists and expanding Exec must end cleanly, and so
// must the whole association look-up when the input stands as every one of those files in a data and a
// config folder.
#include "platform/XdgAssociations.h"

#include "base/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEntry = "Desktop Entry";
constexpr std::string_view kGroups[] = {kEntry, "Default Applications", "Added Associations",
                                        "Removed Associations", "MIME Cache"};

void write(const fs::path &path, std::string_view text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    zelicon::DesktopEntryFile file;
    file.parse(text);
    for (std::string_view group : kGroups) {
        for (const std::string &key : file.keys(group)) {
            (void)file.value(group, key);
            (void)file.list(group, key);
        }
    }
    zelicon::DesktopApplication application;
    application.id = "fuzz.desktop";
    application.name = file.value(kEntry, "Name").value_or("");
    application.icon = file.value(kEntry, "Icon").value_or("");
    application.exec = file.value(kEntry, "Exec").value_or("");
    const std::string command = zelicon::commandFromExec(application);
    // A command the suite writes must split back into arguments.
    if (!command.empty() && zelicon::splitDesktopCommand(command).empty())
        std::abort();
    (void)zelicon::splitDesktopCommand(text.substr(0, 4096));

    // The input as every file of the look-up, for the types it names (a few) and one it may not.
    const fs::path root = fs::path(zelicon::TempFolder::path()) / "xdg";
    std::error_code ec;
    fs::remove_all(root, ec);
    const fs::path applications = root / "data" / "applications";
    fs::create_directories(applications);
    fs::create_directories(root / "config");
    for (const char *name : {"fuzz.desktop", "mimeapps.list", "defaults.list", "mimeinfo.cache"})
        write(applications / name, text);
    write(root / "config" / "mimeapps.list", text);
    zelicon::XdgFolders folders;
    folders.configHome = (root / "config").string();
    folders.dataHome = (root / "data").string();
    folders.desktops = {"gnome"};
    std::vector<std::string> types = file.list(kEntry, "MimeType");
    types.resize(std::min<std::size_t>(types.size(), 3));
    types.push_back("image/png");
    for (const std::string &type : types)
        (void)zelicon::mimeAssociations(folders, type);
    (void)zelicon::findDesktopApplication(folders, "fuzz.desktop");
    return 0;
}
