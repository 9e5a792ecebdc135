#pragma once
// Starting a new e-mail in the user's mail program through xdg-email, the desktop's mail hand-over: the
// message opens in the mail program's own window with the subject, body and attachment filled in, for
// the user to complete and send. Any thread; the call waits until xdg-email ends, which with some mail
// programs is only when their window closes.

#include <string>

namespace zelicon {

struct MailMessage {
    std::string subject;
    std::string body;
    std::string attachment;  // full path of an existing file
    std::string address;     // the one recipient; blank for none (the user picks them in the mail window)
};

// Whether `address` may be handed to xdg-email as its recipient argument: it cannot be read as an option
// ("-…"), it is an address at all ("@") and it holds no control character.
bool isAcceptableMailAddress(const std::string &address);

// True when xdg-email reports success (exit status 0); false with `error` set when it is missing, the
// address is not acceptable, it cannot run or it reports a failure (also when the user cancelled).
bool startMail(const MailMessage &message, std::string &error);

} // namespace zelicon
