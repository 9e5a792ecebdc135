#pragma once
// The one way the suite opens links and documents in the desktop's own programs (browser, mail program,
// help or picture viewer): xdg-open started detached with exactly one argument, never through a shell.
//
// Two forms: an address, opened only when it is http, https or mailto (links come from language files
// and from the web, and anything else could start a program or read a local file), and an existing local
// file or folder (a folder opens in the file manager). The starter behind both is replaceable, so tests
// see what would be opened without a desktop.
// User-interface thread.

#include <string>
#include <string_view>

namespace zelicon {

// Whether `address` may be opened as a link: its scheme is http, https or mailto (any case), something
// follows the scheme and it holds no control character.
bool isOpenableAddress(std::string_view address);
// Whether `address` is an http or https address (any case) with something after the scheme.
bool isWebAddress(std::string_view address);

// What finally starts xdg-open; replaced in tests.
class UrlStarter {
public:
    virtual ~UrlStarter() = default;
    // Starts the opener on one argument; false with `error` set when it cannot be started.
    virtual bool start(const std::string &argument, std::string &error) = 0;
};

// Installs `starter` (null: xdg-open again) and returns the one it replaces. The caller owns the starter
// and keeps it alive while it is installed.
UrlStarter *setUrlStarter(UrlStarter *starter);

// Opens a link; false with `error` set when the address is not openable or the opener cannot start.
bool openAddress(const std::string &address, std::string &error);
// Opens an existing regular file or folder by its absolute path; false with `error` set when there is no
// such file or folder, or the opener cannot start.
bool openLocalFile(const std::string &path, std::string &error);

} // namespace zelicon
