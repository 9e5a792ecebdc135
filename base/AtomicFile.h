#pragma once
// Atomic replacement of a file.
//
// The new content is written to a temporary file in the target's own folder, flushed to disk and renamed
// over the target only when complete, so readers see either the old file or the whole new one. When any
// step fails the temporary file is removed, the old file stays byte for byte as it was, and the failure
// is reported with the system's reason. An existing target keeps its permission bits; a symbolic link is
// followed, so the file it names is replaced and the link stays. One AtomicFile per save, on one thread.

#include "ByteReader.h"
#include "SharedBytes.h"
#include "UniqueFd.h"

#include <span>
#include <string>

namespace zelicon {

class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath);
    ~AtomicFile();  // discards an uncommitted temporary file
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file; false with error() set when the folder cannot be written.
    bool open();
    bool write(ByteView data);
    // Writes the parts one after another with gathered writes, without joining them in memory first.
    bool write(std::span<const ByteView> parts);
    // Appends `size` bytes of another open file, from `from.offset`, copied inside the kernel where the
    // file systems allow it; fails when that file is shorter now.
    bool copyFrom(FilePlace from, std::uint64_t size);
    // Flushes, sets the permissions and renames over the target.
    bool commit();
    void discard();

    const std::string &error() const { return m_error; }
    // The system's error number behind error(); 0 while nothing failed.
    int errorNumber() const { return m_errorNumber; }
    const std::string &targetPath() const { return m_target; }

private:
    bool fail(const char *what, int errorNumber);
    bool copyByReading(int fd, off64_t offset, std::uint64_t size);
    // Counts `bytes` more written and asks the system to start writing what has gathered to disk.
    void wrote(std::uint64_t bytes);

    std::string m_target;
    std::string m_tempPath;
    std::string m_error;
    int m_errorNumber = 0;
    UniqueFd m_fd;
    std::uint64_t m_written = 0;
    std::uint64_t m_writebackFrom = 0;  // written before this has been sent to disk
};

// While one lives on a thread, the atomic saves of that thread skip their own flush to disk (the renames
// stay atomic): a writer of many new files flushes them all at once with flushFileSystem before it counts
// them as written, as one flush per file costs far more than the writing.
class BatchedFlush {
public:
    BatchedFlush();
    ~BatchedFlush();
    BatchedFlush(const BatchedFlush &) = delete;
    BatchedFlush &operator=(const BatchedFlush &) = delete;
};

// Flushes every written file of the file system that holds `folder`; false with `error` set on failure.
bool flushFileSystem(const std::string &folder, std::string &error);

// Writes `data` as the whole new content of `path`; false with `error` (and `errorNumber`, the system's
// error number, when asked for) set on failure.
bool writeFileAtomically(const std::string &path, ByteView data, std::string &error, int *errorNumber = nullptr);

// Reads a whole regular file of at most `maxBytes`; false with `error` set when it cannot. A relative
// `path` is taken inside the open folder `dirFd` (see openRegularFile).
bool readWholeFile(const std::string &path, Bytes &out, std::string &error,
                   std::size_t maxBytes = std::size_t(1) << 30, int dirFd = AT_FDCWD);

} // namespace zelicon
