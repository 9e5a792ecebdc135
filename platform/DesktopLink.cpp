/*
 * Turns a title and a target path into a Desktop Entry link on disk. Writing takes two steps: the
 * content goes atomically to a path made from the title, then the file's mode is read back and the
 * owner's execute bit added.
 */
#include "platform/DesktopLink.h"

#include "base/AtomicFile.h"
#include "base/PathCodec.h"
#include "base/TextUtil.h"

#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zelicon {

namespace {

constexpr std::string_view kExtension = ".desktop";
constexpr std::size_t kMaxFileNameBytes = 255;

// A string value: backslash, line breaks and tabs as escapes, and a leading blank as "\s" so that readers,
// which trim around "=", keep it.
std::string escapedValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case ' ': out += out.empty() ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string desktopLinkContent(const std::string &title, const std::string &target)
{
    const QByteArray url = QUrl::fromLocalFile(QString::fromStdString(target)).toEncoded();
    return "[Desktop Entry]\nType=Link\nName=" + escapedValue(title) + "\nURL=" + escapedValue(url.toStdString()) + "\n";
}

std::string desktopLinkPath(const std::string &folder, const std::string &title)
{
    // The extension's 8 bytes come off the limit first, so a title of 300 ASCII letters is cut to
    // 247 and the whole name is 255 bytes.
    return joinPath(folder, truncatedUtf8(title, kMaxFileNameBytes - kExtension.size()) + std::string(kExtension));
}

bool writeDesktopLink(const std::string &folder, const std::string &title, const std::string &target,
                      std::string &error)
{
    const std::string path = desktopLinkPath(folder, title);
    if (!writeFileAtomically(path, asBytes(desktopLinkContent(title, target)), error))
        return false;
    struct stat info {};
    // Adds to the mode the writer left instead of setting a fixed one: 0644 becomes 0744.
    if (::stat(path.c_str(), &info) != 0 || ::chmod(path.c_str(), (info.st_mode & 07777) | S_IXUSR) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace zelicon
