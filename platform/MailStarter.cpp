/*
 * Checks the recipient, looks up xdg-email and runs it with the message as arguments, blocking
 * until it ends. A step that fails sets the error and returns false before the next one begins.
 * The arguments go as a list and not through a shell, so quotes and blanks in a subject need no
 * escaping.
 */
#include "platform/MailStarter.h"

#include "base/TextUtil.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace zelicon {

bool isAcceptableMailAddress(const std::string &address)
{
    const bool hasControl = std::any_of(address.begin(), address.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return !address.empty() && address.front() != '-' && address.find('@') != std::string::npos && !hasControl;
}

bool startMail(const MailMessage &message, std::string &error)
{
    const bool hasRecipient = !trimmedView(message.address).empty();
    if (hasRecipient && !isAcceptableMailAddress(message.address)) {
        error = "the address \"" + message.address + "\" cannot be handed to the mail program";
        return false;
    }
    const QString program = QStandardPaths::findExecutable("xdg-email");
    if (program.isEmpty()) {
        error = "xdg-email is not installed";
        return false;
    }
    QStringList arguments{"--utf8",
                          "--subject", QString::fromStdString(message.subject),
                          "--body", QString::fromStdString(message.body),
                          "--attach", QString::fromStdString(message.attachment)};
    if (hasRecipient)
        arguments << QString::fromStdString(message.address);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // The -1 lifts QProcess's default limit of 30 seconds, which a mail window left open would
    // exceed.
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        error = "xdg-email could not be run: " + process.errorString().toStdString();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = "xdg-email failed with status " + std::to_string(process.exitCode());
        return false;
    }
    return true;
}

} // namespace zelicon
