#pragma once
// SharedBytes: bytes with shared ownership that are copied only when written. A part of a larger buffer
// (an icon image inside a library file read once) refers to that buffer and keeps it alive, so that a
// library of many thousand images costs one buffer and no allocation per image; a block of its own is one
// vector shared the same way by its copies.
//
// Copies share the bytes and never see each other's writes: writable() first takes a private copy unless
// this object is the bytes' only owner. The owner's count is atomic, so copies may live on different
// threads; each object is used by one thread at a time, and shared bytes are only read while shared.

#include "ByteReader.h"

#include <cstddef>
#include <memory>
#include <string>

namespace zelicon {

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

    // The whole regular file `path` of at most `maxBytes`, read once into one buffer of its own; false with
    // `error` set (the texts of readWholeFile) when it cannot. The file is read, not mapped: a mapping would
    // stay open as long as the bytes live, and another program cutting the file short would then crash us.
    static bool readFile(const std::string &path, SharedBytes &out, std::string &error,
                         std::size_t maxBytes = std::size_t(1) << 30);

private:
    SharedBytes(std::shared_ptr<void> owner, std::byte *data, std::size_t size)
        : m_owner(std::move(owner)), m_data(data), m_size(size) {}

    std::shared_ptr<void> m_owner;  // keeps m_data alive; may be written only while use_count() is 1
    std::byte *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace zelicon
