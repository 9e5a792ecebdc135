/*
 * Builds MHTML messages in memory and checks how they are split into pictures, from the raw parts
 * through body decoding to the recognised format. The helpers make a small PNG, wrap it in base64
 * lines and join parts into one message, which the tests hand over as a byte view together with a
 * set of wanted address keys. Expected results are compared by key, extension and exact bytes.
 * Other tests call the key, decoding and signature functions directly, and one test splits a
 * stored message instead of a built one.
 */
#include "netpick/harvest/MhtmlSplitter.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;

// The view borrows the string's memory, so the string must outlive each use of the view; the tests
// keep their messages in named variables for this reason.
ByteView bytesOf(const std::string &text) { return {reinterpret_cast<const std::byte *>(text.data()), text.size()}; }

// Encodes a plain red square through Qt without touching the disk. A larger side gives a larger
// file, which the size cap test relies on.
std::string pngBytes(int side = 4)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string base64Lines(const std::string &bytes)
{
    const QByteArray encoded = QByteArray::fromStdString(bytes).toBase64();
    std::string out;
    // Cuts the text into lines of 76 characters; mid() returns a shorter last piece, and that
    // piece gets a line end too.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76).toStdString() + "\r\n";
    return out;
}

struct Part {
    std::string location;
    std::string encoding;
    std::string body;
};

// A message as the engine writes one: a header block naming the boundary (folded), the parts, the end.
std::string message(const std::vector<Part> &parts, bool closed = true)
{
    // The boundary itself starts with four dashes, so a delimiter line in the message starts with
    // six.
    const std::string boundary = "----MultipartBoundary--abc----";
    std::string out = "From: <Saved by Blink>\r\nSubject: t\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                      "\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n\r\n";
    // Each part claims image/png whatever its body holds, so a test that gets "gif" or "jpg" back
    // proves that the extension comes from the bytes and not from this header.
    for (const Part &part : parts)
        out += "--" + boundary + "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: " + part.encoding
             + "\r\nContent-Location: " + part.location + "\r\n\r\n" + part.body + "\r\n";
    // Without this line the last part has no delimiter after it, as in a download that broke off.
    if (closed)
        out += "--" + boundary + "--\r\n";
    return out;
}

std::string textOf(const HarvestedImage &image)
{
    return {reinterpret_cast<const char *>(image.bytes->data()), image.bytes->size()};
}

std::vector<std::string> keys(const std::vector<HarvestedImage> &images)
{
    std::vector<std::string> out;
    for (const HarvestedImage &image : images)
        out.push_back(image.key);
    return out;
}

// Mixes encodings and kinds in one message. The HTML page and d.webp are wanted but have no
// accepted signature, while unwanted.png is a proper PNG that nobody asked for; all three must be
// missing from the result.
TEST(MhtmlSplitter, TakesWantedImagesByTheirSignatureInDocumentOrder)
{
    const std::string png = pngBytes();
    const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    const std::string jpeg = "\xFF\xD8\xFF\xE0 not a whole jpeg";
    const std::string text = message({
        {"http://a.example/page.html", "quoted-printable", "<html>=3D</html>"},
        {"http://a.example/a.png#x", "base64", base64Lines(png)},
        {"http://a.example/b", "binary", gif},
        {"http://a.example/c.jpg", "quoted-printable", "=FF=D8=FF=E0 not a whole=\r\n jpeg"},
        {"http://a.example/d.webp", "base64", base64Lines("RIFF\0\0\0\0WEBPVP8 ")},
        {"http://a.example/unwanted.png", "base64", base64Lines(png)},
        {"http://a.example/a.png", "base64", base64Lines(png)}, // the same address again: once
    });
    // The set holds keys, not raw addresses: the part located at "a.png#x" is found because its
    // key has lost the fragment.
    const std::unordered_set<std::string> wanted = {
        harvestKey("http://a.example/a.png"), harvestKey("http://a.example/b"), harvestKey("http://a.example/c.jpg"),
        harvestKey("http://a.example/d.webp"), harvestKey("http://a.example/page.html")};
    const auto images = splitMhtmlImages(bytesOf(text), wanted);
    ASSERT_TRUE(images);
    EXPECT_EQ(keys(images.value()), (std::vector<std::string>{"http://a.example/a.png", "http://a.example/b",
                                                              "http://a.example/c.jpg"}));
    ASSERT_EQ(images->size(), 3u);
    // The jpg body was sent as quoted-printable, where "=FF" is one byte and "=" at a line end
    // joins the lines, so it must come back as the plain text in jpeg.
    const std::pair<const char *, std::string> expected[] = {{"png", png}, {"gif", gif}, {"jpg", jpeg}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images.value()[i].ext, expected[i].first);
        EXPECT_EQ(textOf(images.value()[i]), expected[i].second);
    }
}

// A stop ends the split at once with what it has taken.
TEST(MhtmlSplitter, AStopEndsTheSplit)
{
    const std::string png = pngBytes();
    const std::string text = message({{"http://a.example/a.png", "binary", png}, {"http://a.example/b.png", "binary", png}});
    const std::atomic<bool> stop{true};
    // The flag is already set before the call, so nothing has been taken yet; the result is an
    // empty list and not an error.
    const auto images = splitMhtmlImages(bytesOf(text), {"http://a.example/a.png", "http://a.example/b.png"}, {}, &stop);
    ASSERT_TRUE(images);
    EXPECT_TRUE(images->empty());
}

// A copy the engine wrote (tests/data/mhtml/make-fixtures.sh): it holds the picture shown twice twice,
// once under its address with the fragment.
TEST(MhtmlSplitter, SplitsTheEnginesOwnCopyIntoThePicturesItShowed)
{
    const std::string copy = test::readFile(test::dataPath("mhtml/page.mhtml"));
    const auto parts = readMhtmlParts(bytesOf(copy));
    ASSERT_TRUE(parts);
    // Five parts are the page, the three pictures and the second copy of one of them.
    ASSERT_EQ(parts->size(), 5u);
    EXPECT_EQ(parts->front().transferEncoding, "quoted-printable");
    std::unordered_set<std::string> wanted;
    // Wanting every part, the page included, leaves the choice to the signatures and the duplicate
    // check: five parts become three pictures.
    for (const MhtmlPart &part : parts.value())
        wanted.insert(harvestKey(part.location));
    const auto images = splitMhtmlImages(bytesOf(copy), wanted);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 3u);
    const char *expected[] = {"red.png", "green.gif", "blue.jpg"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(fs::path(images.value()[i].key).filename().string(), expected[i]);
        EXPECT_EQ("." + images.value()[i].ext, fs::path(expected[i]).extension().string());
        EXPECT_EQ(textOf(images.value()[i]), test::readFile(test::dataPath(std::string("mhtml/") + expected[i])));
    }
}

TEST(MhtmlSplitter, KeysIgnoreTheFragmentAndNormaliseTheAddress)
{
    // The host goes to lower case, the blank becomes %20 and the fragment is dropped.
    EXPECT_EQ(harvestKey("http://A.example/a b.png#frag"), "http://a.example/a%20b.png");
    // An address that is already escaped stays as it is; escaping the percent sign again would
    // give one picture two keys.
    EXPECT_EQ(harvestKey("http://a.example/a%20b.png"), "http://a.example/a%20b.png");
    EXPECT_EQ(harvestKey("http://a.example:80/x"), harvestKey("http://a.example:80/x#y"));
}

// A message whose frame can't be read is an error, whereas a damaged part only costs that part and
// leaves the call successful.
TEST(MhtmlSplitter, HostileMessages)
{
    const std::string png = pngBytes();
    const std::string one = base64Lines(png);
    struct Case {
        const char *fault;
        std::string text;
        ReadError error;
        std::size_t images;
    };
    // The body has delimiter lines for "x", but the header names no boundary, and the splitter
    // must not guess one from the body.
    std::string noBoundary = "From: x\r\nContent-Type: multipart/related\r\n\r\n--x\r\n\r\nbody\r\n--x--\r\n";
    std::string cut = message({{"http://a.example/a.png", "base64", one}, {"http://a.example/b.png", "base64", one}}, false);
    // The second part loses its last 20 bytes and has no delimiter after it, so it is left out
    // while the first, complete one is kept.
    cut.resize(cut.size() - 20);
    std::string lfOnly = message({{"http://a.example/a.png", "base64", one}});
    // Each pass erases only the carriage return of the pair it found, which leaves the line feed,
    // until no pair remains.
    for (std::size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;)
        lfOnly.erase(at, 1);
    const Case cases[] = {
        {"no boundary", noBoundary, ReadError::NotThisFormat, 0},
        {"no header end", "Content-Type: multipart/related; boundary=x", ReadError::NotThisFormat, 0},
        {"empty", "", ReadError::NotThisFormat, 0},
        {"the last part cut short", cut, ReadError::None, 1},
        {"bad base64", message({{"http://a.example/a.png", "base64", "iVBOR*w0KGgo"}}), ReadError::None, 0},
        {"line feeds only", lfOnly, ReadError::None, 1},
        {"no parts", message({}), ReadError::None, 0},
    };
    const std::unordered_set<std::string> wanted = {"http://a.example/a.png", "http://a.example/b.png"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const auto images = splitMhtmlImages(bytesOf(c.text), wanted);
        // The error is compared for successful rows too, where it must be None; the number of
        // pictures is read only when there is a result.
        EXPECT_EQ(images.error(), c.error);
        if (images)
            EXPECT_EQ(images->size(), c.images);
    }
}

// Reaching a cap on number or total size ends with the pictures taken so far, and a single picture
// that is too big is passed over; neither is an error.
TEST(MhtmlSplitter, CapsCountEachImageAndTheWhole)
{
    const std::string png = pngBytes();
    std::vector<Part> parts;
    std::unordered_set<std::string> wanted;
    for (int i = 0; i < 10000; ++i) {
        const std::string location = "http://a.example/" + std::to_string(i) + ".png";
        parts.push_back({location, "binary", png});
        // The plain address can serve as the key here because it is already in normalised form.
        wanted.insert(location);
    }
    const std::string many = message(parts);
    {
        // Reading lists all 10000 parts, but splitting with the default limits stops at 4096
        // pictures, numbers 0 to 4095 in document order.
        const auto all = readMhtmlParts(bytesOf(many));
        ASSERT_TRUE(all);
        EXPECT_EQ(all->size(), 10000u);
        MhtmlLimits limits;
        const auto images = splitMhtmlImages(bytesOf(many), wanted, limits);
        ASSERT_TRUE(images);
        EXPECT_EQ(images->size(), 4096u);
        EXPECT_EQ(images->back().key, "http://a.example/4095.png");
    }
    {
        MhtmlLimits limits;
        // Three pictures fit with one byte to spare, so the fourth would go over the total.
        limits.maxTotalBytes = png.size() * 3 + 1;
        EXPECT_EQ(splitMhtmlImages(bytesOf(many), wanted, limits)->size(), 3u);
    }
    {
        const std::string big = pngBytes(64);
        MhtmlLimits limits;
        // One byte less than the big picture needs, so it fails in base64 and in binary alike, yet
        // the small picture after both is still taken.
        limits.maxImageBytes = big.size() - 1;
        const std::string text = message({{"http://a.example/big.png", "base64", base64Lines(big)},
                                          {"http://a.example/big2.png", "binary", big},
                                          {"http://a.example/0.png", "base64", base64Lines(png)}});
        const auto images = splitMhtmlImages(bytesOf(text), {"http://a.example/big.png", "http://a.example/big2.png",
                                                             "http://a.example/0.png"}, limits);
        ASSERT_TRUE(images);
        EXPECT_EQ(keys(images.value()), std::vector<std::string>{"http://a.example/0.png"});
    }
}

TEST(MhtmlSplitter, BodiesDecodeByTheirTransferEncoding)
{
    struct Case {
        const char *encoding;
        std::string body;
        bool ok;
        std::string decoded;
    };
    // Missing padding is accepted: "QUJDRA" gives four bytes. A lone "Q" carries only six bits,
    // too few for a byte, and fails, as does a character outside the alphabet. In
    // quoted-printable, "=3D" becomes "=", a "=" before either kind of line end vanishes, and
    // "=ZZ" is no hex pair and stays as written.
    const Case cases[] = {
        {"base64", "QQ==", true, "A"},
        {"base64", "QUI=", true, "AB"},
        {"base64", "QUJD", true, "ABC"},
        {"base64", "QUJDRA", true, "ABCD"},
        {"base64", "QU\r\nJD\r\n", true, "ABC"},
        {"base64", "Q", false, ""},
        {"base64", "QU*D", false, ""},
        {"quoted-printable", "a=3Db=\r\nc=\nd=ZZ", true, "a=bcd=ZZ"},
        {"binary", std::string("\0\x01", 2), true, std::string("\0\x01", 2)},
        {"", "as it is", true, "as it is"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.body);
        MhtmlPart part;
        part.transferEncoding = c.encoding;
        part.body = bytesOf(c.body);
        Bytes out;
        ASSERT_EQ(decodeMhtmlBody(part, 1024, out), c.ok);
        if (c.ok)
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(out.data()), out.size()), c.decoded);
    }
    // The cap counts decoded bytes.
    MhtmlPart part;
    // Eight characters decode to the four bytes "ABCD": a cap of 4 is just met although the
    // encoded text is longer, and a cap of 3 fails.
    part.transferEncoding = "base64";
    const std::string body = "QUJDRA==";
    part.body = bytesOf(body);
    Bytes out;
    EXPECT_TRUE(decodeMhtmlBody(part, 4, out));
    EXPECT_FALSE(decodeMhtmlBody(part, 3, out));
}

TEST(MhtmlSplitter, SignaturesOfTheFormatsTheImageLayerReads)
{
    struct Case {
        std::string bytes;
        std::string_view extension;
    };
    // Strings that start with or contain a zero byte are given a length, since a literal would
    // otherwise end there. "ftypavif" is a separate literal because its "f" would be read as
    // another hex digit of \x1C. An empty extension means not accepted, which covers the
    // incomplete PNG signature as well as WebP, SVG and AVIF.
    const Case cases[] = {
        {pngBytes(), "png"}, {"GIF87a..", "gif"}, {"GIF89a..", "gif"}, {"\xFF\xD8\xFF\xDB", "jpg"},
        {"BM\x36\0\0\0", "bmp"}, {std::string("\0\0\1\0\1\0", 6), "ico"}, {std::string("\0\0\2\0\1\0", 6), "cur"},
        {std::string("II*\0", 4), "tif"}, {std::string("MM\0*", 4), "tif"},
        {"RIFF....WEBPVP8 ", ""}, {"<svg xmlns='http://www.w3.org/2000/svg'/>", ""},
        {std::string("\0\0\0\x1C" "ftypavif", 12), ""}, {"<html>", ""}, {"", ""}, {"\x89PNG", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(imageExtensionOf(bytesOf(c.bytes)), c.extension);
    }
}

} // namespace
} // namespace zelicon::netpick
