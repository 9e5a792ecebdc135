/*
 * Carries out the ownership of a file descriptor, with -1 for "none", and two helpers for opening
 * and reading files. Moving, replacing and closing all pass through release() or reset(), so a
 * descriptor has one owner at a time.
 */
#include "UniqueFd.h"

#include "base/RetryOnInterrupt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    // Without this test a self-move would still work through release(), but to no purpose.
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release() noexcept
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::reset(int fd) noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd < 0 ? -1 : fd;
}

// Unlike reset(), this reports whether the close succeeded. The object is empty afterwards either
// way, and closing an empty one counts as success.
bool UniqueFd::close() noexcept
{
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

// Goes on after short reads until the buffer is full. A smaller count means end of file or an
// error, so callers must compare it with what they asked for. The descriptor's own position does
// not move.
std::size_t readAt(int fd, std::span<std::byte> buffer, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = retryOnInterrupt([&] {
            return ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        });
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

UniqueFd openRegularFile(const std::string &path, std::size_t maxBytes, std::uint64_t &sizeBytes, std::string &error,
                         int dirFd)
{
    sizeBytes = 0;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer before the check below refuses it.
    UniqueFd fd(::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    // Asks the opened descriptor, not the path, so the checks hold for the very file that is
    // returned even if the path is replaced meanwhile.
    if (!fd || fstat(fd.get(), &st) != 0) {
        error = "Cannot open \"" + path + "\": " + std::strerror(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = "Cannot open \"" + path + "\": not a file";
        return {};
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        error = "Cannot open \"" + path + "\": the file is too large";
        return {};
    }
    sizeBytes = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

} // namespace zelicon
