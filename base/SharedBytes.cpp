#include "SharedBytes.h"

#include "AtomicFile.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace zelicon {

namespace {

// Anonymous memory of its own for a whole file. Huge pages are asked for: filling a buffer of hundreds of
// megabytes page by page costs more in faults than in copying.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t size) : m_size(size)
    {
        void *address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (address == MAP_FAILED)
            return;
        m_address = static_cast<std::byte *>(address);
        madvise(address, size, MADV_HUGEPAGE);
    }
    ~FileBuffer()
    {
        if (m_address != nullptr)
            munmap(m_address, m_size);
    }
    FileBuffer(const FileBuffer &) = delete;
    FileBuffer &operator=(const FileBuffer &) = delete;

    std::byte *data() const { return m_address; }

private:
    std::byte *m_address = nullptr;
    std::size_t m_size;
};

} // namespace

SharedBytes::SharedBytes(Bytes bytes) : SharedBytes(std::make_shared<Bytes>(std::move(bytes))) {}

SharedBytes::SharedBytes(std::shared_ptr<Bytes> bytes)
{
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
    return SharedBytes(m_owner, m_data + offset, size);
}

std::byte *SharedBytes::writable()
{
    if (m_owner && m_owner.use_count() != 1)
        *this = SharedBytes(Bytes(m_data, m_data + m_size));
    return m_data;
}

bool SharedBytes::readFile(const std::string &path, SharedBytes &out, std::string &error, std::size_t maxBytes)
{
    out = {};
    std::uint64_t sizeBytes = 0;
    const UniqueFd fd = openRegularFile(path, maxBytes, sizeBytes, error);
    if (!fd)
        return false;
    if (sizeBytes == 0)
        return true;
    auto buffer = std::make_shared<FileBuffer>(static_cast<std::size_t>(sizeBytes));
    if (buffer->data() == nullptr) {
        error = "Cannot read \"" + path + "\": " + std::strerror(ENOMEM);
        return false;
    }
    std::size_t done = 0;
    if (!readFully(fd.get(), buffer->data(), static_cast<std::size_t>(sizeBytes), done)) {
        error = "Cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    std::byte *data = buffer->data();
    out = SharedBytes(std::move(buffer), data, done);  // a file that shrank while read keeps what was there
    return true;
}

} // namespace zelicon
