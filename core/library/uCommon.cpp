/*
 * Independent helpers that work on text alone or call the file system directly, with no state kept
 * between calls. Where a failure is reported, it comes as an empty string or false, not as an
 * exception.
 */
#include "uCommon.h"

#include "base/FolderWalk.h"
#include "base/TempFolder.h"
#include "base/TextUtil.h"
#include "base/UniqueFd.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelicon {

namespace {

constexpr std::size_t kMaxPathChars = 259;

std::string todayAsMonthDayYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%m%d%Y", &local);
    return buffer;
}

} // namespace

std::string TempFileName(std::string_view extension)
{
    const std::string folder = TempFolder::path();
    if (folder.empty())
        return {};
    std::string pattern = folder + "/VNXXXXXX.tmp";
    // The 4 is the length of ".tmp", which mkostemps leaves alone while it overwrites the X's in
    // the pattern. The file is created to claim the name and closed again at once.
    if (!UniqueFd(mkostemps(pattern.data(), 4, O_CLOEXEC)))
        return {};
    const std::string ext = trimmed(extension);
    if (ext.empty())
        return pattern;
    const std::string stem = pattern.substr(0, pattern.size() - 4);
    std::string candidate = stem + ext;
    // Only the name is chosen here; the file is not created. If "VNab12Cd.ini" exists,
    // "VNab12Cd1.ini" is tried next.
    for (int n = 1; pathExists(candidate); ++n)
        candidate = stem + std::to_string(n) + ext;
    return candidate;
}

std::string SafeFileName(std::string_view text)
{
    static constexpr std::string_view kAllowed = "@#$%^&()-_=+{}[]',.~";
    std::string out;
    for (const char c : text) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Bytes outside ASCII match neither test, so UTF-8 characters drop out whole and the
        // length limit cannot split one.
        if (alphanumeric || kAllowed.find(c) != std::string_view::npos)
            out += c;
        if (out.size() == kMaxPathChars)
            break;
    }
    return out.empty() ? todayAsMonthDayYear() : out;
}

std::string FirstPathOfCommandLine(std::string_view commandLine)
{
    const std::string_view text = trimmedView(commandLine);
    std::string out;
    bool quoted = false;
    bool seenDot = false;
    for (const char c : text) {
        if (c == '"' && out.empty()) {
            quoted = true;
            continue;
        }
        if (c == '.')
            seenDot = true;
        // A blank ends an unquoted path only after a dot, so folders with blanks survive: "/opt/my
        // app/x.sh -v" gives "/opt/my app/x.sh". In a quoted path only the closing quote or the
        // length limit ends it.
        if (!out.empty() && ((c == '"' && quoted) || (c == ' ' && seenDot && !quoted)))
            break;
        out += c;
        if (out.size() == kMaxPathChars)
            break;
    }
    return out;
}

void ReplaceAllNoCase(std::string &text, std::string_view find, std::string_view replacement)
{
    if (find.empty())
        return;
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Matches are sought in the old text while the result grows separately, so replacing "a"
        // with "aa" comes to an end.
        if (text.size() - pos >= find.size() && sameTextAscii(std::string_view(text).substr(pos, find.size()), find)) {
            out += replacement;
            pos += find.size();
        } else {
            out += text[pos++];
        }
    }
    text = std::move(out);
}

std::string ParentFolder(std::string_view path)
{
    std::string_view rest = path;
    if (rest.size() > 1 && rest.back() == '/')
        rest.remove_suffix(1);
    const std::size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(path);
    return std::string(slash == 0 ? rest.substr(0, 1) : rest.substr(0, slash));
}

void EmptyFolder(const std::string &folder)
{
    std::vector<FolderEntry> entries;
    // The entries are collected first and deleted afterwards, so that the walk does not list
    // folders that are changing under it.
    walkFolder(folder, {}, [&](const FolderEntry &entry) {
        entries.push_back(entry);
        return WalkStep::Continue;
    });
    // A folder is listed before its content, so going backwards removes content first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->isFolder())
            ::rmdir(it->path.c_str());
        else
            ::unlink(it->path.c_str());
    }
}

bool ForceFolders(const std::string &path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories also returns false when the folder already existed, so the outcome is
    // asked from the file system instead. The error code keeps both calls from throwing on
    // file-system errors.
    return std::filesystem::is_directory(path, ec);
}

} // namespace zelicon
