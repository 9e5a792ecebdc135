// H5 and H7: .bmp files into packed bitmaps.
#include "IconBlocks.h"

#include "TestSupport.h"

#include "qvicon/QVIcon.h"

#include <gtest/gtest.h>

using namespace qvicon;
using namespace zelicon::test;
using qvicon::test::makePackedBitmap;
using qvicon::test::makeBmpFile;
using qvicon::test::packedPixel;

namespace {

// Stores the value lowest byte first, as BMP headers hold it; the four bytes must already exist in
// the buffer.
void putU32(Bytes &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::byte((v >> (8 * i)) & 0xFF);
}

// Follows the two-call order of H7: a null destination asks for the size, then a buffer of that
// size is filled. The checks are EXPECTs because gtest's ASSERT macros cannot be used in a
// function that returns a value.
Bytes readFromMemory(const Bytes &file)
{
    std::uint32_t size = 1;
    EXPECT_EQ(H7(file, nullptr, &size), 1);
    Bytes out(size);
    EXPECT_EQ(H7(file, out.data(), &size), 1);
    EXPECT_EQ(size, out.size());
    return out;
}

// The pixel values run from 0 to 24 and are all different, so swapped rows or columns show up.
// Each row of 5 bytes is padded to 8, which gives 40 + 1024 + 24 = 1088 bytes in all.
const Bytes kPacked = makePackedBitmap({.width = 5, .height = 3, .bitCount = 8,
                                        .pixel = [](int x, int y) { return std::uint32_t(x + 10 * y); }});

} // namespace

TEST(BmpRead, FromMemoryAndFile)
{
    EXPECT_EQ(readFromMemory(makeBmpFile(kPacked)), kPacked) << "rows right after the table";
    EXPECT_EQ(readFromMemory(makeBmpFile(kPacked, 14 + 40 + 1024)), kPacked) << "rows at the pixel offset";

    // Rows somewhere else: a gap of 7 bytes between the table and the rows.
    Bytes gapped = makeBmpFile(kPacked, 14 + 40 + 1024 + 7);
    // The colour table ends at byte 1078. Inserting 7 bytes there moves the rows to 1085, the
    // pixel offset already written in the header; the filler must not turn up in the result.
    gapped.insert(gapped.begin() + 14 + 40 + 1024, 7, std::byte{0x55});
    EXPECT_EQ(readFromMemory(gapped), kPacked);

    ScratchFolder folder;
    const Bytes file = makeBmpFile(kPacked);
    // The length is passed along because the file contains zero bytes.
    writeFile(folder.file("a.bmp"), std::string(reinterpret_cast<const char *>(file.data()), file.size()));
    std::uint32_t size = 0;
    ASSERT_EQ(H5(folder.file("a.bmp"), nullptr, &size), 1);
    EXPECT_EQ(size, kPacked.size());
    Bytes out(size);
    std::uint32_t untouched = 12345;
    ASSERT_EQ(H5(folder.file("a.bmp"), out.data(), &untouched), 1);
    EXPECT_EQ(untouched, 12345u) << "the size is written only by the size query";
    EXPECT_EQ(out, kPacked);
}

TEST(BmpRead, RefusesBrokenFiles)
{
    // Each breakIt gets a fresh copy of a sound file and spoils one thing in it. The text is what
    // H1 must report afterwards, so the table also fixes which message belongs to which fault.
    struct Case { const char *fault; std::function<void(Bytes &)> breakIt; const char *text; };
    // Offsets count from the start of the file: 14 bytes of file header, then the information
    // header. The sound file has 1102 bytes. Moving the rows to 1079 makes them end at 1079 + 24 =
    // 1103, one byte too far. With the offset 0xFFFFFFF0, a 32-bit sum with those 24 bytes would
    // wrap to 8 and seem to fit, so the range check must not wrap.
    const Case cases[] = {
        {"no signature", [](Bytes &b) { b[0] = std::byte('X'); }, "Not a recognised BMP format file"},
        {"reserved word not 0", [](Bytes &b) { b[6] = std::byte{1}; }, "Not a recognised BMP format file"},
        {"second reserved word not 0", [](Bytes &b) { b[9] = std::byte{1}; }, "Not a recognised BMP format file"},
        {"OS/2 header", [](Bytes &b) { putU32(b, 14, 12); }, "OS/2 style BMPs Not Supported"},
        {"V5 header", [](Bytes &b) { putU32(b, 14, 124); }, "OS/2 style BMPs Not Supported"},
        {"file header cut short", [](Bytes &b) { b.resize(10); }, "Error reading file"},
        {"information header cut short", [](Bytes &b) { b.resize(50); }, "Error reading file"},
        {"colour table cut short", [](Bytes &b) { b.resize(14 + 40 + 500); }, "Error reading file"},
        {"rows cut short", [](Bytes &b) { b.pop_back(); }, "Error reading file"},
        {"pixel offset past the end", [](Bytes &b) { putU32(b, 10, 0xFFFFFFF0); }, "Error reading file"},
        {"rows from the pixel offset run past the end", [](Bytes &b) { putU32(b, 10, 14 + 40 + 1024 + 1); }, "Error reading file"},
        {"top-down rows", [](Bytes &b) { putU32(b, 14 + 8, std::uint32_t(-3)); }, "Error reading file"},
        {"run-length compressed", [](Bytes &b) { putU32(b, 14 + 16, 1); }, "Error reading file"},
        {"width 0", [](Bytes &b) { putU32(b, 14 + 4, 0); }, "Error reading file"},
        {"huge width", [](Bytes &b) { putU32(b, 14 + 4, 0x7FFFFFFF); }, "Error reading file"},
        {"colour count past the end", [](Bytes &b) { putU32(b, 14 + 32, 0xFFFF); }, "Error reading file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Bytes file = makeBmpFile(kPacked);
        c.breakIt(file);
        // A nonzero start shows that the failing query itself clears the size.
        std::uint32_t size = 777;
        EXPECT_EQ(H7(file, nullptr, &size), 0);
        EXPECT_EQ(size, 0u) << "set to 0 first";
        // Read before the next H7 call, so the text belongs to the size query.
        EXPECT_STREQ(H1(), c.text);
        // The data call must refuse the file by itself too, even with more room than the sound
        // bitmap needs.
        Bytes dst(kPacked.size() + 64);
        EXPECT_EQ(H7(file, dst.data(), &size), 0);
    }
    std::uint32_t size = 0;
    EXPECT_EQ(H5("/nonexistent/x.bmp", nullptr, &size), 0);
    EXPECT_STREQ(H1(), "Error opening file");
}

TEST(BmpRead, AgreesWithNetpbm)
{
    ZELICON_REQUIRE_TOOL("ppmtobmp");
    ScratchFolder folder;
    // A 3 × 2 plain PPM: ppmtobmp writes it as a 24-bit bottom-up BMP.
    writeFile(folder.file("in.ppm"), "P3 3 2 255\n255 0 0  0 255 0  0 0 255\n1 2 3  40 50 60  255 255 255\n");
    // A shell runs the tool because its output has to be redirected into a file.
    const ToolResult r = runTool("sh", {"-c", "ppmtobmp -bpp=24 " + folder.file("in.ppm") + " > " + folder.file("out.bmp")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::uint32_t size = 0;
    ASSERT_EQ(H5(folder.file("out.bmp"), nullptr, &size), 1);
    Bytes packed(size);
    ASSERT_EQ(H5(folder.file("out.bmp"), packed.data(), &size), 1);
    // The top row comes first, as in the PPM, although the BMP stores it last; 40 50 60 becomes
    // 0x28323C. Three 24-bit pixels take 9 bytes, padded to 12, so a reader that ignores the
    // padding gets one of the rows wrong.
    const Rgb expected[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x010203, 0x28323C, 0xFFFFFF}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(packedPixel(packed, x, y), expected[y][x]) << x << "," << y;
}
