#pragma once
// The single-instance lock of a program: an exclusive flock on "<name>.lock" in the runtime folder,
// named after the program's mutex of the old system. The kernel drops the lock when the process ends,
// however it ends, so a crashed instance never blocks the next one. Taken in main() before any Qt object
// exists; the object owns the open file and keeps the lock while it lives. Not shared between threads.

#include "base/UniqueFd.h"

#include <string>
#include <string_view>
#include <utility>

namespace zelicon {

class InstanceLock {
public:
    enum class State {
        Held,          // this process is the instance
        HeldElsewhere, // another process holds it
        Unavailable,   // no runtime folder or lock file: the program runs without the guard
    };

    static InstanceLock acquire(std::string_view name);

    InstanceLock() = default;
    // A moved-from lock holds nothing and says so.
    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;

    State state() const { return m_state; }
    bool isHeld() const { return m_state == State::Held; }
    const std::string &error() const { return m_error; }

private:
    UniqueFd m_fd;
    State m_state = State::Unavailable;
    std::string m_error;
};

} // namespace zelicon
