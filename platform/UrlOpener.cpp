/*
 * Checks a link or a local path and hands it, as one argument, to the starter in g_starter, by
 * default one that launches xdg-open. Both open functions share that pointer, which setUrlStarter
 * swaps without a lock. A refused address or a missing file is answered before the starter is
 * asked.
 */
#include "platform/UrlOpener.h"

#include "base/TextUtil.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace zelicon {

namespace {

class XdgOpenStarter final : public UrlStarter {
public:
    bool start(const std::string &argument, std::string &error) override
    {
        const QString program = QStandardPaths::findExecutable("xdg-open");
        if (program.isEmpty()) {
            error = "xdg-open is not installed";
            return false;
        }
        if (!QProcess::startDetached(program, {QString::fromStdString(argument)})) {
            error = "xdg-open could not be started";
            return false;
        }
        // True means the process was launched; what xdg-open then makes of the argument is not
        // known here.
        return true;
    }
};

XdgOpenStarter g_xdgOpen;
UrlStarter *g_starter = &g_xdgOpen;

bool hasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed, and UTF-8 bytes from 0x80 up would then be negative and pass
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

bool hasScheme(std::string_view address, std::string_view scheme)
{
    return address.size() > scheme.size() && startsWithAscii(address, scheme);
}

} // namespace

bool isWebAddress(std::string_view address)
{
    return !hasControl(address) && (hasScheme(address, "http://") || hasScheme(address, "https://"));
}

bool isOpenableAddress(std::string_view address)
{
    return isWebAddress(address) || (!hasControl(address) && hasScheme(address, "mailto:"));
}

UrlStarter *setUrlStarter(UrlStarter *starter)
{
    // Null stands for the built-in starter, so handing the result back to this function restores
    // what was there.
    UrlStarter *previous = g_starter == &g_xdgOpen ? nullptr : g_starter;
    g_starter = starter ? starter : &g_xdgOpen;
    return previous;
}

bool openAddress(const std::string &address, std::string &error)
{
    if (!isOpenableAddress(address)) {
        error = "\"" + address + "\" is not a web or mail address";
        return false;
    }
    return g_starter->start(address, error);
}

bool openLocalFile(const std::string &path, std::string &error)
{
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !(info.isFile() || info.isDir())) {
        error = "the file \"" + path + "\" does not exist";
        return false;
    }
    // An absolute path starts with "/", so xdg-open never reads it as an option or an address.
    return g_starter->start(info.absoluteFilePath().toStdString(), error);
}

} // namespace zelicon
