#include "platform/RuntimeFolder.h"

#include "base/TextUtil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelicon {

bool isPrivateFolder(const std::string &folder, std::string &error)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
        error = folder + " is not owned by this user with mode 0700";
        return false;
    }
    return true;
}

std::string runtimeFolder(std::string &error)
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = (xdg && *xdg == '/') ? std::string(xdg) + "/zelicon"
                                                    : "/tmp/zelicon-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return {};
    }
    return isPrivateFolder(folder, error) ? folder : std::string();
}

std::string serviceSocketPath(const std::string &folder, std::string_view service, std::string &error)
{
    if (service.empty() || service.find('/') != std::string_view::npos) {
        error = "not a service name: " + std::string(service);
        return {};
    }
    std::string path = folder + "/" + lowerAscii(service) + ".sock";
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        error = "socket path too long: " + path;
        return {};
    }
    return path;
}

} // namespace zelicon
