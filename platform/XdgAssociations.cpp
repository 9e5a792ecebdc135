/*
 * Works out which installed applications handle a MIME type and turns their Exec lines into
 * commands. mimeAssociations gathers ids from the mimeapps.list files, then from the older lists
 * and caches beside the .desktop files, and resolves them with findDesktopApplication, which reads
 * each candidate through DesktopEntryFile. commandFromExec splits an Exec value, expands its field
 * codes and quotes the arguments again. The folder order in XdgFolders decides between rival
 * answers, since the first usable one wins. Files are read on each call and nothing is cached
 * here.
 */
#include "platform/XdgAssociations.h"

#include "base/AtomicFile.h"
#include "base/TextUtil.h"
#include "base/UserHome.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace zelicon {

namespace {

constexpr std::string_view kDesktopGroup = "Desktop Entry";

// Undoes the escapes of a key's raw text. With keepSemicolons an escaped semicolon stays escaped,
// so that list() can still tell it from a separator.
std::string unescapeValue(std::string_view raw, bool keepSemicolons)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as text.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const char next = raw[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case ';':
            out += keepSemicolons ? "\\;" : ";";
            break;
        default:
            // Unknown escapes keep their backslash, because the text may have a second layer of
            // quoting: in Exec, splitDesktopCommand still has to see "\$".
            out += '\\';
            out += next;
        }
    }
    return out;
}

bool isFile(const std::string &path)
{
    // stat follows links, so a link to a regular file counts as one.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> splitPathList(const char *value, std::vector<std::string> fallback)
{
    if (!value || !*value)
        return fallback;
    std::vector<std::string> out;
    std::string_view rest(value);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        // Relative and empty parts are dropped: "/a:b::/c" gives "/a" and "/c". If nothing is
        // left, the fallback is used as if the variable were unset.
        if (!part.empty() && part.front() == '/')
            out.emplace_back(part);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return out.empty() ? fallback : out;
}

// mimeapps.list files from the most to the least important; the home folders count only when there is a home.
std::vector<std::string> mimeappsLists(const XdgFolders &folders)
{
    std::vector<std::string> dirs;
    if (!folders.configHome.empty())
        dirs.push_back(folders.configHome);
    dirs.insert(dirs.end(), folders.configDirs.begin(), folders.configDirs.end());
    if (!folders.dataHome.empty())
        dirs.push_back(folders.dataHome + "/applications");
    for (const std::string &dir : folders.dataDirs)
        dirs.push_back(dir + "/applications");
    std::vector<std::string> files;
    for (const std::string &dir : dirs) {
        // Within one folder the desktop's own list outranks the general one, so
        // gnome-mimeapps.list comes before mimeapps.list.
        for (const std::string &desktop : folders.desktops)
            files.push_back(dir + "/" + desktop + "-mimeapps.list");
        files.push_back(dir + "/mimeapps.list");
    }
    return files;
}

std::vector<std::string> dataFolders(const XdgFolders &folders)
{
    std::vector<std::string> dirs;
    // The user's folder goes first, so a .desktop file there is found before a system one with the
    // same id.
    if (!folders.dataHome.empty())
        dirs.push_back(folders.dataHome);
    dirs.insert(dirs.end(), folders.dataDirs.begin(), folders.dataDirs.end());
    return dirs;
}

std::optional<DesktopApplication> readApplication(const std::string &path, const std::string &id)
{
    DesktopEntryFile file;
    if (!isFile(path) || !file.read(path) || file.value(kDesktopGroup, "Hidden") == "true")
        return std::nullopt;
    DesktopApplication application;
    // The id stays as it was asked for, even when the file lies in a subfolder; mimeAssociations
    // compares ids to leave out duplicates.
    application.id = id;
    application.path = path;
    application.name = file.value(kDesktopGroup, "Name").value_or("");
    application.icon = file.value(kDesktopGroup, "Icon").value_or("");
    application.exec = file.value(kDesktopGroup, "Exec").value_or("");
    return application;
}

bool isReservedInArgument(char c)
{
    // "%" is not among these, so the placeholder "%1" is written without quotes.
    return std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos;
}

// The arguments a field code of an Exec argument expands to; `whole` when the code is the argument.
void expandArgument(const std::string &argument, const DesktopApplication &application, std::vector<std::string> &out)
{
    // The one code that yields two arguments, and only when it stands alone; inside a longer
    // argument it expands to nothing.
    if (argument == "%i") {
        if (!application.icon.empty()) {
            out.emplace_back("--icon");
            out.push_back(application.icon);
        }
        return;
    }
    std::string expanded;
    // Tells an argument made up of codes from one with text of its own. A lone "%d" expands to
    // nothing and is dropped, while "--x=%d" is passed on as "--x=".
    bool onlyCodes = true;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%' || i + 1 == argument.size()) {
            expanded += argument[i];
            onlyCodes = false;
            continue;
        }
        switch (const char code = argument[++i]; code) {
        // The single-file and the list codes all become the same placeholder, so "--open=%F" turns
        // into "--open=%1".
        case 'f': case 'F': case 'u': case 'U': expanded += "%1"; break;
        case 'c': expanded += application.name; break;
        case 'k': expanded += application.path; break;
        case '%': expanded += '%'; onlyCodes = false; break;
        default: break;  // deprecated or unknown codes expand to nothing
        }
    }
    if (!expanded.empty() || !onlyCodes)
        out.push_back(std::move(expanded));
}

} // namespace

bool DesktopEntryFile::read(const std::string &path)
{
    // Opened without waiting (a named pipe is refused, not waited on) and only when it is a regular file of
    // at most kMaxDesktopFileBytes.
    Bytes bytes;
    std::string error;
    // On failure the entries of an earlier read stay, since only parse() clears them.
    if (!readWholeFile(path, bytes, error, kMaxDesktopFileBytes))
        return false;
    parse(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    return true;
}

void DesktopEntryFile::parse(std::string_view text)
{
    m_entries.clear();
    std::string group;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Files with CR LF line ends are read like those with LF alone.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view t = trimmedView(line);
        if (t.empty() || t.front() == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            // The two brackets differ, so the line has at least two characters and the length
            // cannot wrap below zero.
            group = std::string(t.substr(1, t.size() - 2));
            continue;
        }
        const std::size_t equals = t.find('=');
        // Lines ahead of the first group header belong to no group and are dropped.
        if (equals == std::string_view::npos || group.empty())
            continue;
        // The value is stored raw because value() and list() unescape it differently. Repeated
        // keys are all kept in file order, and both of those use the first.
        m_entries.push_back({group, trimmed(t.substr(0, equals)), trimmed(t.substr(equals + 1))});
    }
}

std::optional<std::string> DesktopEntryFile::value(std::string_view group, std::string_view key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.group == group && entry.key == key)
            return unescapeValue(entry.raw, false);
    }
    return std::nullopt;
}

std::vector<std::string> DesktopEntryFile::list(std::string_view group, std::string_view key) const
{
    std::vector<std::string> items;
    for (const Entry &entry : m_entries) {
        if (entry.group != group || entry.key != key)
            continue;
        const std::string text = unescapeValue(entry.raw, true);
        std::string item;
        // Runs one step past the end so that the last item is stored without a closing semicolon.
        // "a;;b" and "a;b;" both give two items, as empty ones are skipped, and "a\;b;c" gives
        // "a;b" and "c".
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ';') {
                item += ';';
                ++i;
            } else if (i == text.size() || text[i] == ';') {
                if (!item.empty())
                    items.push_back(std::move(item));
                // A moved-from string has unspecified content, so it is emptied before the next
                // item is built.
                item.clear();
            } else {
                item += text[i];
            }
        }
        break;
    }
    return items;
}

std::vector<std::string> DesktopEntryFile::keys(std::string_view group) const
{
    std::vector<std::string> out;
    for (const Entry &entry : m_entries) {
        if (entry.group == group)
            out.push_back(entry.key);
    }
    return out;
}

std::vector<std::string> splitDesktopCommand(std::string_view command)
{
    // Quotes may open and close in the middle of an argument: x"a b"y is the single argument "xa
    // by". Outside quotes a backslash is ordinary text.
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < command.size() &&
                       std::string_view("\"`$\\").find(command[i + 1]) != std::string_view::npos) {
                current += command[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            // Set before the quote is looked at, so that "" counts as an argument although it adds
            // no character.
            inArgument = true;
            if (c == '"')
                quoted = true;
            else
                current += c;
        }
    }
    // An unclosed quote leaves the end of the argument unknown, so the whole command is given up
    // rather than run in part.
    if (quoted)
        return {};
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

std::string quoteDesktopArgument(std::string_view argument, bool always)
{
    // An empty argument is always quoted, or it would vanish between two spaces when the command
    // is split again.
    if (!always && !argument.empty() && std::none_of(argument.begin(), argument.end(), isReservedInArgument))
        return std::string(argument);
    std::string out = "\"";
    for (const char c : argument) {
        // Exactly the characters that splitDesktopCommand unescapes inside quotes; the two sets
        // must stay the same for a joined command to split into the same arguments. For example,
        // a$b becomes "a\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string joinDesktopCommand(const std::vector<std::string> &arguments)
{
    std::string out;
    for (const std::string &argument : arguments) {
        if (!out.empty())
            out += ' ';
        out += quoteDesktopArgument(argument);
    }
    return out;
}

std::string commandFromExec(const DesktopApplication &application)
{
    // Splitting comes before expanding, so a name or path with spaces stays one argument. With the
    // name "My View", the line view -t %c %f gives view -t "My View" %1. An Exec value that cannot
    // be split gives an empty command.
    std::vector<std::string> arguments;
    for (const std::string &argument : splitDesktopCommand(application.exec))
        expandArgument(argument, application, arguments);
    return joinDesktopCommand(arguments);
}

XdgFolders XdgFolders::fromEnvironment()
{
    XdgFolders folders;
    folders.configHome = xdgHomeFolder(XdgHome::Config);
    folders.configDirs = splitPathList(std::getenv("XDG_CONFIG_DIRS"), {"/etc/xdg"});
    folders.dataHome = xdgHomeFolder(XdgHome::Data);
    folders.dataDirs = splitPathList(std::getenv("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    if (const char *desktops = std::getenv("XDG_CURRENT_DESKTOP")) {
        std::string_view rest(desktops);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // A colon at position 0 means an empty part, which names no desktop. The names are
            // lowered because they become the start of a list's file name.
            if (colon != 0)
                folders.desktops.push_back(lowerAscii(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    return folders;
}

std::optional<DesktopApplication> findDesktopApplication(const XdgFolders &folders, const std::string &id)
{
    // The id becomes part of a path below; with "/" or ".." in it, it could lead out of the
    // applications folder.
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
        return std::nullopt;
    for (const std::string &dir : dataFolders(folders)) {
        // A fresh copy for each folder, because the loop below turns its dashes into slashes.
        std::string relative = id;
        // "kde-foo.desktop" may be applications/kde/foo.desktop: try each "-" from the left as a folder.
        for (std::size_t dash = 0;;) {
            if (auto application = readApplication(dir + "/applications/" + relative, id))
                return application;
            dash = relative.find('-', dash);
            if (dash == std::string::npos)
                break;
            // The slashes add up from the left: "a-b-c.desktop" is tried as written, then as
            // "a/b-c.desktop", then as "a/b/c.desktop". The next search may start at the same
            // place, as no dash is there any more.
            relative[dash] = '/';
        }
    }
    return std::nullopt;
}

MimeAssociations mimeAssociations(const XdgFolders &folders, const std::string &mimeType)
{
    MimeAssociations result;
    std::vector<std::string> added, removed, cached;
    std::vector<std::string> fallbackDefaults;
    for (const std::string &path : mimeappsLists(folders)) {
        DesktopEntryFile file;
        if (!isFile(path) || !file.read(path))
            continue;
        for (const std::string &id : file.list("Default Applications", mimeType)) {
            // Ids without a readable application are passed over, so the default is the first one
            // that is really installed, not the first one named.
            if (!result.defaultApplication)
                result.defaultApplication = findDesktopApplication(folders, id);
        }
        for (const std::string &id : file.list("Added Associations", mimeType))
            added.push_back(id);
        for (const std::string &id : file.list("Removed Associations", mimeType))
            removed.push_back(id);
    }
    for (const std::string &dir : dataFolders(folders)) {
        for (const char *name : {"defaults.list", "mimeinfo.cache"}) {
            DesktopEntryFile file;
            const std::string path = dir + "/applications/" + name;
            if (!isFile(path) || !file.read(path))
                continue;
            const std::vector<std::string> ids =
                file.list(name[0] == 'd' ? "Default Applications" : "MIME Cache", mimeType);
            // Only the first id of each file is a candidate for the default. The files are visited
            // folder by folder, defaults.list ahead of mimeinfo.cache, and that order is kept.
            if (!ids.empty())
                fallbackDefaults.push_back(ids.front());
            // The cache lists every application that declares the type, so all its ids are also
            // offered as further choices.
            if (name[0] == 'm')
                cached.insert(cached.end(), ids.begin(), ids.end());
        }
    }
    // Reached with work to do only when no mimeapps.list named an installed default; it stops at
    // the first candidate that resolves.
    for (std::size_t i = 0; i < fallbackDefaults.size() && !result.defaultApplication; ++i)
        result.defaultApplication = findDesktopApplication(folders, fallbackDefaults[i]);

    std::vector<std::string> seen;
    // The default counts as seen from the start, so it is not repeated among the others.
    if (result.defaultApplication)
        seen.push_back(result.defaultApplication->id);
    // Associations added in the lists come ahead of the cached ones, and the result keeps this
    // order.
    added.insert(added.end(), cached.begin(), cached.end());
    for (const std::string &id : added) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end() ||
            std::find(removed.begin(), removed.end(), id) != removed.end())
            continue;
        // Noted before the lookup, so an id that resolves to nothing is not searched for again
        // when another file repeats it.
        seen.push_back(id);
        if (auto application = findDesktopApplication(folders, id))
            result.others.push_back(std::move(*application));
    }
    return result;
}

} // namespace zelicon
