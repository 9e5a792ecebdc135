/*
 * Finds a user's folder by asking user-dirs.dirs first, then the environment, then a default in
 * the home folder, and expands a typed "~". userFolder reads the file anew and passes its text to
 * userDirsValue, which picks the line and has shellValue undo the quoting. No state is kept
 * between calls.
 */
#include "platform/UserFolders.h"

#include "base/AtomicFile.h"
#include "base/TextUtil.h"

#include <cstdlib>

namespace zelicon {

namespace {

// user-dirs.dirs is a few lines; anything larger is not one.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The shell text after "=": a double-quoted word with backslash escapes, or a bare word. xdg-user-dirs
// writes only "$HOME/…" and "/…"; $HOME is the one variable it expands.
std::string shellValue(std::string_view text, const std::string &home)
{
    std::string value;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < text.size() && (!quoted || std::string_view("\\\"$`").find(text[i + 1]) != std::string_view::npos)) {
            value += text[++i];
        } else if (!quoted && (c == ' ' || c == '\t' || c == '#')) {
            break;
        } else if (c == '$' && text.substr(i, 5) == "$HOME" && (i + 5 == text.size() || text[i + 5] == '/' || text[i + 5] == '"')) {
            value += home;
            // The loop's own step makes it five, the length of $HOME. "$HOMEX" fails the test on
            // the following character and is kept as written.
            i += 4;
        } else {
            value += c;
        }
    }
    return value;
}

} // namespace

bool userDirsValue(std::string_view fileText, std::string_view name, const std::string &home, std::string &value)
{
    const std::string key = "XDG_" + std::string(name) + "_DIR=";
    bool found = false;
    while (!fileText.empty()) {
        const std::size_t end = fileText.find('\n');
        const std::string_view line = trimmedView(fileText.substr(0, end));
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        if (line.substr(0, key.size()) != key)
            continue;
        // No break here: a later line overwrites an earlier one, as it would in a shell.
        value = shellValue(line.substr(key.size()), home);
        found = true;
    }
    return found;
}

std::string expandHomeFolder(std::string_view typed, std::string_view home)
{
    if (home.empty() || typed.empty() || typed.front() != '~' || (typed.size() > 1 && typed[1] != '/'))
        return std::string(typed);
    std::string_view rest = typed.substr(1);
    if (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // For a home of "/", "~/etc" becomes "/etc" and not "//etc", while a lone "~" still gives "/".
    if (home == "/" && !rest.empty())
        home = {};
    return std::string(home) + std::string(rest);
}

std::string expandHomeFolder(std::string_view typed) { return expandHomeFolder(typed, homeFolder()); }

std::string userFolder(std::string_view name)
{
    const std::string home = homeFolder();
    const std::string configHome = xdgHomeFolder(XdgHome::Config);
    Bytes file;
    std::string error;
    std::string value;
    const bool fromFile = readWholeFile(configHome + "/user-dirs.dirs", file, error, kMaxUserDirsBytes)
        && userDirsValue(std::string_view(reinterpret_cast<const char *>(file.data()), file.size()), name, home, value);
    // A file that sets the name to nothing still counts as found: the environment is not asked and
    // the default below applies.
    if (!fromFile)
        value = environment(("XDG_" + std::string(name) + "_DIR").c_str());
    if (!value.empty())
        return value;
    return name == "DESKTOP" ? home + "/Desktop" : home;
}

} // namespace zelicon
