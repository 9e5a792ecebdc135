#include "AppPaths.h"

#include "TextUtil.h"
#include "UniqueFd.h"
#include "UserHome.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelicon {

namespace {

std::mutex g_mutex;
std::string g_programFolderOverride;

std::string executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string exe(buffer, static_cast<std::size_t>(n));
    const auto slash = exe.find_last_of('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

bool isWritableFolder(const std::string &folder)
{
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK) == 0;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string joined(const std::string &folder, const std::string &name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

std::string AppPaths::programFolder()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_programFolderOverride.empty())
            return g_programFolderOverride;
    }
    static const std::string folder = executableFolder();
    return folder;
}

std::string AppPaths::dataFolder()
{
    if (const char *home = std::getenv("ZELICON_HOME"); home && *home)
        return withoutTrailingSlash(home);
    const std::string program = programFolder();
    if (isWritableFolder(program))
        return program;
    std::string base = xdgHomeFolder(XdgHome::Data);
    if (base.empty())
        base = "/tmp";
    return withoutTrailingSlash(base) + "/zelicon";
}

std::string AppPaths::findIgnoringCase(const std::string &folder, const std::string &name)
{
    const std::string exact = joined(folder, name);
    struct stat st {};
    if (lstat(exact.c_str(), &st) == 0)
        return exact;
    const UniqueDir dir(opendir(folder.c_str()));
    if (!dir)
        return {};
    std::vector<std::string> matches;
    while (const dirent *entry = readdir(dir.get())) {
        if (sameTextAscii(entry->d_name, name))
            matches.emplace_back(entry->d_name);
    }
    if (matches.empty())
        return {};
    std::sort(matches.begin(), matches.end());
    return joined(folder, matches.front());
}

std::string AppPaths::programFile(const std::string &name)
{
    const std::string folder = programFolder();
    const std::string found = findIgnoringCase(folder, name);
    return found.empty() ? joined(folder, name) : found;
}

std::string AppPaths::dataFile(const std::string &name)
{
    const std::string folder = dataFolder();
    const std::string found = findIgnoringCase(folder, name);
    return found.empty() ? joined(folder, name) : found;
}

void AppPaths::setProgramFolderForTesting(const std::string &folder)
{
    std::lock_guard lock(g_mutex);
    g_programFolderOverride = withoutTrailingSlash(folder);
}

} // namespace zelicon
