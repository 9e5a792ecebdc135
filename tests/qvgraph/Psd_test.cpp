// The composite image of Photoshop files written by ImageMagick, in every colour mode it writes.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"

using namespace zelicon::test;
using namespace qvgraph;

// Each file is compared with a reference picture made of the same content, so several encodings of
// one image share one reference. A mask, where given, supplies the reference's alpha.
TEST(PsdLoad, CompositesOfEveryModeMatchTheirReferences)
{
    struct Case {
        const char *file;
        const char *reference;
        const char *mask;
        // The depth of the loaded record, not of the file: the 16-bit file comes out as 24 bits.
        int bitCount;
        int tolerance;
    };
    const Case cases[] = {
        {"psd-rgb.psd", "ref-rgb.ppm", nullptr, 24, 0},      // PackBits
        {"psd-raw.psd", "ref-rgb.ppm", nullptr, 24, 0},      // uncompressed
        {"psd-16.psd", "ref-rgb.ppm", nullptr, 24, 0},       // 16 bits per channel
        {"psd-indexed.psd", "ref16.ppm", nullptr, 8, 0},
        {"psd-grey.psd", "ref-grey.pgm", nullptr, 8, 0},
        {"psd-bitmap.psd", "ref-bw.pbm", nullptr, 1, 0},
        {"psd-alpha.psd", "ref16.ppm", "mask16.pgm", 32, 0},
        {"psd-cmyk.psd", "psd-cmyk.ref.ppm", nullptr, 24, 2},  // the colour model's rounding differs
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Loaded loaded = loadFixture(psd_load_image, c.file);
        // A failed assertion leaves the whole test, so the cases after it do not run.
        ASSERT_EQ(loaded.code, kOk);
        EXPECT_EQ(loaded.record.bitCount, c.bitCount);
        Picture reference = readNetpbm(imageFixture(c.reference));
        if (c.mask)
            reference = withMask(reference, readNetpbm(imageFixture(c.mask)));
        // Alpha takes part only when a mask supplied the expected values.
        EXPECT_EQ(comparePictures(reference, pictureOf(loaded.record), c.tolerance, c.mask != nullptr), "");
    }
}

// Each patch changes one big-endian header field of a sound file, so the code returned belongs to
// that field alone. The fields are version at 4, channel count at 12, height and width from 14,
// depth at 22, colour mode at 24 and the first section's length at 26.
TEST(PsdLoad, BrokenFilesAreRefused)
{
    const std::string good = readFile(imageFixture("psd-rgb.psd"));
    // The byte strings are given with their lengths because they contain zeros, at which a plain C
    // string would end. The huge case sets both sides to 0x000186A0, 100000 pixels.
    const BrokenFile cases[] = {
        {"large-document version", patchedFixture("psd-rgb.psd", 4, std::string("\0\2", 2)), kFileTypeNotSupported},
        {"Lab colour", patchedFixture("psd-rgb.psd", 24, std::string("\0\x09", 2)), kFileTypeNotSupported},
        {"32-bit channels", patchedFixture("psd-rgb.psd", 22, std::string("\0\x20", 2)), kFileTypeNotSupported},
        {"two channels for RGB", patchedFixture("psd-rgb.psd", 12, std::string("\0\2", 2)), kBadImage},
        {"section past the end", patchedFixture("psd-rgb.psd", 26, std::string("\x7F\0\0\0", 4)), kBadImage},
        {"cut in the pixels", good.substr(0, good.size() - 40), kBadImage},
        {"huge", patchedFixture("psd-rgb.psd", 14, std::string("\0\1\x86\xA0\0\1\x86\xA0", 8)), kOutOfResources},
    };
    for (const BrokenFile &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodePsd(zelicon::asBytes(c.bytes), record), c.expected);
        // A refusal must also leave the record without pixels, even when the data ends only inside
        // the image.
        EXPECT_FALSE(record.hasPixels());
    }
}
