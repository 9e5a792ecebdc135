/*
 * Finds or makes the per-user folder for sockets and locks and builds socket paths in it.
 * runtimeFolder tries $XDG_RUNTIME_DIR first and then the fallback parent; both ways end in
 * privateFolder, so a folder already there must pass the same check as a new one. Failure is an
 * empty string with the error set. The fallback parent is the only state kept between calls, and a
 * mutex guards it.
 */
#include "platform/RuntimeFolder.h"

#include "base/TextUtil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelicon {

bool isPrivateFolder(const std::string &folder, std::string &error)
{
    struct stat info {};
    // lstat looks at the link itself, so a symbolic link is turned down as not a folder even when
    // it leads to one.
    if (::lstat(folder.c_str(), &info) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    // The mask takes in the setuid, setgid and sticky bits, so 01700 is refused just as 0750 is.
    if (info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
        error = folder + " is not owned by this user with mode 0700";
        return false;
    }
    return true;
}

namespace {

std::mutex fallbackMutex;
std::string fallbackParent = "/tmp";

// Whether `folder` is a folder owned by this user (a link to one is taken: $XDG_RUNTIME_DIR may be one).
bool isOwnFolder(const std::string &folder, std::string &error)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        error = folder + " is not a folder owned by this user";
        return false;
    }
    return true;
}

// `folder`, made with mode 0700 when missing; empty with `error` set when it cannot be made or is not private.
std::string privateFolder(const std::string &folder, std::string &error)
{
    // An existing entry is no failure here; isPrivateFolder then judges whatever stands under the
    // name.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return {};
    }
    return isPrivateFolder(folder, error) ? folder : std::string();
}

} // namespace

std::string runtimeFolder(std::string &error)
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    std::string unusable;  // why $XDG_RUNTIME_DIR is passed over: the fallback's own failure is the one told
    // An unset, empty or relative value goes straight to the fallback.
    if (xdg && *xdg == '/' && isOwnFolder(xdg, unusable)) {
        const std::string folder = privateFolder(std::string(xdg) + "/zelicon", unusable);
        if (!folder.empty())
            return folder;
    }
    std::string parent;
    {
        const std::lock_guard<std::mutex> lock(fallbackMutex);
        parent = fallbackParent;
    }
    return privateFolder(parent + "/zelicon-" + std::to_string(::geteuid()), error);
}

void setRuntimeFallbackParentForTesting(const std::string &parent)
{
    const std::lock_guard<std::mutex> lock(fallbackMutex);
    fallbackParent = parent.empty() ? "/tmp" : parent;
}

std::string serviceSocketPath(const std::string &folder, std::string_view service, std::string &error)
{
    if (service.empty() || service.find('/') != std::string_view::npos) {
        error = "not a service name: " + std::string(service);
        return {};
    }
    std::string path = folder + "/" + lowerAscii(service) + ".sock";
    // The path needs room for its closing NUL: with Linux's 108-byte sun_path, 107 bytes is the
    // longest accepted.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        error = "socket path too long: " + path;
        return {};
    }
    return path;
}

} // namespace zelicon
