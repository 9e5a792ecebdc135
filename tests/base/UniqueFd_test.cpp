/*
 * Covers the owners of a file descriptor and of a directory listing, and openRegularFile, which
 * gives such an owner only for a regular file within a size cap. Ownership passes on by move or
 * release, and reset, close or the end of a scope closes the descriptor. The tests remember the
 * plain number and ask the system whether it is still open.
 */
#include "base/UniqueFd.h"

#include "TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

// F_GETFD changes nothing, and errno is looked at only when it fails. Just EBADF means closed; any
// other failure still counts as open.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

} // namespace

TEST(UniqueFd, ClosesOnceAndMovesOwnership)
{
    UniqueFd first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(first);
    const int fd = first.get();

    UniqueFd second(std::move(first));
    EXPECT_FALSE(first) << "a moved-from handle holds nothing";
    EXPECT_EQ(second.get(), fd);
    UniqueFd third;
    third = std::move(second);
    EXPECT_EQ(third.get(), fd);
    EXPECT_TRUE(isOpen(fd)) << "moving never closes";

    third.reset();
    // Nothing is opened since the reset, so the number cannot have been given out again.
    EXPECT_FALSE(isOpen(fd));
    EXPECT_FALSE(UniqueFd(-1)) << "a failed open holds nothing";

    UniqueFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int released = kept.release();
    EXPECT_TRUE(isOpen(released)) << "release gives the descriptor up without closing it";
    // A new owner takes the released number, so it is closed after all.
    UniqueFd closing(released);
    EXPECT_TRUE(closing.close());
    EXPECT_FALSE(closing);
    EXPECT_FALSE(isOpen(released));
}

TEST(UniqueDir, ClosesTheListing)
{
    ScratchFolder dir;
    int fd = -1;
    {
        const UniqueDir listing(opendir(dir.path().c_str()));
        ASSERT_TRUE(listing);
        // The number belongs to the listing and is only noted here, to be checked after the scope
        // has closed it.
        fd = dirfd(listing.get());
        EXPECT_TRUE(isOpen(fd));
    }
    EXPECT_FALSE(isOpen(fd));
}

// Opening a pipe for reading normally blocks until a writer comes, and /dev/zero has no end, so
// both must be refused by their kind, not by reading.
TEST(OpenRegularFile, RefusesWhatIsNoRegularFileWithoutWaiting)
{
    ScratchFolder dir;
    test::writeFile(dir.file("abc"), "abc");
    test::writeFile(dir.file("empty"), "");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case { const char *what; std::string path; std::size_t maxBytes; std::uint64_t size; const char *error; };
    const Case cases[] = {
        {"a file", dir.file("abc"), 3, 3, nullptr},
        {"an empty file", dir.file("empty"), 3, 0, nullptr},
        {"a file over the cap", dir.file("abc"), 2, 0, "the file is too large"},
        {"a folder", dir.path(), 3, 0, "not a file"},
        {"a named pipe nobody writes", dir.file("pipe"), 3, 0, "not a file"},
        {"a device", "/dev/zero", 3, 0, "not a file"},
        {"a missing file", dir.file("missing"), 3, 0, "No such file"},
    };
    // Each case by its whole path, and the entries of the scratch folder also by name inside it open.
    const UniqueFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, int>> ways = {{c.path, AT_FDCWD}};
        // The added slash leaves out the scratch folder itself and /dev/zero, which are tried by
        // whole path only.
        if (c.path.starts_with(dir.path() + "/"))
            ways.push_back({c.path.substr(dir.path().size() + 1), folder.get()});
        for (const auto &[path, dirFd] : ways) {
            SCOPED_TRACE(path);
            // No case expects 99, so the call must set the size itself, to 0 when it refuses.
            std::uint64_t size = 99;
            std::string error;
            const UniqueFd fd = openRegularFile(path, c.maxBytes, size, error, dirFd);
            EXPECT_EQ(static_cast<bool>(fd), c.error == nullptr);
            EXPECT_EQ(size, c.size);
            if (c.error) {
                EXPECT_NE(error.find(c.error), std::string::npos) << error;
                // The message names the path as it was passed in, so the second way looks for the
                // bare name.
                EXPECT_NE(error.find(path), std::string::npos) << error;
            }
        }
    }
}
