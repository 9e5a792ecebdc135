// EXIF orientation: the tag read from hand-built segments, bodies turned for all eight values, and a photo
// with orientation 6 (tests/data/qvgraph/make-exif-fixtures.py) loaded upright, pixel for pixel what
// netpbm's jpegtopnm decodes, turned.
#include "qvgraph/Codecs.h"
#include "qvgraph/ExifOrientation.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace qvgraph {
namespace {

using namespace zelicon::test;

// An APP1 payload: "Exif\0\0", a TIFF header in the given byte order, and a first directory with the
// entries given as (tag, type, count, value).
struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    // Sixteen bits are enough for the values used here; exifPayload fills the other half of the
    // four-byte value field with zeros.
    std::uint16_t value;
};
// Only the header records directory. The entries themselves always start 8 bytes into the TIFF
// data, so any value other than 8 makes the header point somewhere they are not.
std::string exifPayload(bool bigEndian, const std::vector<Entry> &entries, std::uint32_t directory = 8)
{
    // The explicit length keeps the two NUL bytes, which a plain C string conversion would drop.
    std::string out("Exif\0\0", 6);
    const auto u16 = [&](unsigned v) {
        out += bigEndian ? char(v >> 8) : char(v & 0xFF);
        out += bigEndian ? char(v & 0xFF) : char(v >> 8);
    };
    const auto u32 = [&](std::uint32_t v) {
        // The order of the halves must follow the byte order too: 8 becomes 00 00 00 08 after MM
        // and 08 00 00 00 after II.
        bigEndian ? (u16(v >> 16), u16(v & 0xFFFF)) : (u16(v & 0xFFFF), u16(v >> 16));
    };
    out += bigEndian ? "MM" : "II";
    u16(42);
    u32(directory);
    u16(unsigned(entries.size()));
    for (const Entry &e : entries) {
        // Each entry takes 12 bytes. The value comes before its padding in both byte orders, as
        // TIFF left-justifies short values in the field.
        u16(e.tag), u16(e.type), u32(e.count), u16(e.value), u16(0);
    }
    // A zero offset to the next directory ends the chain.
    u32(0);
    return out;
}

TEST(ExifOrientation, TagIsReadInBothByteOrdersAndAnythingDoubtfulMeansAsStored)
{
    const Entry width {0x0100, 3, 1, 32};
    struct Case {
        const char *fault;
        std::string payload;
        int expected;
    };
    // An expected 1 means "as stored". The long case differs from a valid tag in its type alone,
    // since in little-endian order 6 plus padding still reads as 6. Cutting at 22 bytes leaves the
    // signature (6), header (8), entry count (2) and just half of the 12-byte entry.
    const Case cases[] = {
        {"little-endian, after another tag", exifPayload(false, {width, {0x0112, 3, 1, 6}}), 6},
        {"big-endian", exifPayload(true, {{0x0112, 3, 1, 8}}), 8},
        {"no orientation tag", exifPayload(false, {width}), 1},
        {"orientation 9", exifPayload(false, {{0x0112, 3, 1, 9}}), 1},
        {"orientation 0", exifPayload(true, {{0x0112, 3, 1, 0}}), 1},
        {"orientation as a long", exifPayload(false, {{0x0112, 4, 1, 6}}), 1},
        {"directory past the end", exifPayload(false, {{0x0112, 3, 1, 6}}, 5000), 1},
        {"entries cut short", exifPayload(false, {{0x0112, 3, 1, 6}}).substr(0, 22), 1},
        {"no EXIF signature", "XMP\0\0\0" + exifPayload(false, {{0x0112, 3, 1, 6}}).substr(6), 1},
        {"mixed byte-order mark", "Exif\0\0MI" + exifPayload(false, {{0x0112, 3, 1, 6}}).substr(8), 1},
        {"empty", "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(exifOrientation(zelicon::asBytes(c.payload)), c.expected);
    }
}

TEST(ExifOrientation, BodiesTurnForEachValue)
{
    // A 3 × 2 grey body whose pixel values name their places: 1 2 3 / 4 5 6.
    ImageBody body;
    body.rowOrder = kTopRowFirst;
    ASSERT_TRUE(body.allocate(3, 2, 8));
    for (int i = 0; i < 6; ++i)
        body.row(i / 3)[i % 3] = std::uint8_t(i + 1);
    struct Case {
        int orientation;
        int width;
        std::vector<int> upright;  // row by row
    };
    // Values 5 to 8 swap the sides, so width becomes 2. For 6, the left column read from the
    // bottom up, 4 1, becomes the top row.
    const Case cases[] = {
        {1, 3, {1, 2, 3, 4, 5, 6}}, {2, 3, {3, 2, 1, 6, 5, 4}}, {3, 3, {6, 5, 4, 3, 2, 1}},
        {4, 3, {4, 5, 6, 1, 2, 3}}, {5, 2, {1, 4, 2, 5, 3, 6}}, {6, 2, {4, 1, 5, 2, 6, 3}},
        {7, 2, {6, 3, 5, 2, 4, 1}}, {8, 2, {3, 6, 2, 5, 1, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        // orientBody changes its argument, so each case starts from a new copy and not from the
        // previous turn.
        ImageBody turned = body;
        ASSERT_TRUE(orientBody(turned, c.orientation));
        ASSERT_EQ(turned.width, c.width);
        ASSERT_EQ(turned.height, 6 / c.width);
        std::vector<int> values;
        for (int y = 0; y < turned.height; ++y)
            for (int x = 0; x < turned.width; ++x)
                values.push_back(turned.row(y)[x]);
        EXPECT_EQ(values, c.upright);
    }
    ImageBody fourBits;
    ASSERT_TRUE(fourBits.allocate(3, 2, 4));
    // A four-bit body is refused and keeps its width of 3, where a quarter turn would have made it
    // 2.
    EXPECT_FALSE(orientBody(fourBits, 6));
    EXPECT_EQ(fourBits.width, 3);
}

TEST(ExifOrientation, APhotoTurnedRightLoadsUprightAsNetpbmDecodesIt)
{
    ZELICON_REQUIRE_TOOL("jpegtopnm");
    const std::string file = imageFixture("jpeg-exif-orientation-6.jpg");
    Loaded loaded = loadFixture(jpeg_load_image, "jpeg-exif-orientation-6.jpg");
    ASSERT_EQ(loaded.code, kOk);
    const Picture stored = netpbmReading("jpegtopnm", file);
    ASSERT_EQ(stored.width, 32);
    ASSERT_EQ(stored.height, 16);
    const Picture upright = pictureOf(loaded.record);
    ASSERT_EQ(upright.width, 16);
    ASSERT_EQ(upright.height, 32);
    // Upright (x, y) comes from stored (y, 15 - x), so the top-left pixel is the stored
    // bottom-left one, (0, 15). Counting mismatches gives one failure with a total instead of up
    // to 512.
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            differing += upright.at(x, y) != stored.at(y, 15 - x);
    EXPECT_EQ(differing, 0);
    // Red on top, blue below, as the photographer held the camera.
    const auto red = [](std::uint32_t argb) { return int((argb >> 16) & 0xFF); };
    const auto blue = [](std::uint32_t argb) { return int(argb & 0xFF); };
    // These points lie at stored (4, 7) and (28, 7), so a turn the wrong way would swap the
    // colours. Bounds are used because JPEG does not keep exact values.
    EXPECT_GT(red(upright.at(8, 4)), 180);
    EXPECT_LT(red(upright.at(8, 28)), 80);
    EXPECT_GT(blue(upright.at(8, 28)), 180);
}

} // namespace
} // namespace qvgraph
