#include "AtomicFile.h"

#include "base/RetryOnInterrupt.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zelicon {

namespace {

// How many BatchedFlush objects live on this thread.
thread_local int t_batchedFlushes = 0;

// The process's umask, read without changing it (umask() itself would race other threads).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 022;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A symbolic link is replaced through the file it names, so the link itself survives the save.
std::string resolveTarget(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

// Bytes written between two requests to start writing them to disk: the disk then writes while the rest
// is still being written, and the flush at the end waits only for the last of it.
constexpr std::uint64_t kWritebackStep = std::uint64_t(8) << 20;

// A replaced file of at least this many bytes is let go of on a thread of its own: the file system frees
// a file's blocks when its last reference goes, and for a large file that can take longer than the save.
constexpr off_t kReleaseAsideBytes = off_t(8) << 20;

// Lets go of the file a save replaced, held open across the rename, on a short thread of its own (here,
// when no thread can be had).
void releaseReplaced(UniqueFd replaced)
{
    if (!replaced)
        return;
    try {
        std::thread([fd = std::move(replaced)]() mutable { fd.reset(); }).detach();
    } catch (const std::exception &) {
        replaced.reset();
    }
}

} // namespace

AtomicFile::AtomicFile(std::string targetPath) : m_target(resolveTarget(targetPath)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::fail(const char *what, int errorNumber)
{
    m_error = std::string(what) + " \"" + m_target + "\": " + std::strerror(errorNumber);
    m_errorNumber = errorNumber;
    discard();
    return false;
}

bool AtomicFile::open()
{
    discard();
    m_error.clear();
    m_errorNumber = 0;
    std::string pattern = folderOf(m_target) + "/.zelicon-save-XXXXXX";
    m_fd = UniqueFd(mkostemp(pattern.data(), O_CLOEXEC));
    if (!m_fd)
        return fail("Cannot save", errno);
    m_tempPath = pattern;
    m_written = 0;
    m_writebackFrom = 0;
    return true;
}

bool AtomicFile::write(ByteView data)
{
    if (!m_fd) {
        m_error = "Cannot save \"" + m_target + "\": the file is not open";
        m_errorNumber = EBADF;
        return false;
    }
    const std::byte *p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = retryOnInterrupt([&] { return ::write(m_fd.get(), p, left); });
        if (n < 0)
            return fail("Cannot write", errno);
        p += n;
        left -= static_cast<std::size_t>(n);
        wrote(static_cast<std::uint64_t>(n));
    }
    return true;
}

bool AtomicFile::write(std::span<const ByteView> parts)
{
    if (!m_fd) {
        m_error = "Cannot save \"" + m_target + "\": the file is not open";
        return false;
    }
    // Up to IOV_MAX parts a call; a short write resumes inside the part it stopped in.
    std::vector<iovec> batch;
    std::size_t part = 0;
    std::size_t offset = 0;  // into parts[part]
    while (part < parts.size()) {
        batch.clear();
        for (std::size_t i = part; i < parts.size() && batch.size() < IOV_MAX; ++i) {
            const std::size_t skip = i == part ? offset : 0;
            if (parts[i].size() > skip)
                batch.push_back({const_cast<std::byte *>(parts[i].data()) + skip, parts[i].size() - skip});
        }
        if (batch.empty())
            break;
        const ssize_t n = retryOnInterrupt([&] {
            return ::writev(m_fd.get(), batch.data(), static_cast<int>(batch.size()));
        });
        if (n < 0)
            return fail("Cannot write", errno);
        wrote(static_cast<std::uint64_t>(n));
        auto written = static_cast<std::size_t>(n);
        while (part < parts.size() && written >= parts[part].size() - offset) {
            written -= parts[part].size() - offset;
            offset = 0;
            ++part;
        }
        offset += written;
    }
    return true;
}

bool AtomicFile::copyFrom(FilePlace from, std::uint64_t size)
{
    if (!m_fd) {
        m_error = "Cannot save \"" + m_target + "\": the file is not open";
        return false;
    }
    auto offset = static_cast<off64_t>(from.offset);
    while (size > 0) {
        const ssize_t n = retryOnInterrupt([&] {
            return ::copy_file_range(from.fd, &offset, m_fd.get(), nullptr, std::min(size, kWritebackStep), 0);
        });
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return copyByReading(from.fd, offset, size);
        if (n < 0)
            return fail("Cannot write", errno);
        if (n == 0)
            return fail("Cannot write", ENODATA);  // the source was cut short since it was read
        size -= static_cast<std::uint64_t>(n);
        wrote(static_cast<std::uint64_t>(n));
    }
    return true;
}

bool AtomicFile::copyByReading(int fd, off64_t offset, std::uint64_t size)
{
    Bytes buffer(std::size_t(1) << 20);
    while (size > 0) {
        const ssize_t n = retryOnInterrupt([&] {
            return ::pread(fd, buffer.data(), std::min<std::uint64_t>(size, buffer.size()), offset);
        });
        if (n <= 0)
            return fail("Cannot write", n < 0 ? errno : ENODATA);
        if (!write(ByteView(buffer).first(static_cast<std::size_t>(n))))
            return false;
        offset += n;
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AtomicFile::commit()
{
    if (!m_fd) {
        m_error = "Cannot save \"" + m_target + "\": the file is not open";
        m_errorNumber = EBADF;
        return false;
    }
    struct stat old {};
    const mode_t mode = stat(m_target.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                          : (0666 & ~currentUmask());
    if (fchmod(m_fd.get(), mode) != 0)
        return fail("Cannot save", errno);
    if (t_batchedFlushes == 0 && fsync(m_fd.get()) != 0)
        return fail("Cannot write", errno);
    if (!m_fd.close())
        return fail("Cannot write", errno);
    // Only a large file is held: a file held open while it is replaced costs some file systems more.
    UniqueFd replaced;
    if (S_ISREG(old.st_mode) && old.st_size >= kReleaseAsideBytes)
        replaced = UniqueFd(::open(m_target.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return fail("Cannot replace", errno);
    m_tempPath.clear();
    releaseReplaced(std::move(replaced));
    return true;
}

void AtomicFile::wrote(std::uint64_t bytes)
{
    m_written += bytes;
    // A batch flushes its files all at once, and reports a failure only from then on.
    if (t_batchedFlushes > 0 || m_written - m_writebackFrom < kWritebackStep)
        return;
    // Only a start: a failure shows in the flush that commit makes.
    ::sync_file_range(m_fd.get(), static_cast<off64_t>(m_writebackFrom),
                      static_cast<off64_t>(m_written - m_writebackFrom), SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_written;
}

void AtomicFile::discard()
{
    m_fd.reset();
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

BatchedFlush::BatchedFlush() { ++t_batchedFlushes; }
BatchedFlush::~BatchedFlush() { --t_batchedFlushes; }

bool flushFileSystem(const std::string &folder, std::string &error)
{
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd || ::syncfs(fd.get()) != 0) {
        error = "Cannot write \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string &path, ByteView data, std::string &error, int *errorNumber)
{
    AtomicFile file(path);
    const bool ok = file.open() && file.write(data) && file.commit();
    error = ok ? std::string() : file.error();
    if (errorNumber)
        *errorNumber = ok ? 0 : file.errorNumber();
    return ok;
}

bool readWholeFile(const std::string &path, Bytes &out, std::string &error, std::size_t maxBytes, int dirFd)
{
    out.clear();
    std::uint64_t sizeBytes = 0;
    const UniqueFd fd = openRegularFile(path, maxBytes, sizeBytes, error, dirFd);
    if (!fd)
        return false;
    out.resize(static_cast<std::size_t>(sizeBytes));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = retryOnInterrupt([&] { return ::read(fd.get(), out.data() + done, out.size() - done); });
        if (n < 0) {
            error = "Cannot read \"" + path + "\": " + std::strerror(errno);
            out.clear();
            return false;
        }
        if (n == 0)
            break;  // the file shrank while it was read: keep what was there
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

} // namespace zelicon
