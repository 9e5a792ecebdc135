// PNG images inside icon blocks: read by libpng with the pixels Qt's reader gives, and a damaged image ends
// as a failure whose text says what libpng found, with nothing printed on standard error.
#include "TestSupport.h"

#include "qvicon/PngImage.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace qvicon;
using zelicon::test::dataPath;
using zelicon::test::readFile;

namespace {

ByteView bytesOf(const std::string &s) { return zelicon::asBytes(s); }

} // namespace

TEST(PngImage, PixelsMatchQtReader)
{
    // Every colour type, depth, transparency and interlacing the fixtures hold.
    for (const char *name : {"png-alpha.png", "png-grey1.png", "png-grey2.png", "png-grey8.png", "png-interlaced.png",
                             "png-pal-trns.png", "png-pal4.png", "png-pal8.png", "png-rgb-trns.png", "png-rgb.png",
                             "png-rgb16.png", "png-shared-transparent.png"}) {
        SCOPED_TRACE(name);
        const std::string file = readFile(dataPath(std::string("qvgraph/") + name));
        const QImage expected = QImage::fromData(QByteArray::fromStdString(file), "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull());
        const QImage decoded = decodePngBlock(bytesOf(file));
        ASSERT_EQ(decoded.format(), QImage::Format_ARGB32);
        EXPECT_EQ(decoded, expected);
    }
}

TEST(PngImage, DamagedImageFailsWithLibpngText)
{
    const std::string good = readFile(dataPath("qvgraph/png-rgb.png"));
    struct Case {
        const char *fault;
        std::string bytes;
        const char *text;  // what the failure text must contain
    };
    std::string badCrc = good, badChunk = good;
    badCrc[29] = char(badCrc[29] ^ 0x5A);    // the header chunk's CRC
    badChunk[37] = '\x01';                   // the type of the chunk after the header
    const Case cases[] = {
        {"image data cut short", good.substr(0, good.size() * 2 / 3), "libpng: "},
        {"header CRC that does not match", badCrc, "CRC error"},
        {"chunk type of control characters", badChunk, "chunk type"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        testing::internal::CaptureStderr();
        const auto block = pngToBitmapBlock(bytesOf(c.bytes));
        const QImage image = decodePngBlock(bytesOf(c.bytes));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(block.ok());
        EXPECT_EQ(block.error(), zelicon::ReadError::Corrupt);
        EXPECT_NE(block.failure().message.find(c.text), std::string::npos) << block.failure().message;
        EXPECT_TRUE(image.isNull());
    }
}
