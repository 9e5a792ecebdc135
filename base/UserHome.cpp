#include "base/UserHome.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zelicon {

namespace {

std::mutex g_mutex;
std::optional<std::string> g_accountHomeOverride;

// The account's entry read with the reentrant call: other threads may look accounts up at the same time.
std::string accountHomeFolder()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_accountHomeOverride)
            return *g_accountHomeOverride;
    }
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

} // namespace

void setAccountHomeForTesting(const std::string *home)
{
    std::lock_guard lock(g_mutex);
    g_accountHomeOverride = home ? std::optional<std::string>(*home) : std::nullopt;
}

std::string chooseHomeFolder(const char *homeVariable, const std::string &accountHome)
{
    if (homeVariable && *homeVariable)
        return homeVariable;
    return accountHome;
}

std::string homeFolder()
{
    const char *variable = std::getenv("HOME");
    // The account is looked up only when the variable does not answer.
    return chooseHomeFolder(variable, variable && *variable ? std::string() : accountHomeFolder());
}

std::string chooseXdgHomeFolder(XdgHome which, const char *variable, const std::string &home)
{
    if (variable && *variable == '/')
        return variable;
    if (home.empty())
        return {};
    return home + (which == XdgHome::Config ? "/.config" : "/.local/share");
}

std::string xdgHomeFolder(XdgHome which)
{
    const char *variable = std::getenv(which == XdgHome::Config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
    // The home folder is looked up only when the variable does not answer.
    return chooseXdgHomeFolder(which, variable, variable && *variable == '/' ? std::string() : homeFolder());
}

} // namespace zelicon
