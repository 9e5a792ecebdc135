/*
 * Decides whether this process goes on as the instance or passes its arguments to the one already
 * running. claimInstanceOrForward tries the lock first; when it is held elsewhere, a TfrmDDEClient
 * turns the arguments into lines, joins them into one text and sends that in a single
 * conversation. Failures end up in the log and not in a return value, so the caller sees only a
 * lock or nothing.
 */
#include "core/app/fDDEClient.h"

#include "base/ExceptionText.h"
#include "base/TextUtil.h"
#include "platform/HandoverWire.h"

#include <QLoggingCategory>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zelicon {

Q_LOGGING_CATEGORY(lcHandoverSender, "zelicon.ui.handover")

namespace {

std::string currentFolder()
{
    // With an error code the call gives an empty path instead of throwing, and forwardedLines
    // takes an empty folder as a reason to leave the arguments as typed.
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

} // namespace

std::string ownExecutablePath()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string ownServiceName() { return fileStem(ownExecutablePath()); }

std::vector<std::string> forwardedLines(const std::vector<std::string> &arguments, const std::string &workingFolder)
{
    std::vector<std::string> lines;
    for (const std::string &argument : arguments) {
        if (!handover::canCarryLine(argument)) {
            qCWarning(lcHandoverSender) << "an argument that cannot be handed over was left out";
            continue;
        }
        std::error_code error;
        const std::filesystem::path path(argument);
        const std::filesystem::path there = std::filesystem::path(workingFolder) / path;
        // In "/home/u" an argument "./b.txt" goes out as "/home/u/b.txt" if that file exists; an
        // option such as "-x" that names no file stays as it is.
        if (!argument.empty() && path.is_relative() && !workingFolder.empty() &&
            std::filesystem::exists(there, error))
            lines.push_back(there.lexically_normal().string());
        else
            lines.push_back(argument);
    }
    return lines;
}

TfrmDDEClient::TfrmDDEClient(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

void TfrmDDEClient::ForwardCommandLine()
{
    try {
        const std::vector<std::string> lines = forwardedLines(m_arguments, currentFolder());
        if (lines.empty())
            return;
        ddeClient.setServiceApplication(ownExecutablePath());
        // execute is tried only after open has succeeded, and lastError() then tells of whichever
        // step failed.
        if (!ddeClient.open(ownServiceName(), kHandoverTopic) || !ddeClient.execute(handover::joinTextLines(lines)))
            qCWarning(lcHandoverSender) << "the command line was not handed over:" << ddeClient.lastError().c_str();
    } catch (...) {
        // A failed forward loses the arguments and nothing else; the sender ends either way.
        qCWarning(lcHandoverSender) << "the command line was not handed over:" << currentExceptionText().c_str();
    }
    // Stands after the try block so that it runs after success, refusal and exception alike.
    ddeClient.close();
}

std::optional<InstanceLock> claimInstanceOrForward(std::string_view mutexName, int argc, char **argv)
{
    InstanceLock lock = InstanceLock::acquire(mutexName);
    if (lock.state() != InstanceLock::State::HeldElsewhere)
        return lock;
    // argv[0] is the program itself, so a count of 1 leaves nothing to send.
    if (argc > 1) {
        TfrmDDEClient client(std::vector<std::string>(argv + 1, argv + argc));
        client.ForwardCommandLine();
    }
    return std::nullopt;
}

} // namespace zelicon
