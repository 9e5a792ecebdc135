#pragma once
// What an exception caught by `catch (...)` was, as text for a log line: the handlers that must not let an
// exception out (event handlers, worker jobs, the sender of a hand-over) log this instead of dropping it.

#include <string>

namespace zelicon {

// The exception being handled: what() of a std::exception, else a fixed phrase. Only inside a catch block.
std::string currentExceptionText();

} // namespace zelicon
