#pragma once
// Unpacking the icon libraries of a zip archive into a folder, over libarchive's seekable zip reader
// (entries in the order of the central directory).
//
// The archive comes from outside, so it is checked as it is read: every entry's name must stay inside the
// target folder (no absolute name, no "..", no control character, bounded lengths), no entry may be a link
// or a device, the number of entries is capped, and the bytes of each entry and of the whole archive are
// counted while they stream (the sizes its headers claim are not trusted). The first fault refuses the
// whole archive. Only regular entries whose name ends in ".icl" (ignoring case) are written; their folders
// are made as needed. Everything is created relative to the target folder's descriptor with
// openat/mkdirat, never following a link and never replacing an existing file. Data streams to disk in
// blocks, so memory does not grow with an entry's size.
//
// A refused or stopped unpacking leaves what it wrote so far; the caller empties the folder. Plain
// functions over their own libarchive handle: any thread, one call per archive.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zelicon {

struct ZipLimits {
    std::uint64_t maxEntries = 10000;
    std::uint64_t maxEntryBytes = 256ull << 20;
    std::uint64_t maxTotalBytes = 1ull << 30;
};

// Names are checked against these lengths in bytes.
inline constexpr std::size_t kMaxZipNameBytes = 4096;
inline constexpr std::size_t kMaxZipNamePartBytes = 255;

struct ZipProgress {
    std::string entryName;          // as stored in the archive
    std::uint64_t archiveBytesRead;  // of the archive file, for a meter
    std::uint64_t archiveSizeBytes;
};

struct ZipLibrary {
    std::string storedName;    // as stored in the archive ("sub\a.icl", "sub/a.icl")
    std::string relativePath;  // where it was written below the target folder ("sub/a.icl")
};

struct ZipResult {
    bool ok = false;
    bool stopped = false;
    std::vector<ZipLibrary> libraries;  // written, in archive order
    std::string error;                  // why the archive was refused, when not ok
};

struct ZipOptions {
    ZipLimits limits;
    // Called before each entry is looked at (on the calling thread).
    std::function<void(const ZipProgress &)> progress;
    // Checked before each entry and each block; a set flag ends the unpacking (not ok, stopped).
    const std::atomic<bool> *stop = nullptr;
};

// Unpacks the archive at `zipPath` into the existing folder `targetFolder`.
ZipResult extractIconLibraries(const std::string &zipPath, const std::string &targetFolder, const ZipOptions &options);
// The same for archive bytes held in memory.
ZipResult extractIconLibraries(std::span<const std::byte> zipBytes, const std::string &targetFolder,
                               const ZipOptions &options);

// Empty when an entry may be written as `name`; else the reason it is refused. `relativePath` gets the
// name's parts joined with "/" (both "/" and "\" separate parts; empty and "." parts are dropped).
std::string zipEntryNameProblem(std::string_view name, std::string &relativePath);

} // namespace zelicon
