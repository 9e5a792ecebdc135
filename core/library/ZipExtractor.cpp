/*
 * Both entry points open a zip reader and pass it to unpack, which opens the target folder and
 * runs one Unpacker over the entries. Each entry's name becomes a relative path, links and files
 * that are not icon libraries are sorted out, and the data blocks are counted against the limits
 * before being written at their offsets. A failure anywhere below unpack is thrown as a Refusal
 * and becomes the result's error text, while a stop request travels back as false. The archive
 * handle is the shared state: data blocks belong to the header read last, so an entry is finished
 * before the next header is read.
 */
#include "ZipExtractor.h"

#include "base/RetryOnInterrupt.h"
#include "base/TextUtil.h"
#include "base/UniqueFd.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

struct ArchiveFree {
    void operator()(archive *a) const noexcept { archive_read_free(a); }
};
using UniqueArchive = std::unique_ptr<archive, ArchiveFree>;

// Raised inside one unpacking with the reason it ends; caught at its boundary, never beyond it.
struct Refusal {
    std::string reason;
};

// The pattern must contain "%s": without it, replace would get npos and throw std::out_of_range.
// Only the first one is replaced, so a "%s" inside the name stays as it is.
std::string entryText(const char *pattern, std::string_view name)
{
    std::string text(pattern);
    const std::size_t at = text.find("%s");
    return text.replace(at, 2, name);
}

// "256 MB", "1 GB": the caps are whole megabytes or gigabytes except in tests.
std::string capText(std::uint64_t bytes)
{
    // A unit is used only when it divides evenly: 1536 MB is above 1 GB but no multiple of it, so
    // it reads "1536 MB", and 1000 reads "1000 bytes".
    if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0)
        return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

std::string libarchiveText(archive *a)
{
    const char *text = archive_error_string(a);
    return text && *text ? text : "the archive cannot be read";
}

bool isLinkOrDevice(archive_entry *entry)
{
    // The link fields are asked as well as the type, because a hard link can carry the type of a
    // regular file.
    const mode_t type = archive_entry_filetype(entry);
    return archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
           (type != AE_IFREG && type != AE_IFDIR);
}

// Goes on after a short write from where it ended. Writing at explicit offsets lets blocks leave
// gaps, which read as zeros. On failure errno is left for the caller's message.
bool writeAll(int fd, const char *data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t done = retryOnInterrupt([&] { return ::pwrite(fd, data, size, static_cast<off_t>(offset)); });
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

class Unpacker {
public:
    Unpacker(archive *a, int targetFd, std::uint64_t archiveSize, const ZipOptions &options)
        : m_archive(a), m_target(targetFd), m_archiveSize(archiveSize), m_options(options)
    {
    }

    // Throws Refusal; returns false when stopped.
    bool run(std::vector<ZipLibrary> &libraries)
    {
        std::uint64_t entries = 0;
        for (;;) {
            if (stopped())
                return false;
            archive_entry *entry = nullptr;
            const int r = archive_read_next_header(m_archive, &entry);
            if (r == ARCHIVE_EOF)
                return true;
            // A warning still delivers a usable entry; only the codes below ARCHIVE_WARN end the
            // archive.
            if (r < ARCHIVE_WARN)
                throw Refusal{libarchiveText(m_archive)};
            // Every header counts, also those of folders and files that are not written. With a
            // limit of 10000, the 10001st entry refuses the archive.
            if (++entries > m_options.limits.maxEntries)
                throw Refusal{"more than " + std::to_string(m_options.limits.maxEntries) + " entries"};
            if (!unpackEntry(entry, libraries))
                return false;
        }
    }

private:
    // Relaxed order is enough, as the flag hands over no other data.
    bool stopped() const { return m_options.stop && m_options.stop->load(std::memory_order_relaxed); }

    bool unpackEntry(archive_entry *entry, std::vector<ZipLibrary> &libraries)
    {
        const char *utf8 = archive_entry_pathname_utf8(entry);
        // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are used
        // then. With neither, the name is empty and the name check refuses it.
        const char *raw = utf8 ? utf8 : archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        // Filter -1 is the one nearest the archive file, so the meter counts compressed bytes, not
        // unpacked ones. A negative count is raised to 0 before it becomes unsigned.
        if (m_options.progress)
            m_options.progress({name, static_cast<std::uint64_t>(std::max<la_int64_t>(0, archive_filter_bytes(m_archive, -1))),
                                m_archiveSize});
        std::string relative;
        std::string problem = zipEntryNameProblem(name, relative);
        if (!problem.empty())
            throw Refusal{std::move(problem)};
        // Names and links are checked before the choice by extension, so a bad entry refuses the
        // archive even if it would not have been written.
        if (isLinkOrDevice(entry))
            throw Refusal{entryText("entry [%s] is a link", name)};
        if (archive_entry_filetype(entry) == AE_IFDIR || !endsWithAscii(relative, ".icl"))
            return true;  // folders come with the libraries that need them; other files are not written
        if (!writeEntry(name, relative))
            return false;
        libraries.push_back({name, relative});
        return true;
    }

    // Takes the error as an argument, read from errno at the call, because building the text may
    // change errno.
    [[noreturn]] void writeFailed(std::string_view name, int error) const
    {
        throw Refusal{entryText("entry [%s] cannot be written: ", name) + std::strerror(error)};
    }

    // The folder that holds `relative`, made below the target as needed, never through a link.
    UniqueFd openParent(std::string_view name, std::string_view relative, std::string &leaf) const
    {
        // A duplicate, so that replacing the folder at each step closes only this method's own
        // descriptors and leaves the target open for later entries.
        UniqueFd folder(::fcntl(m_target, F_DUPFD_CLOEXEC, 0));
        std::size_t start = 0;
        for (std::size_t slash = relative.find('/'); slash != std::string_view::npos;
             start = slash + 1, slash = relative.find('/', start)) {
            const std::string part(relative.substr(start, slash - start));
            // An existing name is accepted because an earlier entry may have made the folder. If
            // it is a file or a link instead, the open below fails on it.
            if (::mkdirat(folder.get(), part.c_str(), 0755) != 0 && errno != EEXIST)
                writeFailed(name, errno);
            UniqueFd sub(::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub)
                writeFailed(name, errno);
            folder = std::move(sub);
        }
        // For "a/b/c.icl" the loop ends in folder "b" and the leaf is "c.icl"; for "c.icl" it
        // never runs and the folder is the target itself.
        leaf = relative.substr(start);
        return folder;
    }

    bool writeEntry(std::string_view name, std::string_view relative)
    {
        std::string leaf;
        const UniqueFd folder = openParent(name, relative, leaf);
        // O_EXCL also catches two entries that lead to the same path, such as "a.icl" and
        // "./a.icl": the second fails and refuses the archive.
        UniqueFd file(::openat(folder.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file)
            writeFailed(name, errno);
        std::uint64_t entryBytes = 0;
        for (;;) {
            if (stopped())
                return false;
            const void *block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(m_archive, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r < ARCHIVE_WARN)
                throw Refusal{libarchiveText(m_archive)};
            countBytes(name, offset, size, entryBytes);
            if (!writeAll(file.get(), static_cast<const char *>(block), size, static_cast<std::uint64_t>(offset)))
                writeFailed(name, errno);
        }
        // Some file systems report a failed write only on closing, so the entry counts as written
        // only after this.
        if (!file.close())
            writeFailed(name, errno);
        return true;
    }

    // A block reaches the entry's end at offset + size; the caps hold before anything is written.
    void countBytes(std::string_view name, la_int64_t offset, std::size_t size, std::uint64_t &entryBytes)
    {
        const ZipLimits &limits = m_options.limits;
        const auto start = static_cast<std::uint64_t>(std::max<la_int64_t>(0, offset));
        // Comparing with what is left of the limit avoids an overflow in start + size. With a
        // limit of 100 and a start of 90, a size of 20 exceeds the remaining 10.
        if (start > limits.maxEntryBytes || size > limits.maxEntryBytes - start)
            throw Refusal{entryText("entry [%s] unpacks to more than ", name) + capText(limits.maxEntryBytes)};
        const std::uint64_t end = start + size;
        // Only growth of the furthest end is counted, so gaps count and overlaps do not count
        // twice. If the entry has reached 100, a block of 70 bytes at 50 ends at 120 and adds 20.
        if (end > entryBytes) {
            const std::uint64_t grown = end - entryBytes;
            if (grown > limits.maxTotalBytes - std::min(m_totalBytes, limits.maxTotalBytes))
                throw Refusal{"the archive unpacks to more than " + capText(limits.maxTotalBytes)};
            m_totalBytes += grown;
            entryBytes = end;
        }
    }

    archive *m_archive;
    int m_target;
    std::uint64_t m_archiveSize;
    // Held by reference, so the options must outlive the unpacker.
    const ZipOptions &m_options;
    std::uint64_t m_totalBytes = 0;
};

ZipResult unpack(archive *a, int openResult, const std::string &targetFolder, std::uint64_t archiveSize,
                 const ZipOptions &options)
{
    ZipResult result;
    if (openResult != ARCHIVE_OK) {
        result.error = libarchiveText(a);
        return result;
    }
    const UniqueFd target(::open(targetFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!target) {
        result.error = "cannot open the folder [" + targetFolder + "]: " + std::strerror(errno);
        return result;
    }
    try {
        Unpacker unpacker(a, target.get(), archiveSize, options);
        result.ok = unpacker.run(result.libraries);
        // run returns false only for a stop; a Refusal skips this line and leaves both flags
        // false.
        result.stopped = !result.ok;
    } catch (const Refusal &refusal) {
        result.error = refusal.reason;
    }
    if (!result.ok)
        result.libraries.clear();
    return result;
}

UniqueArchive newZipReader()
{
    UniqueArchive a(archive_read_new());
    // The seekable reader trusts the central directory, as unpackers do, and so sees its entry order.
    archive_read_support_format_zip_seekable(a.get());
    return a;
}

} // namespace

// The path is usable only when the result is empty, as parts before a refused one are already in
// it. "sub\.\a.icl" gives "sub/a.icl", while "a/../b.icl" is refused although it would end up
// inside.
std::string zipEntryNameProblem(std::string_view name, std::string &relativePath)
{
    relativePath.clear();
    const std::string outside = entryText("entry [%s] lies outside the archive's folder", name);
    if (name.empty() || name.size() > kMaxZipNameBytes || name.front() == '/' || name.front() == '\\')
        return outside;
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 2 && isLetter(name[0]) && name[1] == ':')
        return outside;
    // Without the cast, bytes of UTF-8 characters could be negative and count as control
    // characters.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return outside;
    std::size_t start = 0;
    // A start equal to the size is still valid and yields the empty part after a final separator,
    // which is dropped. A name such as "./" passes with an empty path.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == ".." || part.size() > kMaxZipNamePartBytes)
            return outside;
        if (!part.empty() && part != ".") {
            if (!relativePath.empty())
                relativePath += '/';
            relativePath += part;
        }
        start = end + 1;
    }
    return {};
}

ZipResult extractIconLibraries(const std::string &zipPath, const std::string &targetFolder, const ZipOptions &options)
{
    UniqueArchive a = newZipReader();
    struct stat st {};
    // The size serves only the progress meter, so a failed stat gives 0 and the open below reports
    // the error.
    const std::uint64_t size = ::stat(zipPath.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const int opened = archive_read_open_filename(a.get(), zipPath.c_str(), 64 * 1024);
    return unpack(a.get(), opened, targetFolder, size, options);
}

ZipResult extractIconLibraries(std::span<const std::byte> zipBytes, const std::string &targetFolder,
                               const ZipOptions &options)
{
    UniqueArchive a = newZipReader();
    // libarchive reads the caller's bytes in place, so they must stay valid until unpack returns.
    const int opened = archive_read_open_memory(a.get(), zipBytes.data(), zipBytes.size());
    return unpack(a.get(), opened, targetFolder, zipBytes.size(), options);
}

} // namespace zelicon
