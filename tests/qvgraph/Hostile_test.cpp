// Files that are not what their name says, or that ask for too much: refused before any library sees them.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"

#include <cstring>
#include <filesystem>

using namespace zelicon::test;
using namespace qvgraph;

namespace {

using Decoder = int (*)(zelicon::ByteView, INFOSTR &);

// The tests call decoders through plain function pointers, which say nothing about themselves in a
// failure, so each carries the name that goes into the trace.
struct NamedDecoder {
    const char *name;
    Decoder decode;
};

// These work on bytes in memory, with no file or extension involved. The refusal test below walks
// this table, so a new decoder is covered there only once it has a row here.
const NamedDecoder kDecoders[] = {
    {"BMP", decodeBmp}, {"ICO", decodeIco}, {"CUR", decodeCur}, {"ANI", decodeAni}, {"PNG", decodePng},
    {"GIF", decodeGif}, {"JPEG", decodeJpeg}, {"TIFF", decodeTiff}, {"SGI", decodeSgi}, {"JBIG", decodeJbig},
    {"PICT", decodePict}, {"RAS", decodeRas}, {"XBM", decodeXbm}, {"XPM", decodeXpm}, {"PCX", decodePcx},
    {"TGA", decodeTga}, {"RLE", decodeUtahRle}, {"PNM", decodePnm}, {"PIX", decodePix}, {"RLA", decodeRla},
    {"PIC", decodePic}, {"PSD", decodePsd}, {"PCD", decodePcd}, {"WMF", decodeWmf},
    {"EMF", decodeEmf},
};

// These texts are passed on with std::strlen, so they must not contain a null byte. Their first
// ten characters also label the trace, here "%!PS-Adobe".
const char kPostScript[] = "%!PS-Adobe-3.0\n/Times findfont 12 scalefont setfont 72 72 moveto (x) show showpage\n";
const char kSvg[] = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
const char kPdf[] = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

// Low byte first: 60000 is 0xEA60 and becomes 60 EA. Like the two helpers below it overwrites in
// place without a range check, so the string must already reach past the field.
void put16le(std::string &s, std::size_t at, unsigned v) { s[at] = char(v & 0xFF), s[at + 1] = char(v >> 8); }
// Shifts by 0, 8, 16 and 24, so 100000 (0x000186A0) becomes A0 86 01 00.
void put32le(std::string &s, std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i)); }
// Shifts by 24, 16, 8 and 0, so 100000 becomes 00 01 86 A0, the order PNG uses.
void put32be(std::string &s, std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i)); }

} // namespace

TEST(Hostile, OtherDocumentsAreRefusedByEveryDecoderWithoutReachingALibrary)
{
    // Tests run earlier in the same process may have raised the counter, so the check compares
    // with this starting value and not with zero.
    const std::uint64_t handedOver = magickBlobsDecoded();
    for (const char *content : {kPostScript, kSvg, kPdf}) {
        for (const NamedDecoder &d : kDecoders) {
            SCOPED_TRACE(std::string(d.name) + ": " + std::string(content).substr(0, 10));
            INFOSTR record;
            EXPECT_EQ(d.decode(zelicon::asBytes(content, std::strlen(content)), record), kNotThisFormat);
            EXPECT_FALSE(record.hasPixels());
        }
    }
    // Checked once after both loops: a rise shows that some decoder handed its bytes on, though
    // not which one.
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
}

// Goes through the load functions with real files, so reading from disk is covered too. Each name
// fits its loader and only the content is wrong, which shows that recognition goes by content.
TEST(Hostile, MisnamedFilesAreRefusedAsNotThisFormat)
{
    ScratchFolder scratch;
    struct Case {
        const char *name;
        const char *content;
        LoadFunction load;
    };
    const Case cases[] = {
        {"document.bmp", kPostScript, bmp_load_image}, {"drawing.gif", kSvg, gif_load_image},
        {"paper.png", kPdf, png_load_image},           {"document.gif", kPostScript, gif_load_image},
        {"drawing.jpg", kSvg, jpeg_load_image},        {"paper.tif", kPdf, tiff_load_image},
        {"paper.ico", kPdf, ico_load_image},           {"document.ani", kPostScript, ani_load_image},
    };
    const std::uint64_t handedOver = magickBlobsDecoded();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch.file(c.name), c.content);
        INFOSTR record;
        // A mark set by the test itself: a loader that reset or filled the record before
        // recognising the file would wipe it.
        record.userValue = 5;
        EXPECT_EQ(c.load(scratch.file(c.name), record), kNotThisFormat);
        EXPECT_EQ(record.userValue, 5);  // the record is left as it was
    }
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
}

// Only the size fields of good fixtures are changed. The decoder therefore still recognises its
// format and gets as far as judging the size, which is why the code is kOutOfResources and not
// kNotThisFormat.
TEST(Hostile, HeadersClaimingHugeImagesFailWithTheResourceCode)
{
    std::string bmp = readFile(imageFixture("bmp-24.bmp"));
    // Width and height follow the 14-byte file header and the 4-byte size of the info header, at
    // 18 and 22. The claim is 10,000,000,000 pixels.
    put32le(bmp, 18, 100000);
    put32le(bmp, 22, 100000);
    std::string png = readFile(imageFixture("png-rgb.png"));
    // IHDR's data starts after the 8-byte signature, the chunk's length and its type: 8 + 4 + 4 =
    // 16. The chunk's CRC is not recomputed, so the size has to be reported although the CRC no
    // longer matches.
    put32be(png, 16, 100000);
    put32be(png, 20, 100000);
    std::string gif = readFile(imageFixture("gif-3bit.gif"));
    // The logical screen size holds 16-bit fields, so 100000 would not fit; 60000 does.
    put16le(gif, 6, 60000);
    put16le(gif, 8, 60000);
    std::string jpeg = readFile(imageFixture("jpeg-colour.jpg"));
    // Looks for the baseline frame header. After the marker come two length bytes and one
    // precision byte, so height is at +5 and width at +7; filling all four bytes claims 65535 x
    // 65535.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0xFF), jpeg[sof + 6] = char(0xFF), jpeg[sof + 7] = char(0xFF), jpeg[sof + 8] = char(0xFF);
    std::string tiff = readFile(imageFixture("tif-rgb.tif"));
    // Only the low two bytes of the directory offset are read, so the fixture must be
    // little-endian with its directory below 65536. The tag checks that follow stop the test if
    // that no longer holds.
    const std::size_t ifd = std::uint8_t(tiff[4]) | std::uint8_t(tiff[5]) << 8;
    // Width and height (tags 256 and 257) are the first two entries of netpbm's directory.
    ASSERT_EQ(std::uint8_t(tiff[ifd + 2]) | std::uint8_t(tiff[ifd + 3]) << 8, 256);
    // Entries are 12 bytes long after a 2-byte count, so the second one starts at ifd + 14.
    ASSERT_EQ(std::uint8_t(tiff[ifd + 14]) | std::uint8_t(tiff[ifd + 15]) << 8, 257);
    // An entry's value comes after its tag (2 bytes), type (2) and count (4), hence the + 8.
    put32le(tiff, ifd + 2 + 8, 100000);
    put32le(tiff, ifd + 2 + 12 + 8, 100000);
    // An icon whose PNG block claims 100000 x 100000.
    std::string ico(22, '\0');
    // A 6-byte header and one 16-byte entry make the 22 bytes; type 1 marks an icon, and the count
    // is one image.
    put16le(ico, 2, 1), put16le(ico, 4, 1);
    // The entry starts at 6, with the block's length at +8 and its offset at +12. The block
    // follows directly, at 22. The PNG must have been patched before this point, since its bytes
    // are copied in as they are now.
    put32le(ico, 6 + 8, std::uint32_t(png.size())), put32le(ico, 6 + 12, 22);
    ico += png;

    // The rows refer to the strings above and do not copy them, so those strings have to live as
    // long as the table.
    struct Case {
        const char *what;
        Decoder decode;
        const std::string &bytes;
    };
    const Case cases[] = {
        {"BMP", decodeBmp, bmp}, {"PNG", decodePng, png}, {"GIF", decodeGif, gif},
        {"JPEG", decodeJpeg, jpeg}, {"TIFF", decodeTiff, tiff}, {"ICO with a PNG block", decodeIco, ico},
    };
    const std::uint64_t handedOver = magickBlobsDecoded();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        INFOSTR record;
        EXPECT_EQ(c.decode(zelicon::asBytes(c.bytes), record), kOutOfResources);
    }
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
}

// Files of a few hundred bytes that asked a decoder for seconds and hundreds of megabytes, or for minutes
// (make-hostile-fixtures.py): each ends with its code, at once or, for the metafile, at the deadline of its
// drawing.
TEST(Hostile, SmallFilesThatAskForMuchEndWithTheirCode)
{
    struct Case {
        const char *file;
        Decoder decode;
        int expected;
    };
    const Case cases[] = {
        {"png-text-claims-1g.png", decodePng, kBadImage},  // text chunks are skipped: the file ends inside one
        {"png-ztxt-claims-1g.png", decodePng, kBadImage},
        {"pict-frame-8192.pct", decodePict, kOutOfResources},  // half a gigabyte of GraphicsMagick's pixels
        {"wmf-dotted-fat-pen.wmf", decodeWmf, kBadImage},     // drawn for minutes: stopped at the deadline
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        INFOSTR record;
        // The string from readFile is a temporary that lives until the end of this statement, long
        // enough for the decoder to read through the view. Storing the view for a later statement
        // would leave it dangling.
        EXPECT_EQ(c.decode(zelicon::asBytes(readFile(imageFixture(c.file))), record), c.expected);
        EXPECT_FALSE(record.hasPixels());
    }
}

TEST(Hostile, SoftImagePictureItsDataCannotHoldIsRefusedBeforeAllocating)
{
    // pic-mixed.pic's header made to claim 16384 × 8192 pixels over the same few hundred bytes.
    const std::string bytes = patchedFixture("pic-mixed.pic", 92, std::string("\x40\x00\x20\x00", 4));
    INFOSTR record;
    // The expected code is kBadImage, not kOutOfResources: 134,217,728 pixels are refused for lack
    // of data behind them. The SoftImagePic test of broken files claims 65535 x 65535 in the same
    // field and expects kOutOfResources.
    EXPECT_EQ(decodePic(zelicon::asBytes(bytes), record), kBadImage);
    EXPECT_FALSE(record.hasPixels());
}

// The formats GraphicsMagick decodes: each header's size is read by our check, which refuses it before
// the library allocates anything.
TEST(Hostile, HugeHeadersOfLibraryFormatsFailBeforeTheLibrary)
{
    struct Case {
        const char *what;
        Decoder decode;
        std::string bytes;
    };
    // Byte order follows the format: 60000 is EA 60 in SGI but 60 EA in PCX, TGA and Utah RLE.
    // Literals holding a zero byte are built with an explicit length; without it the string would
    // end at the first zero and patch too few bytes. The PICT frame lies behind a 512-byte
    // preamble.
    const Case cases[] = {
        {"SGI 60000 x 60000", decodeSgi, patchedFixture("sgi-rgb.rgb", 6, "\xEA\x60\xEA\x60")},
        {"JBIG 100000 x 100000", decodeJbig, patchedFixture("jbig-bw.jbg", 4, std::string("\0\1\x86\xA0\0\1\x86\xA0", 8))},
        {"PICT 32767 x 32767", decodePict, patchedFixture("pict-8.pct", 512 + 6, "\x7F\xFF\x7F\xFF")},
        {"RAS 100000 x 100000", decodeRas, patchedFixture("ras-24.ras", 4, std::string("\0\1\x86\xA0\0\1\x86\xA0", 8))},
        {"XBM 100000 x 100000", decodeXbm, "#define x_width 100000\n#define x_height 100000\nstatic char x_bits[] = {0};\n"},
        {"XPM 100000 x 100000", decodeXpm, "/* XPM */\nstatic char *x[] = {\"100000 100000 1 1\", \"a c #000000\"};\n"},
        {"PCX 60000 x 60000", decodePcx, patchedFixture("pcx-24.pcx", 8, "\x60\xEA\x60\xEA")},
        {"TGA 60000 x 60000", decodeTga, patchedFixture("tga-rgb.tga", 12, "\x60\xEA\x60\xEA")},
        {"Utah RLE 60000 x 60000", decodeUtahRle, patchedFixture("rle-rgb.rle", 6, "\x60\xEA\x60\xEA")},
        {"PNM 100000 x 100000", decodePnm, "P6\n100000 100000\n255\n"},
        {"RLA 32767 x 32767", decodeRla, patchedFixture("rla-24.rla", 8, std::string("\0\0\x7F\xFF\0\0\x7F\xFF", 8))},
    };
    const std::uint64_t handedOver = magickBlobsDecoded();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        INFOSTR record;
        EXPECT_EQ(c.decode(zelicon::asBytes(c.bytes), record), kOutOfResources);
    }
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
}

TEST(Hostile, TruncatedFilesFailCleanly)
{
    struct Case {
        const char *file;
        Decoder decode;
    };
    const Case cases[] = {
        {"bmp-24.bmp", decodeBmp}, {"bmp-8.bmp", decodeBmp}, {"png-rgb.png", decodePng},
        {"cur-masked.cur", decodeCur}, {"ani-0121.ani", decodeAni}, {"tif-rgb.tif", decodeTiff},
        {"pix-24.pix", decodePix}, {"pic-mixed.pic", decodePic}, {"psd-rgb.psd", decodePsd},
        {"psd-raw.psd", decodePsd}, {"pcx-24.pcx", decodePcx}, {"tga-rgb.tga", decodeTga},
        {"sgi-rgb.rgb", decodeSgi}, {"ras-24.ras", decodeRas}, {"rla-24.rla", decodeRla},
        {"rle-rgb.rle", decodeUtahRle}, {"pnm-raw.ppm", decodePnm}, {"emf-halves.emf", decodeEmf},
        {"jbig-bw.jbg", decodeJbig},
    };
    for (const Case &c : cases) {
        const std::string whole = readFile(imageFixture(c.file));
        // The cuts leave nothing, less than a PNG signature, a piece of the start, and half the
        // file, where a header may be whole but data is missing. The casts give the list a single
        // element type, which the loop needs to deduce it.
        for (std::size_t length : {std::size_t(0), std::size_t(3), std::size_t(30), whole.size() / 2}) {
            SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(length));
            INFOSTR record;
            // The view covers a prefix of the file without checking its size, so each fixture in
            // the table must have at least 30 bytes.
            const int code = c.decode(zelicon::asBytes(whole.data(), length), record);
            // Which error comes back depends on where the cut falls, so the test asks only that it
            // is not success.
            EXPECT_NE(code, kOk);
            EXPECT_FALSE(record.hasPixels());
        }
    }
}

// Headers jbigkit refuses or does not implement: a reader that takes jbigkit's image without looking at
// its answer reads through a null pointer (the first case came from the fuzzer).
TEST(Hostile, JbigHeadersJbigkitRefusesAreRefused)
{
    std::string tallStripes = patchedFixture("jbig-bw.jbg", 1, "\x01");  // one layer above the lowest
    tallStripes[12] = '\x80';                                           // 2^31 rows a stripe
    // All but the last row expect kBadImage. 0x06 sets two of the defined order bits together,
    // while 0x13 has bit 0x10 above them and makes the header count as another format. A shift
    // byte of 0x80 is 128, one past the limit.
    const BrokenFile cases[] = {
        {"32 resolution layers", patchedFixture("jbig-bw.jbg", 1, "\x20"), kBadImage},
        {"a continuation starting at layer 1", patchedFixture("jbig-bw.jbg", 0, "\x01\x01"), kBadImage},
        {"sequential and interleaved order", patchedFixture("jbig-bw.jbg", 18, "\x06"), kBadImage},
        {"stripes of 2^31 rows with one layer", tallStripes, kBadImage},
        {"horizontal shift above 127", patchedFixture("jbig-bw.jbg", 16, "\x80"), kBadImage},
        {"order bits above the four defined", patchedFixture("jbig-bw.jbg", 18, "\x13"), kNotThisFormat},
    };
    for (const BrokenFile &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR record;
        EXPECT_EQ(decodeJbig(zelicon::asBytes(c.bytes), record), c.expected);
        EXPECT_FALSE(record.hasPixels());
    }
}

TEST(Hostile, MissingFilesFailWithTheReadCode)
{
    INFOSTR record;
    EXPECT_EQ(bmp_load_image("/nonexistent/picture.bmp", record), kFileReadWriteFailed);
    // A directory exists but cannot be read as a file, so a check for existence alone would not
    // catch it.
    EXPECT_EQ(png_load_image("/", record), kFileReadWriteFailed);
}

// Every row has a working load function now: a file that is no image is refused as such, never answered
// with "not supported".
TEST(Formats, EveryLoadFunctionRefusesTextAsNotThisFormat)
{
    ScratchFolder scratch;
    writeFile(scratch.file("x.img"), "anything at all, but not a picture\n");
    const LoadFunction loads[] = {
        ani_load_image, bmp_load_image, bw_load_image, cur_load_image, emf_load_image, gif_load_image,
        ico_load_image, jbig_load_image, jpeg_load_image, pcd_load_image, pct_load_image, pcx_load_image,
        pics_load_image, pix_load_image, pnm_load_image, png_load_image, psd_load_image, ras_load_image,
        rla_load_image, rle_load_image, sgi_load_image, tga_load_image, tiff_load_image, wmf_load_image,
        xbm_load_image, xpm_load_image,
    };
    for (std::size_t i = 0; i < std::size(loads); ++i) {
        // Rows count from 1 in table order, so "row 3" is bw_load_image; adding a loader in the
        // middle shifts the numbers after it.
        SCOPED_TRACE("row " + std::to_string(i + 1));
        INFOSTR record;
        EXPECT_EQ(loads[i](scratch.file("x.img"), record), kNotThisFormat);
    }
}

TEST(Hostile, AnimationWithTooManyFramesFailsWithTheResourceCode)
{
    // 1 x 1 frames of index 0, one more than a file may hold.
    std::string gif = std::string("GIF89a\1\0\1\0\x80\0\0", 13) + std::string("\0\0\0\xFF\xFF\xFF", 6);
    // The explicit length keeps the zero bytes. It also makes frame.size() the true 15 bytes,
    // which the erase below depends on.
    const std::string frame("\x2C\0\0\0\0\1\0\1\0\0\2\2\x44\x01\0", 15);
    // Starting at 0 and running up to and including the limit appends kMaxImagesPerFile + 1
    // frames.
    for (std::size_t i = 0; i <= kMaxImagesPerFile; ++i)
        gif += frame;
    gif += '\x3B';
    INFOSTR record;
    EXPECT_EQ(decodeGif(zelicon::asBytes(gif), record), kOutOfResources);
    // The trailer is the last byte, so the last frame starts 1 + 15 bytes before the end; removing
    // it there keeps the trailer in place.
    gif.erase(gif.size() - 1 - frame.size(), frame.size());  // exactly as many as allowed
    EXPECT_EQ(decodeGif(zelicon::asBytes(gif), record), kOk);
    // The first image lives in the record itself, so the sub-images number one fewer than the
    // frames.
    EXPECT_EQ(record.subImages.size(), kMaxImagesPerFile - 1);
}
