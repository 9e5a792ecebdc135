#pragma once
// Bounds-checked little-endian reading and writing of byte buffers.
//
// Every read of outside bytes in the suite (files, resources, clipboard data, socket frames) goes through
// ByteReader. Each read checks what is left; the first read that does not fit leaves the reader failed at
// that offset and every later read fails too, so a parser can read a run of fields and look once.
// A ByteReader borrows its bytes and never owns them. Not shared between threads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelicon {

using Bytes = std::vector<std::byte>;
using ByteView = std::span<const std::byte>;

// True when [offset, offset + size) lies inside a buffer of `total` bytes; never computes offset + size.
constexpr bool fits(std::size_t offset, std::size_t size, std::size_t total)
{
    return offset <= total && size <= total - offset;
}

inline ByteView asBytes(const void *data, std::size_t size)
{
    return {static_cast<const std::byte *>(data), size};
}
inline ByteView asBytes(const std::vector<std::uint8_t> &v) { return asBytes(v.data(), v.size()); }
inline ByteView asBytes(const std::string &s) { return asBytes(s.data(), s.size()); }

enum class ReadError {
    None,
    Truncated,      // the data ends before the field
    NotThisFormat,  // a signature or fixed field does not match
    TooLarge,       // a count or dimension above the reader's cap
    Corrupt,        // fields that contradict each other
};

// Why a read failed and where. `message` is a translated text when the reader has one, else empty.
struct ReadFailure {
    ReadError kind = ReadError::Truncated;
    std::size_t offset = 0;
    std::string message;

    static ReadFailure truncated(std::size_t at, std::string text = {}) { return {ReadError::Truncated, at, std::move(text)}; }
    static ReadFailure notThisFormat(std::size_t at, std::string text = {}) { return {ReadError::NotThisFormat, at, std::move(text)}; }
    static ReadFailure tooLarge(std::size_t at, std::string text = {}) { return {ReadError::TooLarge, at, std::move(text)}; }
    static ReadFailure corrupt(std::size_t at, std::string text = {}) { return {ReadError::Corrupt, at, std::move(text)}; }
};

// The value a reader produced, or its failure; never a half-filled object.
template <typename T>
class ReadResult {
public:
    ReadResult(T value) : m_state(std::move(value)) {}
    ReadResult(ReadFailure failure) : m_state(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T &value() { return std::get<T>(m_state); }
    const T &value() const { return std::get<T>(m_state); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const ReadFailure &failure() const { return std::get<ReadFailure>(m_state); }
    ReadError error() const { return ok() ? ReadError::None : failure().kind; }

private:
    std::variant<T, ReadFailure> m_state;
};

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(ByteView data) : m_data(data) {}
    ByteReader(const void *data, std::size_t size) : m_data(asBytes(data, size)) {}

    // The reads are defined here, where a parser's loop over thousands of fields can have them inline.
    bool u8(std::uint8_t &out) { return readLittle(out); }
    bool u16le(std::uint16_t &out) { return readLittle(out); }
    bool u32le(std::uint32_t &out) { return readLittle(out); }
    bool u64le(std::uint64_t &out) { return readLittle(out); }
    bool i16le(std::int16_t &out) { return readSigned<std::uint16_t>(out); }
    bool i32le(std::int32_t &out) { return readSigned<std::uint32_t>(out); }
    bool u16be(std::uint16_t &out) { return readBig(out); }
    bool u32be(std::uint32_t &out) { return readBig(out); }

    // A view of the next `size` bytes, borrowed from the reader's buffer.
    bool bytes(std::size_t size, ByteView &out)
    {
        const std::byte *p = nullptr;
        if (!take(size, p))
            return false;
        out = ByteView(p, size);
        return true;
    }
    // Copies the next out.size() bytes.
    bool copy(std::span<std::byte> out);
    bool skip(std::size_t size)
    {
        const std::byte *p = nullptr;
        return take(size, p);
    }
    bool seek(std::size_t offset)
    {
        if (m_failed)
            return false;
        if (offset > m_data.size())
            return failAt(offset);
        m_offset = offset;
        return true;
    }

    // A reader over [offset, offset + size) of this reader's whole buffer; failed when it does not fit.
    ByteReader sub(std::size_t offset, std::size_t size) const;

    std::size_t offset() const { return m_offset; }
    std::size_t size() const { return m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_offset; }
    bool failed() const { return m_failed; }
    bool atEnd() const { return m_offset == m_data.size(); }
    ByteView data() const { return m_data; }

    // Truncated at the offset of the read that failed (or at the current offset).
    ReadFailure failure(std::string message = {}) const;

private:
    bool take(std::size_t size, const std::byte *&at)
    {
        if (m_failed)
            return false;
        if (!fits(m_offset, size, m_data.size()))
            return failAt(m_offset);
        at = m_data.data() + m_offset;
        m_offset += size;
        return true;
    }
    bool failAt(std::size_t offset)
    {
        m_failed = true;
        m_failedAt = offset;
        return false;
    }
    // Unsigned integers assembled byte by byte: the buffer has no alignment to rely on.
    template <typename T>
    bool readLittle(T &out)
    {
        const std::byte *p = nullptr;
        if (!take(sizeof(T), p))
            return false;
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<T>(v | static_cast<T>(static_cast<T>(std::to_integer<std::uint8_t>(p[i])) << (8 * i)));
        out = v;
        return true;
    }
    // A signed field: 0 when it does not fit.
    template <typename Unsigned, typename Signed>
    bool readSigned(Signed &out)
    {
        Unsigned v = 0;
        const bool ok = readLittle(v);
        out = static_cast<Signed>(v);
        return ok;
    }
    template <typename T>
    bool readBig(T &out)
    {
        const std::byte *p = nullptr;
        if (!take(sizeof(T), p))
            return false;
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<T>((v << 8) | std::to_integer<std::uint8_t>(p[i]));
        out = v;
        return true;
    }

    ByteView m_data;
    std::size_t m_offset = 0;
    std::size_t m_failedAt = 0;
    bool m_failed = false;
};

// Stores `v` little-endian at `at`, which the caller has checked has room for it. For fields written in
// place into a buffer already sized (headers, pixels); ByteWriter's patches use them too.
inline void storeU16le(std::byte *at, std::uint16_t v)
{
    at[0] = std::byte(v & 0xFF);
    at[1] = std::byte(v >> 8);
}
inline void storeU32le(std::byte *at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = std::byte((v >> (8 * i)) & 0xFF);
}

// Builds a little-endian byte buffer; `patch…` rewrites a field written earlier (sizes known only later).
class ByteWriter {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(std::byte{v}); }
    void u16le(std::uint16_t v);
    void u32le(std::uint32_t v);
    void i32le(std::int32_t v) { u32le(static_cast<std::uint32_t>(v)); }
    void u64le(std::uint64_t v);
    // Room for `count` more bytes, so that a buffer whose size is known ahead grows only once.
    void reserve(std::size_t count) { m_bytes.reserve(m_bytes.size() + count); }
    void bytes(ByteView data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    // Appends `count` zero bytes; a count that would wrap the size around (a negative length computed
    // in unsigned arithmetic) throws instead of silently shrinking the buffer.
    void zeros(std::size_t count);
    // Pads with zero bytes up to the next multiple of `alignment`.
    void align(std::size_t alignment);

    void patchU16le(std::size_t offset, std::uint16_t v);
    void patchU32le(std::size_t offset, std::uint32_t v);

    std::size_t size() const { return m_bytes.size(); }
    const Bytes &buffer() const { return m_bytes; }
    ByteView view() const { return m_bytes; }
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

} // namespace zelicon
