/*
 * Gives the process one temporary folder, made on the first call of path() and kept in g_path
 * until remove() clears it. Making it first sweeps the parent for folders whose name holds this
 * user's id and the number of a process that no longer runs. newFileName() builds on path(), and
 * an exit handler calls remove().
 */
#include "TempFolder.h"

#include "UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

// zelicon-<uid>-<pid>-XXXXXX: the owner and the process are in the name so stale folders can be found.
std::string prefixFor(uid_t uid) { return "zelicon-" + std::to_string(uid) + "-"; }

// Guards g_path. The counter is atomic instead, because newFileName() raises it after path() has
// let go of the lock.
std::mutex g_mutex;
std::string g_path;
std::atomic<unsigned> g_counter{0};

std::string tempParent()
{
    const char *tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, since its meaning would change with the working directory.
    return (tmp && *tmp == '/') ? std::string(tmp) : std::string("/tmp");
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs to
// someone else. Zero and negative numbers are kept out because kill() takes them as process
// groups.
bool processIsAlive(pid_t pid)
{
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

void removeAtExit() { TempFolder::remove(); }

} // namespace

int TempFolder::removeStale(const std::string &parent)
{
    const std::string prefix = prefixFor(getuid());
    int removed = 0;
    const UniqueDir dir(opendir(parent.c_str()));
    if (!dir)
        return 0;
    while (const dirent *entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0)
            continue;
        char *end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // The number must end exactly at the dash, so a name with "12a-" after the prefix is left
        // alone.
        if (end != rest.c_str() + dash || processIsAlive(static_cast<pid_t>(pid)))
            continue;
        const std::string full = parent + "/" + name;
        struct stat st {};
        // Only our own real folders: never follow a link someone else planted under the shared /tmp.
        if (lstat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
            continue;
        std::error_code ec;
        std::filesystem::remove_all(full, ec);
        if (!ec)
            ++removed;
    }
    return removed;
}

std::string TempFolder::path()
{
    // Held while the folder is made, so threads calling at the same time get the same one. After a
    // failure g_path stays empty and the next call tries again.
    std::lock_guard lock(g_mutex);
    if (!g_path.empty())
        return g_path;
    const std::string parent = tempParent();
    removeStale(parent);
    // mkdtemp() writes the final name over the six X's, so the string must be a modifiable one of
    // our own.
    std::string pattern = parent + "/" + prefixFor(getuid()) + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)  // mode 0700, fails rather than reuse an existing name
        return {};
    g_path = pattern;
    // A static initializer runs once, so a folder made anew after remove() does not register the
    // handler again.
    static const bool registered = (std::atexit(removeAtExit), true);
    (void)registered;
    return g_path;
}

std::string TempFolder::newFileName(const std::string &stem, const std::string &extension)
{
    const std::string folder = path();
    if (folder.empty())
        return {};
    for (;;) {
        std::string candidate = folder + "/" + stem + std::to_string(++g_counter) + extension;
        struct stat st {};
        // Any lstat() failure counts as "free". The name is not reserved: the file comes into
        // being only when the caller creates it.
        if (lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
}

void TempFolder::remove()
{
    std::lock_guard lock(g_mutex);
    if (g_path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(g_path, ec);
    // Cleared even when the removal failed, so the next path() makes a new folder.
    g_path.clear();
}

} // namespace zelicon
