#pragma once
// The per-user runtime folder of the suite: $XDG_RUNTIME_DIR/zelicon, else /tmp/zelicon-<uid>. It holds
// the single-instance lock files and the hand-over sockets, so it must be this user's alone: it is made
// with mode 0700 and, when it exists already, used only when it is a real folder (no link) owned by this
// user with mode 0700. $XDG_RUNTIME_DIR is used only when it is a folder owned by this user; when it is
// not, or the folder in it cannot be made or is not private, the /tmp folder is used instead, checked
// the same way, so that every instance of one user still meets in one folder. Plain POSIX calls, usable
// before any Qt object exists; any thread.

#include <string>
#include <string_view>

namespace zelicon {

// The folder, made when missing; empty with `error` set when neither folder can be made or is private.
std::string runtimeFolder(std::string &error);

// Tests put the fallback folder's parent elsewhere than /tmp; an empty path restores /tmp.
void setRuntimeFallbackParentForTesting(const std::string &parent);

// Whether `folder` is a folder (not a link) owned by this user with mode 0700; `error` says why not.
bool isPrivateFolder(const std::string &folder, std::string &error);

// The socket of a hand-over service inside `folder`: the service name in lower case (services are
// compared ignoring case) with ".sock". Empty with `error` set when the name has a "/" or the path is too
// long for a socket address; a path is never cut.
std::string serviceSocketPath(const std::string &folder, std::string_view service, std::string &error);

} // namespace zelicon
