#include "ByteReader.h"

#include <cstring>
#include <stdexcept>

namespace zelicon {

bool ByteReader::copy(std::span<std::byte> out)
{
    const std::byte *p = nullptr;
    if (!take(out.size(), p))
        return false;
    if (!out.empty())
        std::memcpy(out.data(), p, out.size());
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
