#pragma once
// Owning handles for the two system resources the file code holds: a file descriptor (UniqueFd) and an
// open folder listing (UniqueDir). Each closes what it holds when it goes, is moved and never copied, and
// belongs to one thread at a time. Also the one way the base layer opens a regular file for reading.

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <span>
#include <string>

namespace zelicon {

class UniqueFd {
public:
    UniqueFd() = default;
    // Takes over `fd`; a negative value (a failed open) holds nothing.
    explicit UniqueFd(int fd) noexcept : m_fd(fd < 0 ? -1 : fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const noexcept { return m_fd; }
    explicit operator bool() const noexcept { return m_fd >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept;
    // Closes the held descriptor (its error ignored) and takes `fd`.
    void reset(int fd = -1) noexcept;
    // Closes now and says whether the close succeeded (errno set when not): a written file's last write
    // error may show only here. Holds nothing afterwards either way.
    bool close() noexcept;

private:
    int m_fd = -1;
};

struct DirCloser {
    void operator()(DIR *dir) const noexcept { closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// Opens `path` for reading when it is a regular file of at most `maxBytes`, setting `sizeBytes`; else an
// empty handle and `error` ("Cannot open "path": …"). A pipe or device is refused without waiting for it.
// A relative `path` is taken inside the open folder `dirFd` (by default the current folder): a reader of
// many files of one folder spares the kernel the walk of the whole path for each.
UniqueFd openRegularFile(const std::string &path, std::size_t maxBytes, std::uint64_t &sizeBytes, std::string &error,
                         int dirFd = AT_FDCWD);

// Reads `buffer` from `offset` of `fd`, going on after short and interrupted reads: the bytes read, fewer
// than the buffer holds only when the file ends first or a read fails.
std::size_t readAt(int fd, std::span<std::byte> buffer, std::uint64_t offset);

} // namespace zelicon
