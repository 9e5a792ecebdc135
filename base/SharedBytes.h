#pragma once
// SharedBytes: bytes with shared ownership that are copied only when written. A part of a larger buffer
// (an icon image inside a library file) refers to that buffer and keeps it alive, so that a library of many
// thousand images costs one mapping and no allocation per image; a block of its own is one vector shared
// the same way by its copies.
//
// Copies share the bytes and never see each other's writes: writable() first takes a private copy unless
// this object is the bytes' only owner. The owner's count is atomic, so copies may live on different
// threads; each object is used by one thread at a time, and shared bytes are only read while shared.

#include "ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zelicon {

class FileMapping;

// Where bytes lie in a file that is still open: its descriptor and their offset in it.
struct FilePlace {
    int fd = -1;
    std::uint64_t offset = 0;
};

class SharedBytes {
public:
    SharedBytes() = default;
    // Takes over `bytes` as a block of its own (empty bytes hold nothing).
    explicit SharedBytes(Bytes bytes);
    // Takes a block already shared with others, as a PNG image turned into its bitmap is.
    explicit SharedBytes(std::shared_ptr<Bytes> bytes);

    ByteView view() const { return {m_data, m_size}; }
    const std::byte *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The part [offset, offset + size) of these bytes, sharing their owner; empty when it does not fit.
    SharedBytes part(std::size_t offset, std::size_t size) const;
    // The bytes for writing: copied first into a block of this object's own while others share them.
    std::byte *writable();
    // Where the bytes lie in the file they were mapped from (which stays open as long as they live), so
    // that a writer can copy them file to file; nullopt for bytes of their own.
    std::optional<FilePlace> filePlace() const;

    // The whole regular file `path` of at most `maxBytes`, mapped privately; false with `error` set (the
    // texts of readWholeFile) when it cannot. Writing through writable() never reaches the file. As with
    // every mapping, another program cutting the file short in place while it is mapped would make a read
    // of the lost pages fail with SIGBUS; a file replaced by a rename (as every save of the suite does)
    // stays readable as it was.
    static bool mapFile(const std::string &path, SharedBytes &out, std::string &error,
                        std::size_t maxBytes = std::size_t(1) << 30);

private:
    SharedBytes(std::shared_ptr<void> owner, std::byte *data, std::size_t size, const FileMapping *file)
        : m_owner(std::move(owner)), m_data(data), m_size(size), m_file(file) {}

    std::shared_ptr<void> m_owner;  // keeps m_data alive; may be written only while use_count() is 1
    std::byte *m_data = nullptr;
    std::size_t m_size = 0;
    const FileMapping *m_file = nullptr;  // m_owner itself when the bytes are a mapped file's
};

} // namespace zelicon
