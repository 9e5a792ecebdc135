// Metafiles drawn in a child process: the caller gets the child's drawing, and reads the child's answer as
// outside bytes.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"
#include "qvgraph/MetafileChild.h"
#include "qvgraph/Pixels.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace zelicon::test;
using namespace qvgraph;

// The caller hands the file over and gets back what the child drew: the same picture the drawing gives in
// this process, with GraphicsMagick never called here.
TEST(MetafileChild, DrawsInAChildWhatTheDrawingGivesHere)
{
    const std::string wmf = readFile(imageFixture("wmf-halves.wmf"));
    INFOSTR here;
    ASSERT_EQ(drawWmf(zelicon::asBytes(wmf), here), kOk);
    const std::uint64_t handedOver = magickBlobsDecoded();
    INFOSTR drawn;
    ASSERT_EQ(decodeWmf(zelicon::asBytes(wmf), drawn), kOk);
    EXPECT_EQ(magickBlobsDecoded(), handedOver);
    EXPECT_EQ(std::make_tuple(drawn.width, drawn.height, drawn.bitCount), std::make_tuple(here.width, here.height, here.bitCount));
    EXPECT_EQ(comparePictures(pictureOf(here), pictureOf(drawn)), "");
}

// A reader stopped at the deadline, and one that has drawn its share, are followed by new ones: every
// metafile after them is drawn.
TEST(MetafileChild, NewReadersTakeOverFromStoppedAndWornOutOnes)
{
    const std::string good = readFile(imageFixture("wmf-halves.wmf"));
    INFOSTR stopped;
    EXPECT_EQ(decodeWmf(zelicon::asBytes(readFile(imageFixture("wmf-dotted-fat-pen.wmf"))), stopped), kBadImage);
    for (int i = 0; i <= kMetafilesPerReader; ++i) {
        INFOSTR drawn;
        ASSERT_EQ(decodeWmf(zelicon::asBytes(good), drawn), kOk) << "metafile " << i;
        ASSERT_EQ(pictureOf(drawn).at(36, 20) & 0xFFFFFF, 0x0000FFu) << "metafile " << i;
    }
}

// libwmf prints on the standard output when it meets a record larger than the largest it was told of (a
// file found by fuzzing): the reader's answers travel apart from that, and the same reader goes on.
TEST(MetafileChild, LibraryTextOnTheStandardOutputLeavesTheReaderAnswering)
{
    const std::string good = readFile(imageFixture("wmf-halves.wmf"));
    INFOSTR first;
    ASSERT_EQ(decodeWmf(zelicon::asBytes(good), first), kOk);
    const std::uint64_t started = metafileReadersStarted();
    INFOSTR damaged;
    EXPECT_EQ(decodeWmf(zelicon::asBytes(readFile(imageFixture("wmf-record-size-on-stdout.wmf"))), damaged), kBadImage);
    INFOSTR after;
    EXPECT_EQ(decodeWmf(zelicon::asBytes(good), after), kOk);
    EXPECT_EQ(metafileReadersStarted(), started);
}

// Threads that draw at once each have a reader of their own.
TEST(MetafileChild, ThreadsDrawAtOnce)
{
    const std::string wmf = readFile(imageFixture("wmf-halves.wmf"));
    const std::string emf = readFile(imageFixture("emf-halves.emf"));
    std::atomic<int> drawn {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                INFOSTR record;
                const bool enhanced = (t + i) % 2 == 1;
                const int code = enhanced ? decodeEmf(zelicon::asBytes(emf), record) : decodeWmf(zelicon::asBytes(wmf), record);
                if (code == kOk && (pictureOf(record).at(36, 20) & 0xFFFFFF) == 0x0000FFu)
                    ++drawn;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(drawn.load(), 20);
}

TEST(MetafileChild, AnswerCarriesTheBodyWhole)
{
    INFOSTR palette;
    ASSERT_TRUE(palette.allocate(3, 2, 4));
    palette.paletteCount = 3;
    palette.palette[0] = 0x102030, palette.palette[1] = 0x405060, palette.palette[2] = 0xFF00FF;
    palette.transparentColour = 0xFF00FF;
    setIndex(palette, 2, 1, 2);
    INFOSTR colour;
    ASSERT_TRUE(colour.allocate(2, 2, 32));
    colour.setStandardMasks(true);
    colour.rowOrder = kTopRowFirst;
    setColour(colour, 1, 0, 0x80123456);
    for (const INFOSTR *body : {&palette, &colour}) {
        SCOPED_TRACE(body->bitCount);
        INFOSTR read;
        ASSERT_EQ(readMetafileAnswer(metafileAnswer(kOk, *body), read), kOk);
        EXPECT_EQ(std::make_tuple(read.width, read.height, read.bitCount, read.rowOrder, read.paletteCount, read.transparentColour),
                  std::make_tuple(body->width, body->height, body->bitCount, body->rowOrder, body->paletteCount, body->transparentColour));
        EXPECT_EQ(std::make_tuple(read.redMask, read.greenMask, read.blueMask, read.alphaMask),
                  std::make_tuple(body->redMask, body->greenMask, body->blueMask, body->alphaMask));
        EXPECT_EQ(read.palette, body->palette);
        EXPECT_EQ(read.pixels, body->pixels);
    }
    INFOSTR failed;
    EXPECT_EQ(readMetafileAnswer(metafileAnswer(kOutOfResources, colour), failed), kOutOfResources);
    EXPECT_FALSE(failed.hasPixels());
}

TEST(MetafileChild, MalformedAnswersAreBadImages)
{
    INFOSTR body;
    ASSERT_TRUE(body.allocate(4, 3, 24));
    const zelicon::Bytes good = metafileAnswer(kOk, body);
    const auto withWord = [&](std::size_t at, std::uint32_t value) {
        zelicon::Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes.at(at + std::size_t(i)) = std::byte(value >> (8 * i));
        return bytes;
    };
    zelicon::Bytes longer = good;
    longer.push_back(std::byte {0});
    struct Case {
        const char *fault;
        zelicon::Bytes bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a code no function gives", withWord(0, 99)},
        {"cut inside the fields", zelicon::Bytes(good.begin(), good.begin() + 20)},
        {"cut inside the pixels", zelicon::Bytes(good.begin(), good.end() - 1)},
        {"a byte past the pixels", longer},
        {"width 0", withWord(4, 0)},
        {"height past the pixel cap", withWord(8, 0x7FFFFFFF)},
        {"bit count 0", withWord(12, 0)},
        {"palette of 300 entries", withWord(4 + 4 * 4 + 4 * 4 + 4, 300)},
        {"more pixel bytes than the body holds", withWord(4 + 11 * 4 + 256 * 4, 4 * 3 * 3 + 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        INFOSTR read;
        read.userValue = 7;
        EXPECT_EQ(readMetafileAnswer(c.bytes, read), kBadImage);
        EXPECT_FALSE(read.hasPixels());
        EXPECT_EQ(read.userValue, 7);
    }
}
