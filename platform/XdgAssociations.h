#pragma once
// The desktop's file associations, read the freedesktop.org way: which applications open a MIME type
// (mimeapps.list, defaults.list, mimeinfo.cache in the XDG folders) and what their desktop entries say.
// Also the command-line quoting of desktop entries, which the suite's own editor commands use too: an
// argument with a blank or a shell character is written in double quotes, with \" \` \$ \\ inside.
//
// Desktop files and mimeapps.list are read by a small reader of their own: values undo the escapes \s \n
// \t \r \\ and keep any quotes (the ini reader would strip those of Exec="/a b/ed" "%f"). Plain functions
// over the file system; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

// The largest desktop entry, mimeapps.list or mimeinfo.cache read: the cache of a desktop with thousands of
// applications stays well below it.
constexpr std::size_t kMaxDesktopFileBytes = 8u * 1024 * 1024;

// A desktop entry file or a mimeapps.list: groups of key=value lines; comments and blank lines skipped,
// localised keys (Name[de]) kept under their full name.
class DesktopEntryFile {
public:
    // False, without waiting, for anything but a regular file of at most kMaxDesktopFileBytes (a named
    // pipe, a device, a file grown by mistake); the entries are then left as they were.
    bool read(const std::string &path);
    // The same from a file's text already in memory.
    void parse(std::string_view text);
    // The value with the escapes undone; nothing when the key is not in the group.
    std::optional<std::string> value(std::string_view group, std::string_view key) const;
    // A list value split at ";" (an escaped "\;" stays in its item); empty items dropped.
    std::vector<std::string> list(std::string_view group, std::string_view key) const;
    std::vector<std::string> keys(std::string_view group) const;

private:
    struct Entry {
        std::string group;
        std::string key;
        std::string raw;
    };
    std::vector<Entry> m_entries;
};

// An installed application's desktop entry.
struct DesktopApplication {
    std::string id;    // "org.example.Editor.desktop"
    std::string path;  // the file it was read from
    std::string name;  // Name
    std::string icon;  // Icon
    std::string exec;  // Exec, escapes undone, quoting kept
};

// The arguments of a command line quoted as desktop entries quote them. Unbalanced quotes: empty.
std::vector<std::string> splitDesktopCommand(std::string_view command);
// One argument, quoted when it holds a blank, a quote or a shell character (`always`: in any case).
std::string quoteDesktopArgument(std::string_view argument, bool always = false);
std::string joinDesktopCommand(const std::vector<std::string> &arguments);

// The application's Exec as one of the suite's commands: the file codes %f %F %u %U become "%1", %i the
// arguments "--icon" and the icon (none without one), %c the name, %k the desktop file, %% a "%";
// deprecated and unknown codes are dropped. Empty when Exec is empty or its quotes are unbalanced.
std::string commandFromExec(const DesktopApplication &application);

// The folders searched, from the environment with the specification's defaults.
struct XdgFolders {
    std::string configHome;
    std::vector<std::string> configDirs;
    std::string dataHome;
    std::vector<std::string> dataDirs;
    std::vector<std::string> desktops;  // XDG_CURRENT_DESKTOP, lower case

    static XdgFolders fromEnvironment();
};

// The installed application of a desktop file id: the first applications/<id> (a "-" of the id may
// stand for a sub-folder) in the data folders; nothing when none is found or it is Hidden.
std::optional<DesktopApplication> findDesktopApplication(const XdgFolders &folders, const std::string &id);

struct MimeAssociations {
    // The default application, as `xdg-mime query default` names it: the first installed entry of the
    // mimeapps.list defaults (config folders, then applications/ of the data folders), else the first
    // defaults.list or mimeinfo.cache entry of the data folders.
    std::optional<DesktopApplication> defaultApplication;
    // The other installed applications for the type: added associations, then mimeinfo.cache, without
    // removed associations and without the default, each once.
    std::vector<DesktopApplication> others;
};
MimeAssociations mimeAssociations(const XdgFolders &folders, const std::string &mimeType);

} // namespace zelicon
