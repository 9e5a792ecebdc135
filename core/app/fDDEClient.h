#pragma once
// The argument forward of a second instance. A program's main() calls claimInstanceOrForward first,
// before any application object: the first instance gets its single-instance lock and goes on; a second
// one hands its arguments to the running instance (service = its executable's name without extension,
// topic "ddeServer") as one execute of text lines and ends with exit code 0. Nothing is ever shown; a
// forward that fails is logged.
//
// TfrmDDEClient keeps the name of the old hidden form but is a plain object: it needs no display and
// runs before any Qt object exists. One thread.

#include "platform/HandoverClient.h"
#include "platform/InstanceLock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

constexpr const char *kHandoverTopic = "ddeServer";
constexpr const char *kHandoverItem = "ddeServerItem";

// The running program's executable (/proc/self/exe) and its service name (the file name without folder
// and extension).
std::string ownExecutablePath();
std::string ownServiceName();

// The lines a second instance sends for its arguments: a relative argument naming a file that exists in
// `workingFolder` is made absolute there (the running instance has another working folder); any other
// argument stays as typed. A line break in an argument travels escaped (HandoverWire.h); one that cannot
// travel at all (a NUL, which no command line holds) is left out.
std::vector<std::string> forwardedLines(const std::vector<std::string> &arguments, const std::string &workingFolder);

class TfrmDDEClient {
public:
    // `arguments` are the command-line arguments without the program; the working folder is the
    // process's own.
    explicit TfrmDDEClient(std::vector<std::string> arguments);

    // Sends the arguments to the running instance: opens the conversation (starting the service program
    // once when no server answers), sends one execute and closes. Never throws, never shows anything;
    // no lines to send: no connection.
    void ForwardCommandLine();

    HandoverClient ddeClient;

private:
    std::vector<std::string> m_arguments;
};

// The program entry's first step. The lock of `mutexName` when this process is the instance (or when no
// lock can be had at all: the program then runs unguarded); nothing when another process holds it, after
// forwarding the arguments: main() then returns 0.
std::optional<InstanceLock> claimInstanceOrForward(std::string_view mutexName, int argc, char **argv);

} // namespace zelicon
