/*
 * Holds bytes as a pointer and size plus a type-erased owner, which is either a vector or a
 * FileMapping. Parts and copies share that owner, so the memory lives until the last of them is
 * gone. Only writable() hands out a pointer for changes, and it looks at the owner's count first.
 */
#include "SharedBytes.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace zelicon {

// A whole file mapped privately, with its descriptor kept open so that writers can copy from it.
class FileMapping {
public:
    // On failure the address stays null and nothing is thrown, so the maker must check data(). The
    // mapping uses m_fd, as the parameter has already been moved from.
    FileMapping(UniqueFd fd, std::size_t size) : m_fd(std::move(fd)), m_size(size)
    {
        // Writable but private: a write makes a page of the process's own and never reaches the file.
        void *address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, m_fd.get(), 0);
        if (address != MAP_FAILED)
            m_address = static_cast<std::byte *>(address);
    }
    ~FileMapping()
    {
        if (m_address != nullptr)
            munmap(m_address, m_size);
    }
    FileMapping(const FileMapping &) = delete;
    FileMapping &operator=(const FileMapping &) = delete;

    std::byte *data() const { return m_address; }
    int fd() const { return m_fd.get(); }

private:
    UniqueFd m_fd;
    std::byte *m_address = nullptr;
    std::size_t m_size;
};

SharedBytes::SharedBytes(Bytes bytes) : SharedBytes(std::make_shared<Bytes>(std::move(bytes))) {}

SharedBytes::SharedBytes(std::shared_ptr<Bytes> bytes)
{
    // Without an owner the object keeps a null pointer and size 0, the one form of "empty".
    if (!bytes || bytes->empty())
        return;
    m_data = bytes->data();
    m_size = bytes->size();
    m_owner = std::move(bytes);
}

SharedBytes SharedBytes::part(std::size_t offset, std::size_t size) const
{
    if (!fits(offset, size, m_size) || size == 0)
        return {};
    return SharedBytes(m_owner, m_data + offset, size, m_file);
}

// A part counts as an owner too: writing to it while the whole is alive copies just the part's
// bytes. Pointers taken from data() before such a copy still show the old block.
std::byte *SharedBytes::writable()
{
    if (m_owner && m_owner.use_count() != 1)
        *this = SharedBytes(Bytes(m_data, m_data + m_size));
    return m_data;
}

std::optional<FilePlace> SharedBytes::filePlace() const
{
    if (m_file == nullptr)
        return std::nullopt;
    // The mapping starts at file offset 0, so the distance from its start is the offset in the
    // file, for parts as well.
    return FilePlace{m_file->fd(), static_cast<std::uint64_t>(m_data - m_file->data())};
}

bool SharedBytes::mapFile(const std::string &path, SharedBytes &out, std::string &error, std::size_t maxBytes)
{
    out = {};
    std::uint64_t sizeBytes = 0;
    UniqueFd fd = openRegularFile(path, maxBytes, sizeBytes, error);
    if (!fd)
        return false;
    if (sizeBytes == 0)
        return true;  // mmap refuses a length of 0
    auto mapping = std::make_shared<FileMapping>(std::move(fd), static_cast<std::size_t>(sizeBytes));
    if (mapping->data() == nullptr) {
        error = "Cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // Both pointers are taken before the move below empties `mapping`.
    std::byte *data = mapping->data();
    const FileMapping *file = mapping.get();
    out = SharedBytes(std::move(mapping), data, static_cast<std::size_t>(sizeBytes), file);
    return true;
}

} // namespace zelicon
