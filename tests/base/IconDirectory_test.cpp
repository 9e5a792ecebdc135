// The one reader of icon and cursor directories: broken headers refused, every entry handed on with its
// block or without it, and Debian's icons read as the tests' own independent reader reads them.
#include "base/IconDirectory.h"

#include "IcoFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace zelicon;

namespace {

// A header, then each entry as given (width, height, size, offset), then `data`.
struct Entry { std::uint8_t width; std::uint8_t height; std::uint32_t size; std::uint32_t offset; };
// Builds a file of a 6-byte header, 16 bytes per entry and zeroed data. The default count 0xFFFF
// stands for the real number of entries; another value is written as it is, so a header can claim
// more than follows. Sizes and offsets are not checked, which lets tests point outside the file.
// Every entry says 1 plane and 32 bits.
Bytes directoryOf(std::uint16_t type, const std::vector<Entry> &entries, std::size_t dataBytes = 0,
                  std::uint16_t count = 0xFFFF)
{
    ByteWriter out;
    out.u16le(0), out.u16le(type), out.u16le(count == 0xFFFF ? std::uint16_t(entries.size()) : count);
    for (const Entry &e : entries) {
        out.u8(e.width), out.u8(e.height), out.u8(0), out.u8(0);
        out.u16le(1), out.u16le(32);
        out.u32le(e.size), out.u32le(e.offset);
    }
    out.zeros(dataBytes);
    return out.take();
}

} // namespace

TEST(IconDirectory, RejectsBrokenHeaders)
{
    struct Case { const char *fault; Bytes bytes; std::uint16_t wanted; ReadError expected; };
    // A wanted type of 0 accepts icons and cursors, but not a file whose own type is 0 or 3. The
    // cap passed below is 4, so a count of 5 gives TooLarge although its entries are missing too:
    // the cap comes before the check for length. In the last row the directory ends at 6 + 2 * 16
    // = 38, so both entries name the same 40 bytes of real data.
    const Case cases[] = {
        {"empty file", {}, 0, ReadError::Truncated},
        {"header cut short", Bytes(5, std::byte{0}), 0, ReadError::Truncated},
        {"type 3", directoryOf(3, {}), 0, ReadError::NotThisFormat},
        {"type 0", directoryOf(0, {}), 0, ReadError::NotThisFormat},
        {"an icon where a cursor is wanted", directoryOf(1, {}), kCursorFileType, ReadError::NotThisFormat},
        {"count past the end", directoryOf(1, {{16, 16, 0, 0}}, 0, 2), 0, ReadError::Truncated},
        {"count above the cap", directoryOf(1, {}, 0, 5), 0, ReadError::TooLarge},
        {"two entries naming one block", directoryOf(1, {{16, 16, 40, 38}, {16, 16, 40, 38}}, 40), 0, ReadError::Corrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(readIconDirectory(c.bytes, c.wanted, 4).error(), c.expected);
    }
    // The first word of the header must be zero; setting its low byte is enough to have the file
    // refused.
    Bytes reserved = directoryOf(1, {});
    reserved[0] = std::byte{1};
    EXPECT_EQ(readIconDirectory(reserved).error(), ReadError::NotThisFormat);
}

TEST(IconDirectory, HandsOnEveryEntryWithItsBlockWhenItLiesInTheFile)
{
    // Four entries after 6 + 64 bytes of directory, then 30 bytes of data.
    const std::vector<Entry> entries = {
        {16, 16, 20, 70},                 // in the file
        {32, 32, 20, 90},                 // reaches 10 bytes past the end
        {48, 48, 0xFFFFFFFF, 0xFFFFFFFF}, // offset + size wraps around 32 bits
        {0, 0, 0, 70},                    // empty, but in the file
    };
    // The file is 100 bytes long. Entry 0 ends at 90 and fits, while entry 1 would end at 110. A
    // block outside the file does not make the whole directory fail.
    const Bytes file = directoryOf(kCursorFileType, entries, 30);
    const ReadResult<IconDirectory> read = readIconDirectory(file, kCursorFileType);
    ASSERT_TRUE(read) << int(read.error());
    EXPECT_EQ(read->type, kCursorFileType);
    ASSERT_EQ(read->entries.size(), 4u);
    ASSERT_TRUE(read->entries[0].block);
    // The block points into the file's own bytes and is no copy, so the file buffer must outlive
    // the directory read from it.
    EXPECT_EQ(read->entries[0].block->data(), file.data() + 70);
    EXPECT_EQ(read->entries[0].block->size(), 20u);
    EXPECT_FALSE(read->entries[1].block);
    EXPECT_FALSE(read->entries[2].block);
    // An empty block inside the file is present but empty, unlike a missing one. It shares offset
    // 70 with entry 0, and that is not taken for two entries naming one block.
    ASSERT_TRUE(read->entries[3].block);
    EXPECT_TRUE(read->entries[3].block->empty());
    // The fields are handed on as stored, even for the two entries without a block, so a caller
    // can still see what the file claimed.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->entries[i].width, entries[i].width);
        EXPECT_EQ(read->entries[i].size, entries[i].size);
        EXPECT_EQ(read->entries[i].offset, entries[i].offset);
        EXPECT_EQ(read->entries[i].planes, 1u);
        EXPECT_EQ(read->entries[i].bitCount, 32u);
    }
}

TEST(IconDirectory, DebianIconsReadAsTheTestsOwnReaderReadsThem)
{
    const std::filesystem::path folder = "/usr/share/nsis/Contrib/Graphics/Icons";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    int files = 0;
    for (const auto &item : std::filesystem::directory_iterator(folder)) {
        if (item.path().extension() != ".ico")
            continue;
        SCOPED_TRACE(item.path().filename().string());
        const Bytes file = test::readBytes(item.path().string());
        // The expected values come from a second reader in the test support code, so a mistake in
        // the reader under test is not simply repeated in the expectation.
        const std::vector<test::IcoImage> expected = test::readIco(file);
        const ReadResult<IconDirectory> read = readIconDirectory(file, kIconFileType);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->entries.size(), expected.size());
        // Both readers must give the images in directory order, as they are compared index by
        // index.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const IconDirectoryEntry &entry = read->entries[i];
            EXPECT_EQ(entry.width, expected[i].width);
            EXPECT_EQ(entry.height, expected[i].height);
            EXPECT_EQ(entry.colourCount, expected[i].colours);
            EXPECT_EQ(entry.planes, expected[i].planes);
            EXPECT_EQ(entry.bitCount, expected[i].bitCount);
            // Must hold before the next line, which dereferences the optional block.
            ASSERT_TRUE(entry.block);
            EXPECT_TRUE(std::ranges::equal(*entry.block, expected[i].block));
        }
        ++files;
    }
    // Keeps the test from passing without having compared anything, for example when the folder
    // holds no .ico files.
    EXPECT_GT(files, 20);
}
