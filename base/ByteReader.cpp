#include "ByteReader.h"

#include <cstring>
#include <stdexcept>

namespace zelicon {

bool ByteReader::take(std::size_t size, const std::byte *&at)
{
    if (m_failed)
        return false;
    if (!fits(m_offset, size, m_data.size())) {
        m_failed = true;
        m_failedAt = m_offset;
        return false;
    }
    at = m_data.data() + m_offset;
    m_offset += size;
    return true;
}

namespace {
template <typename T>
T littleEndian(const std::byte *p)
{
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<T>(std::to_integer<std::uint8_t>(p[i])) << (8 * i));
    return v;
}
template <typename T>
T bigEndian(const std::byte *p)
{
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>((v << 8) | std::to_integer<std::uint8_t>(p[i]));
    return v;
}
} // namespace

bool ByteReader::u8(std::uint8_t &out)
{
    const std::byte *p = nullptr;
    if (!take(1, p))
        return false;
    out = std::to_integer<std::uint8_t>(*p);
    return true;
}

bool ByteReader::u16le(std::uint16_t &out) { return readLittle(out); }
bool ByteReader::u32le(std::uint32_t &out) { return readLittle(out); }
bool ByteReader::u64le(std::uint64_t &out) { return readLittle(out); }
bool ByteReader::u16be(std::uint16_t &out) { return readBig(out); }
bool ByteReader::u32be(std::uint32_t &out) { return readBig(out); }

bool ByteReader::i16le(std::int16_t &out)
{
    std::uint16_t v = 0;
    const bool ok = readLittle(v);
    out = static_cast<std::int16_t>(v);
    return ok;
}

bool ByteReader::i32le(std::int32_t &out)
{
    std::uint32_t v = 0;
    const bool ok = readLittle(v);
    out = static_cast<std::int32_t>(v);
    return ok;
}

template <typename T>
bool ByteReader::readLittle(T &out)
{
    const std::byte *p = nullptr;
    if (!take(sizeof(T), p))
        return false;
    out = littleEndian<T>(p);
    return true;
}

template <typename T>
bool ByteReader::readBig(T &out)
{
    const std::byte *p = nullptr;
    if (!take(sizeof(T), p))
        return false;
    out = bigEndian<T>(p);
    return true;
}

bool ByteReader::bytes(std::size_t size, ByteView &out)
{
    const std::byte *p = nullptr;
    if (!take(size, p))
        return false;
    out = ByteView(p, size);
    return true;
}

bool ByteReader::copy(std::span<std::byte> out)
{
    const std::byte *p = nullptr;
    if (!take(out.size(), p))
        return false;
    if (!out.empty())
        std::memcpy(out.data(), p, out.size());
    return true;
}

bool ByteReader::skip(std::size_t size)
{
    const std::byte *p = nullptr;
    return take(size, p);
}

bool ByteReader::seek(std::size_t offset)
{
    if (m_failed)
        return false;
    if (offset > m_data.size()) {
        m_failed = true;
        m_failedAt = offset;
        return false;
    }
    m_offset = offset;
    return true;
}

ByteReader ByteReader::sub(std::size_t offset, std::size_t size) const
{
    if (!fits(offset, size, m_data.size())) {
        ByteReader failed;
        failed.m_failed = true;
        failed.m_failedAt = 0;
        return failed;
    }
    return ByteReader(m_data.subspan(offset, size));
}

ReadFailure ByteReader::failure(std::string message) const
{
    return ReadFailure::truncated(m_failed ? m_failedAt : m_offset, std::move(message));
}

void ByteWriter::u16le(std::uint16_t v)
{
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32le(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64le(std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::zeros(std::size_t count)
{
    if (count > m_bytes.max_size() - m_bytes.size())
        throw std::length_error("ByteWriter::zeros past the largest buffer");
    m_bytes.resize(m_bytes.size() + count);
}

void ByteWriter::align(std::size_t alignment)
{
    if (alignment > 1 && m_bytes.size() % alignment != 0)
        zeros(alignment - m_bytes.size() % alignment);
}

void ByteWriter::patchU16le(std::size_t offset, std::uint16_t v)
{
    if (!fits(offset, 2, m_bytes.size()))
        throw std::out_of_range("ByteWriter::patchU16le past the end");
    storeU16le(m_bytes.data() + offset, v);
}

void ByteWriter::patchU32le(std::size_t offset, std::uint32_t v)
{
    if (!fits(offset, 4, m_bytes.size()))
        throw std::out_of_range("ByteWriter::patchU32le past the end");
    storeU32le(m_bytes.data() + offset, v);
}

} // namespace zelicon
