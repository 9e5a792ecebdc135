#pragma once
// A whole regular file mapped read-only, for readers that need a small part of a large file: counting the
// icon groups of an executable touches only its headers and resource directory, so only those pages are
// ever read from the disk.
//
// The mapping is private and read-only, and the descriptor is closed once it is made. A file replaced by
// a rename while mapped stays readable as it was (the mapping holds the old file). A file cut short in
// place by another program while mapped is the one case left: touching a page past its new end raises
// SIGBUS, as with every mapped file. An empty file maps as an empty view without a mapping. Move-only;
// the view lives as long as the object. One thread at a time; the bytes may be read from any thread.

#include "ByteReader.h"

#include <string>

namespace zelicon {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Maps the regular file `path` of at most `maxBytes`, letting go of an earlier mapping; false with
    // `error` set (the texts of readWholeFile) when it cannot, leaving the object empty.
    bool map(const std::string &path, std::string &error, std::size_t maxBytes = std::size_t(1) << 30);
    // Lets go of the mapping.
    void unmap() noexcept;

    ByteView bytes() const { return {static_cast<const std::byte *>(m_address), m_size}; }

private:
    void *m_address = nullptr;
    std::size_t m_size = 0;
};

} // namespace zelicon
