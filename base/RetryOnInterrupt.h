#pragma once
// The one loop around system calls that a signal may interrupt: `call` is made again while it fails with
// EINTR, so that no caller writes that loop itself. Any thread.

#include <cerrno>

namespace zelicon {

// Makes `call` (read, write, poll, waitpid, flock …: a call that returns a negative value and sets errno on
// failure) until it ends other than by EINTR, and returns what it returned then, errno as it left it.
template <typename Call> auto retryOnInterrupt(Call &&call) -> decltype(call())
{
    for (;;) {
        auto result = call();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}

} // namespace zelicon
