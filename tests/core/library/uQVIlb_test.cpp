/*
 * Checks the loading of legacy icon libraries into an icon list. The helpers assemble a file in
 * memory, first the header and then one record per icon, and the fixture writes it to a scratch
 * folder and loads it from there. The image data is one real icon block, so the tests are skipped
 * where that icon is not installed. A wrong header refuses the whole file, while a bad or cut
 * record costs just the icons it affects.
 */
#include "core/library/uQVIlb.h"

#include "IcoFile.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

#include <cstring>
#include <filesystem>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

const std::string kIco = "/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico";

// The defaults describe a valid version 2 header, so a test changes the one field it is about.
struct LegacyFile {
    std::uint16_t version = 2;
    std::uint16_t reserved = 0;
    std::vector<std::string> strings = {"Author", "Title", "", "x", "A fifth string"};
    std::uint16_t firstLength = 0xFFFF;  // the stated length of string 1 when not its own
};

// The lengths of all five strings and the icon count come before the first text. The icon count is
// whatever the caller states and may differ from the records that follow.
ByteWriter header(const LegacyFile &f, std::uint16_t icons)
{
    ByteWriter out;
    // The signature is 24 letters and a zero byte. The explicit 25 keeps that zero, which a plain
    // C string conversion would drop.
    out.bytes(asBytes("QVSOFT_GLYPHWORK_LIBRARY\0", 25));
    out.u8(0);
    out.u16le(f.version);
    out.u16le(f.reserved);
    for (std::size_t i = 0; i < 5; ++i)
        out.u16le(i == 0 && f.firstLength != 0xFFFF ? f.firstLength : static_cast<std::uint16_t>(f.strings[i].size()));
    out.u16le(icons);
    for (std::size_t i = 0; i < 5; ++i) {
        std::string s = f.strings[i];
        // Pads the text to the stated length, "Author" plus 94 letters for a length of 100. The
        // fields behind it stay aligned, so the length itself is the one fault.
        if (i == 0 && f.firstLength != 0xFFFF)
            s.resize(f.firstLength, 'L');
        out.bytes(asBytes(s));
    }
    // The lock block, a flag and a short string, exists from version 2 on. Writing it for version
    // 1 would shift the first record.
    if (f.version >= 2) {
        out.u8(1);
        out.u8(4);
        out.bytes(asBytes(std::string("lock")));
    }
    return out;
}

// Writes the image count, each image behind its four-byte size, then the name behind its two-byte
// length. A claimed count of 0 means the true one, so a record cannot state zero images while
// holding some.
void record(ByteWriter &out, const std::vector<Bytes> &images, const std::string &name, std::uint16_t claimed = 0)
{
    out.u16le(claimed ? claimed : static_cast<std::uint16_t>(images.size()));
    for (const Bytes &image : images) {
        out.u32le(static_cast<std::uint32_t>(image.size()));
        out.bytes(image);
    }
    out.u16le(static_cast<std::uint16_t>(name.size()));
    out.bytes(asBytes(name));
}

class IlbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so no test works with an empty
        // block.
        if (!std::filesystem::exists(kIco))
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
        block = test::icoBlocks(test::readBytes(kIco)).at(0);
    }
    // Each call overwrites the same file, so a test can load several variants in turn.
    bool load(const ByteWriter &out, TQVIconList &list, int &count, TQVIlb &ilb)
    {
        const std::string path = dir.file("legacy.ilb");
        test::writeFile(path, std::string(reinterpret_cast<const char *>(out.buffer().data()), out.size()));
        return ilb.Load(path, list, count);
    }
    ScratchFolder dir;
    Bytes block;
};

} // namespace

TEST_F(IlbTest, ReadsHeaderLockAndIcons)
{
    ByteWriter out = header({}, 2);
    record(out, {block, block}, "Hammer");
    // The stored name is 8 bytes long, and the loaded one ends at the zero, as "Saw".
    record(out, {block}, std::string("Saw\0junk", 8));
    TQVIconList list;
    TQVIlb ilb;
    int count = 0;
    ASSERT_TRUE(load(out, list, count, ilb)) << ilb.LastError;
    EXPECT_EQ(count, 2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Icon(0)->Name(), "Hammer");
    EXPECT_EQ(list.Icon(0)->ImageCount(), 2);
    EXPECT_EQ(list.Icon(1)->Name(), "Saw");
    const ByteView image = list.Icon(1)->Image(0);
    // The form with both ends given also compares the lengths, so an extra or missing byte fails.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), block.begin(), block.end())) << "blocks byte for byte";
    EXPECT_FALSE(list.Icon(0)->Modified());
    EXPECT_EQ(ilb.HeaderStrings[1], "Title");
    EXPECT_TRUE(ilb.Locked);
    EXPECT_EQ(ilb.LockText, "lock");
}

TEST_F(IlbTest, VersionOneHasNoLockBlock)
{
    LegacyFile v1;
    v1.version = 1;
    ByteWriter out = header(v1, 1);
    record(out, {block}, "One");
    TQVIconList list;
    TQVIlb ilb;
    int count = 0;
    ASSERT_TRUE(load(out, list, count, ilb));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(ilb.Locked);
}

TEST_F(IlbTest, RefusesFilesThatAreNotLegacyLibraries)
{
    struct Case { const char *fault; LegacyFile file; };
    LegacyFile v3, reserved, longString;
    v3.version = 3;
    reserved.reserved = 1;
    longString.firstLength = 100;
    const Case cases[] = {{"version 3", v3}, {"reserved word set", reserved}, {"first string of 100 bytes", longString}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        ByteWriter out = header(c.file, 1);
        record(out, {block}, "x");
        TQVIconList list;
        TQVIlb ilb;
        int count = 0;
        EXPECT_FALSE(load(out, list, count, ilb));
        EXPECT_EQ(ilb.LastError, "The file is not icon library");
        EXPECT_EQ(list.Count(), 0);
    }
    TQVIconList list;
    TQVIlb ilb;
    int count = 0;
    ByteWriter other;
    other.bytes(asBytes(std::string("QVSOFT_GLYPHWORK_LIBRARX")));
    // Brings the file to 64 bytes, past the 42 of the header's fixed part, so it is not refused
    // for being too short.
    other.zeros(40);
    EXPECT_FALSE(load(other, list, count, ilb));
    EXPECT_EQ(ilb.LastError, "The file is not icon library");
    EXPECT_FALSE(ilb.Load(dir.file("missing.ilb"), list, count));
    EXPECT_FALSE(ilb.LastError.empty());
}

TEST_F(IlbTest, DamagedRecordsAreSkippedAndACutFileKeepsWhatCameBefore)
{
    ByteWriter out = header({}, 1);
    record(out, {block}, "x", 31);
    TQVIconList list;
    TQVIlb ilb;
    // Starts at a wrong value to show that loading sets the count even when no icon is taken.
    int count = 5;
    ASSERT_TRUE(load(out, list, count, ilb)) << "a record claiming 31 images is skipped, not fatal";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.Count(), 0);

    ByteWriter cut = header({}, 3);
    record(cut, {block}, "kept");
    record(cut, {block}, "cut");
    const std::size_t whole = cut.size();
    ByteWriter shorter;
    // The name and its length take the last 5 bytes, so a cut of 20 also removes 15 bytes of the
    // second record's image. The header claims three icons, but the count reports the one loaded.
    shorter.bytes(cut.view().first(whole - 20));
    ASSERT_TRUE(load(shorter, list, count, ilb));
    EXPECT_EQ(count, 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Icon(0)->Name(), "kept");
    EXPECT_EQ(list.Icon(0)->ImageCount(), 1) << "no partial block";
}
