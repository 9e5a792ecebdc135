/*
 * Tries once, without waiting, for an exclusive flock on a file in the runtime folder. The lock
 * starts as Unavailable and changes state only on flock's answer, so every early return carries
 * that state with an error text. The open descriptor carries the flock, so a move hands it over
 * together with the state.
 */
#include "platform/InstanceLock.h"

#include "base/RetryOnInterrupt.h"
#include "platform/RuntimeFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelicon {

InstanceLock InstanceLock::acquire(std::string_view name)
{
    InstanceLock lock;
    const std::string folder = runtimeFolder(lock.m_error);
    if (folder.empty())
        return lock;
    if (name.empty() || name.find('/') != std::string_view::npos) {
        lock.m_error = "not a lock name: " + std::string(name);
        return lock;
    }
    const std::string path = folder + "/" + std::string(name) + ".lock";
    // O_CLOEXEC keeps the descriptor, and the flock with it, from passing into an executed
    // program; O_NOFOLLOW refuses a symbolic link as the lock file.
    lock.m_fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.m_fd) {
        lock.m_error = path + ": " + std::strerror(errno);
        return lock;
    }
    const int result = retryOnInterrupt([&] { return ::flock(lock.m_fd.get(), LOCK_EX | LOCK_NB); });
    if (result == 0) {
        lock.m_state = State::Held;
    } else if (errno == EWOULDBLOCK) {
        lock.m_state = State::HeldElsewhere;
    } else {
        lock.m_error = path + ": " + std::strerror(errno);
    }
    return lock;
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept
    : m_fd(std::move(other.m_fd)), m_state(std::exchange(other.m_state, State::Unavailable)),
      m_error(std::move(other.m_error))
{
}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept
{
    m_fd = std::move(other.m_fd);
    m_state = std::exchange(other.m_state, State::Unavailable);
    m_error = std::move(other.m_error);
    return *this;
}

} // namespace zelicon
