/*
 * Keeps a file's bytes as one mapping with a single owner: mapping again, moving another object in
 * or destruction first releases what was held. A null address with size 0 is the empty state, used
 * for an empty file and after a failure alike.
 */
#include "MappedFile.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace zelicon {

MappedFile::~MappedFile() { unmap(); }

MappedFile::MappedFile(MappedFile &&other) noexcept
    : m_address(std::exchange(other.m_address, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    // Without this test a self-move would unmap the bytes it should keep.
    if (this != &other) {
        unmap();
        m_address = std::exchange(other.m_address, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void MappedFile::unmap() noexcept
{
    if (m_address != nullptr)
        munmap(m_address, m_size);
    m_address = nullptr;
    m_size = 0;
}

bool MappedFile::map(const std::string &path, std::string &error, std::size_t maxBytes)
{
    unmap();
    std::uint64_t sizeBytes = 0;
    const UniqueFd fd = openRegularFile(path, maxBytes, sizeBytes, error);
    if (!fd)
        return false;
    if (sizeBytes == 0)
        return true;  // mmap refuses a length of 0
    void *address = mmap(nullptr, static_cast<std::size_t>(sizeBytes), PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (address == MAP_FAILED) {
        error = "Cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // Set only once mmap has succeeded, so a failure leaves the state unmap() made.
    m_address = address;
    m_size = static_cast<std::size_t>(sizeBytes);
    return true;
}

} // namespace zelicon
