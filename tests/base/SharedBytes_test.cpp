/*
 * Exercises a byte buffer that copies and parts share, whether the bytes came from memory or from
 * a mapped file. A part keeps the buffer alive by itself. writable() moves to a private copy while
 * there is another owner, but stays in place for the only one. The tests tell these cases apart by
 * comparing addresses, and check that a write reaches neither the other owners nor the file.
 */
#include "base/SharedBytes.h"

#include "TestSupport.h"

#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

std::string textOf(ByteView bytes) { return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()); }

// The two views are of the same string, so their iterators bound one range.
SharedBytes sharedText(const std::string &text) { return SharedBytes(Bytes(asBytes(text).begin(), asBytes(text).end())); }

} // namespace

TEST(SharedBytes, MapsAWholeFileAndTellsWhereItsPartsLie)
{
    ScratchFolder dir;
    // The tail starts at 5000, which is no multiple of a 4096-byte page, so an offset rounded to a
    // page would show.
    const std::string content = std::string(5000, 'x') + "tail";
    test::writeFile(dir.file("lib.icl"), content);
    test::writeFile(dir.file("empty"), "");
    SharedBytes file;
    std::string error;
    ASSERT_TRUE(SharedBytes::mapFile(dir.file("lib.icl"), file, error)) << error;
    EXPECT_EQ(textOf(file.view()), content);
    const SharedBytes tail = file.part(5000, 4);
    ASSERT_TRUE(tail.filePlace());
    EXPECT_EQ(tail.filePlace()->offset, 5000u);
    char read[4] = {};
    EXPECT_EQ(pread(tail.filePlace()->fd, read, 4, 5000), 4) << "the file stays open with its bytes";
    EXPECT_EQ(std::string(read, 4), "tail");
    EXPECT_FALSE(sharedText("own").filePlace()) << "bytes of their own lie in no file";
    // mmap refuses a length of zero, yet an empty file must load successfully and give no bytes.
    ASSERT_TRUE(SharedBytes::mapFile(dir.file("empty"), file, error));
    EXPECT_TRUE(file.empty());

    struct Case { const char *fault; std::string path; std::size_t maxBytes; };
    const Case cases[] = {
        {"a missing file", dir.file("missing"), 100000},
        {"a folder", dir.path(), 100000},
        {"a file over the limit", dir.file("lib.icl"), 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Cleared so that a message left by the case before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(SharedBytes::mapFile(c.path, file, error, c.maxBytes));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(file.empty());
    }
}

TEST(SharedBytes, WritingAMappedFileNeverReachesTheFile)
{
    ScratchFolder dir;
    test::writeFile(dir.file("lib.icl"), "abcdef");
    SharedBytes file;
    std::string error;
    ASSERT_TRUE(SharedBytes::mapFile(dir.file("lib.icl"), file, error)) << error;
    SharedBytes part = file.part(1, 2);
    // Dropping the whole leaves the part as the only owner; while `file` held on, writable() would
    // have to copy.
    file = {};
    const std::byte *before = part.data();
    std::byte *written = part.writable();
    EXPECT_EQ(written, before) << "the only owner writes in place";
    written[0] = std::byte{'X'};
    // The part began as bc, offset 1 and size 2 of abcdef, so the write shows in its first byte.
    EXPECT_EQ(textOf(part.view()), "Xc");
    EXPECT_EQ(test::readFile(dir.file("lib.icl")), "abcdef");
}

TEST(SharedBytes, PartsReferToTheBufferAndKeepItAlive)
{
    SharedBytes part;
    const std::byte *start = nullptr;
    {
        const SharedBytes whole = sharedText("0123456789");
        start = whole.data();
        part = whole.part(3, 4);
        EXPECT_EQ(part.data(), start + 3) << "no copy";
        struct Case { const char *fault; std::size_t offset, size; };
        // The huge size guards against a check by addition: 2 plus the largest size_t wraps round
        // to 1, which would seem to lie inside the ten bytes.
        const Case outside[] = {{"past the end", 8, 3}, {"offset past the end", 11, 0}, {"huge size", 2, std::size_t(-1)},
                                {"empty", 4, 0}};
        for (const Case &c : outside) {
            SCOPED_TRACE(c.fault);
            EXPECT_TRUE(whole.part(c.offset, c.size).empty());
        }
    }
    EXPECT_EQ(textOf(part.view()), "3456") << "the part outlives the object it was taken from";
}

TEST(SharedBytes, WritingCopiesOnlyWhileShared)
{
    SharedBytes whole = sharedText("abcdef");
    SharedBytes part = whole.part(2, 2);
    const std::byte *shared = part.data();
    std::byte *written = part.writable();
    EXPECT_NE(written, shared) << "the buffer is shared with `whole`";
    EXPECT_FALSE(part.filePlace());
    written[0] = std::byte{'X'};
    EXPECT_EQ(textOf(part.view()), "Xd");
    EXPECT_EQ(textOf(whole.view()), "abcdef");
    EXPECT_EQ(part.writable(), written) << "now the part's own";

    SharedBytes copy = whole;
    // `part` left the old buffer when it was written, so with `whole` gone `copy` is the last
    // owner.
    whole = {};
    const std::byte *before = copy.data();
    EXPECT_EQ(copy.writable(), before) << "the only owner writes in place";
}

TEST(SharedBytes, CopiesLiveAndDieOnOtherThreads)
{
    const SharedBytes whole = sharedText(std::string(4096, 'q'));
    std::vector<std::thread> threads;
    std::vector<std::string> seen(8);
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // Each thread owns its part through the capture, and `mutable` lets it change that part.
        // The offset differs by thread, but every part is 100 bytes of q.
        threads.emplace_back([&seen, t, copy = whole.part(t, 100)]() mutable {
            for (int i = 0; i < 1000; ++i) {
                // Taking and dropping a part a thousand times in eight threads keeps the shared
                // owner count busy.
                SharedBytes again = copy.part(0, 50);
                // Both branches name `copy`, so this assigns it to itself, which must leave its
                // bytes intact.
                copy = again.part(0, 50).empty() ? copy : copy;
            }
            // `whole` outlives the threads, so this write has to go to a copy, and neither it nor
            // the other threads may see the w.
            copy.writable()[0] = std::byte{'w'};
            seen[t] = textOf(copy.view());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &text : seen)
        EXPECT_EQ(text, "w" + std::string(99, 'q'));
    EXPECT_EQ(textOf(whole.view()), std::string(4096, 'q'));
}
