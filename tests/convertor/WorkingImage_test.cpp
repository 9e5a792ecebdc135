// Convertor's working image without widgets: the page shown and its pages, the working image taken from
// the whole page or a selection, the preview each change makes again (its transparent colour cleared),
// and the load on a worker with its cancel.

#include "convertor/GraphRules.h"
#include "convertor/WorkingImage.h"
#include "core/formats/ISee.h"
#include "qvicon/ColourRules.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace zelicon::convertor {
namespace {

// A page of `format` whose pixels tell their place.
TBitmap patternPage(int width, int height, PixelFormat format = PixelFormat::Bits24)
{
    // Red wraps at x = 86 and green at y = 52. Up to 86 × 52 each position has its own colour in a
    // 24-bit page, so a misplaced pixel shows up.
    TBitmap page(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.setPixel(x, y, qvicon::rgb(unsigned(x * 3) & 0xFF, unsigned(y * 5) & 0xFF, 0x40));
    return page;
}

// What the model said, in order.
struct Heard {
    // The lambdas run directly inside each emit, so said keeps the order of the signals. They hold
    // this object's address without a receiver context, so a Heard must stay where it was built
    // while the image can still emit.
    explicit Heard(WorkingImage &image)
    {
        QObject::connect(&image, &WorkingImage::pageChanged, [this] { said.push_back("page"); });
        QObject::connect(&image, &WorkingImage::targetChanged, [this] { said.push_back("target"); });
        QObject::connect(&image, &WorkingImage::previewChanged, [this] { said.push_back("preview"); });
        QObject::connect(&image, &WorkingImage::loadingChanged,
                         [this](bool loading) { said.push_back(loading ? "loading" : "loaded"); });
        QObject::connect(&image, &WorkingImage::loadFinished,
                         [this](const std::string &fileName, const WorkingImage::Loaded &loaded) {
                             finished.push_back({fileName, loaded});
                         });
    }
    std::vector<std::string> said;
    std::vector<std::pair<std::string, WorkingImage::Loaded>> finished;
};

TEST(WorkingImage, TheWholePageGivesTheTargetAndTheFormat)
{
    // The target keeps the page's proportions and fits within 128 × 128, without enlarging: 400 ×
    // 300 becomes 128 × 96 (300 * 128 / 400), 300 × 600 becomes 64 × 128, and 20 × 10 stays. The
    // entry follows the page's own pixel format.
    const struct {
        QSize page;
        PixelFormat format;
        QSize target;
        int entry;
    } cases[] = {
        {{20, 10}, PixelFormat::Bits24, {20, 10}, 4},
        {{400, 300}, PixelFormat::Bits8, {128, 96}, 2},
        {{16, 64}, PixelFormat::Bits1, {16, 64}, 0},
        {{300, 600}, PixelFormat::Bits32, {64, 128}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.page.width()) + "x" + std::to_string(c.page.height()));
        WorkingImage image;
        // Connected before showPage so that its "page" is heard too. The new target is announced
        // before the preview made for it.
        Heard heard(image);
        image.showPage(TBitmap(c.page.width(), c.page.height(), c.format), 0xFFFFFF);
        image.takeWholePage();
        EXPECT_EQ(heard.said, (std::vector<std::string> {"page", "target", "preview"}));
        EXPECT_EQ(image.target(), c.target);
        EXPECT_EQ(image.formatEntry(), c.entry);
        // The working image keeps the page's size and format; scaling and conversion show only in
        // the preview.
        EXPECT_EQ(image.work().width(), c.page.width());
        EXPECT_EQ(image.work().pixelFormat(), c.format);
        EXPECT_EQ(QSize(image.preview().width(), image.preview().height()), c.target);
        EXPECT_EQ(image.preview().pixelFormat(), pixelFormatOfEntry(c.entry));
        EXPECT_FALSE(image.usesTransparent());
    }
}

// The preview is the working image stretched by the suite's nearest-pixel rule to the target.
TEST(WorkingImage, ThePreviewIsTheWorkingImageStretchedToTheTarget)
{
    WorkingImage image;
    image.showPage(patternPage(50, 30), 0);
    image.takeWholePage();
    // Going from 50 × 30 to 20 × 45 shrinks one axis and enlarges the other, so one preview covers
    // both directions.
    image.setTarget(QSize(20, 45));
    const TBitmap &preview = image.preview();
    ASSERT_EQ(preview.width(), 20);
    ASSERT_EQ(preview.height(), 45);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(preview.pixel(x, y),
                      image.work().pixel(qvicon::sourcePosition(x, 50, 20), qvicon::sourcePosition(y, 30, 45)))
                << x << "," << y;
}

TEST(WorkingImage, EveryChangeClearsThePickedColourAndAPickOutsideChangesNothing)
{
    WorkingImage image;
    image.showPage(patternPage(40, 40), 0);
    image.takeWholePage();
    Heard heard(image);
    // The changes run in turn on the same image, each from the state the one before left. The pick
    // at (5, 6) has to lie inside the preview every time, including the one made from the 10 × 12
    // selection.
    const struct {
        const char *change;
        std::function<void()> apply;
    } changes[] = {
        {"another target", [&] { image.setTarget(QSize(24, 24)); }},
        {"another format", [&] { image.setFormatEntry(1); }},
        {"a selection", [&] { image.takeSelection(patternPage(10, 12)); }},
        {"the whole page again", [&] { image.takeWholePage(); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(image.pickTransparent(5, 6));
        // The transparent colour is the one the preview shows at that point, after scaling and
        // format conversion, rather than the page's.
        const Rgb picked = image.preview().pixel(5, 6);
        EXPECT_TRUE(image.usesTransparent());
        EXPECT_EQ(image.transparentColour(), picked);
        EXPECT_TRUE(image.preview().transparent());
        EXPECT_EQ(image.preview().transparentColour(), picked);
        EXPECT_EQ(image.pickedAt(), QPoint(5, 6));
        // Outside the preview: no pick, nothing said.
        heard.said.clear();
        // x equal to the width is the first column outside, and y = -1 lies just above the top
        // row.
        EXPECT_FALSE(image.pickTransparent(image.preview().width(), 0));
        EXPECT_FALSE(image.pickTransparent(0, -1));
        EXPECT_TRUE(heard.said.empty());
        EXPECT_EQ(image.pickedAt(), QPoint(5, 6));

        c.apply();
        EXPECT_EQ(heard.said.back(), "preview");
        // A change drops the transparent colour because the preview is made anew; only the
        // position of the pick survives.
        EXPECT_FALSE(image.usesTransparent());
        EXPECT_FALSE(image.preview().transparent());
        EXPECT_EQ(image.pickedAt(), QPoint(5, 6)) << "where the last pick was stays";
    }
    // The last change went back from the 10-pixel-wide selection to the page, which shows that a
    // selection does not replace the page itself.
    EXPECT_EQ(image.work().width(), 40);
}

TEST(WorkingImage, PagesShowOverTheFillAndLeaveTheWorkingImage)
{
    auto picture = std::make_shared<TISeeBitmap>();
    const TBitmap main = patternPage(30, 20);
    picture->Assign(&main);
    QImage translucent(8, 6, QImage::Format_ARGB32);
    translucent.fill(qRgba(255, 0, 0, 0x80));
    // The main picture is page 0 and the sub-images follow it, so this one is page 1 and the next
    // is page 2.
    picture->SubImages().Add().Bitmap = TBitmap::fromImage(translucent, PixelFormat::Bits32);
    picture->SubImages().Add().Bitmap = patternPage(5, 5, PixelFormat::Bits8);

    WorkingImage image;
    image.setPicture(picture);
    EXPECT_EQ(image.pageCount(), 3);
    image.selectPage(0, 0x0000FF);
    image.takeWholePage();
    // Connected only after the working image was taken, so what follows shows that turning the
    // page says "page" and makes no new preview.
    Heard heard(image);
    image.selectPage(1, 0x0000FF);
    EXPECT_EQ(heard.said, std::vector<std::string> {"page"});
    EXPECT_EQ(image.currentPage(), 1);
    EXPECT_EQ(image.page().width(), 8);
    // Half red over blue, opaque.
    const Rgb shown = image.page().pixel(3, 3);
    // Alpha 0x80 leaves 128/255 of the red and 127/255 of the blue fill, giving 0x80 and 0x7F. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(int(qvicon::redOf(shown)), 0x80, 1);
    EXPECT_NEAR(int(qvicon::blueOf(shown)), 0x7F, 1);
    EXPECT_EQ(image.work().width(), 30) << "the working image stays";
    // Addresses are compared: the model refers to the shared picture's own bitmaps, not to copies.
    // Page 2 is sub-image 1, and a number past the last page, such as 7, falls back to the main
    // picture.
    EXPECT_EQ(&image.pictureOfPage(2), &picture->SubImages().GetItem(1).Bitmap);
    EXPECT_EQ(&image.pictureOfPage(7), static_cast<const TBitmap *>(picture.get()));
    EXPECT_EQ(image.picture().SubImages().GetItem(0).Bitmap.pixel(3, 3), picture->SubImages().GetItem(0).Bitmap.pixel(3, 3))
        << "the picture itself is left as it was";

    // A new picture starts on its first page.
    image.setPicture(std::make_shared<TISeeBitmap>());
    // Page 1 was current before, so the index has been reset. A picture without sub-images still
    // counts as one page.
    EXPECT_EQ(image.currentPage(), 0);
    EXPECT_EQ(image.pageCount(), 1);
}

// Fixture for loads from real files. isLoading tells whether an answer is still awaited, while
// isReading also covers cancelled reads that are running on, so the tests use settle before they
// conclude that nothing more will come.
class Load : public ::testing::Test {
protected:
    std::string png(const std::string &name, QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const std::string path = folder.file(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return the path.
        EXPECT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    // Every read has ended and its answer has been delivered (or dropped).
    static void settle(const WorkingImage &image) { ASSERT_TRUE(test::waitUntil([&] { return !image.isReading(); })); }
    test::ScratchFolder folder;
};

TEST_F(Load, ALoadEndsWithItsPictureOrTheReadersText)
{
    WorkingImage image;
    Heard heard(image);
    const std::string good = png("good.png", {7, 5});
    image.startLoad(good, 0xFFFFFF);
    EXPECT_TRUE(image.isLoading());
    // The answer is delivered through the event loop, which waitUntil keeps running.
    ASSERT_TRUE(test::waitUntil([&] { return !heard.finished.empty(); }));
    EXPECT_FALSE(image.isLoading());
    EXPECT_EQ(heard.said, (std::vector<std::string> {"loading", "loaded"}));
    EXPECT_EQ(heard.finished[0].first, good);
    ASSERT_TRUE(heard.finished[0].second.picture);
    EXPECT_EQ(heard.finished[0].second.picture->width(), 7);

    // Only the path is made here; no file is written to it, so the read has to fail.
    const std::string missing = folder.file("missing.png");
    // The same image can load again once the first load has ended; the answers pile up in
    // heard.finished, hence the wait for two.
    image.startLoad(missing, 0xFFFFFF);
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished.size() == 2; }));
    EXPECT_FALSE(heard.finished[1].second.picture);
    EXPECT_FALSE(heard.finished[1].second.error.empty());
    // The error passed on is the very text a direct readFile gives for the same path.
    EXPECT_EQ(heard.finished[1].second.error, WorkingImage::readFile(missing, 0).error);
}

TEST_F(Load, ACancelledOrReplacedLoadDeliversNothing)
{
    WorkingImage image;
    Heard heard(image);
    const std::string first = png("first.png", {300, 200}), second = png("second.png", {3, 2});
    image.startLoad(first, 0);
    // Cancelling ends the loading state at once and says "loaded", though the read itself may
    // still be running.
    image.cancelLoad();
    EXPECT_FALSE(image.isLoading());
    EXPECT_EQ(heard.said, (std::vector<std::string> {"loading", "loaded"}));
    image.cancelLoad();  // nothing under way: nothing said
    EXPECT_EQ(heard.said.size(), 2u);
    // Without this wait an empty list could merely mean that the cancelled read had not answered
    // yet.
    settle(image);
    EXPECT_TRUE(heard.finished.empty());

    image.startLoad(first, 0);
    // A new load takes the place of the one under way, so only the second file may be answered.
    image.startLoad(second, 0);
    ASSERT_TRUE(test::waitUntil([&] { return !heard.finished.empty(); }));
    // Lets the replaced read finish as well, so that a late answer from it would be counted below.
    settle(image);
    ASSERT_EQ(heard.finished.size(), 1u);
    EXPECT_EQ(heard.finished[0].first, second);
    EXPECT_FALSE(image.isLoading());
}

// The reads are the working image's: when it goes, it waits for them, and nothing of them reaches a
// receiver afterwards.
TEST_F(Load, AWorkingImageThatGoesWhileItReadsWaitsForItsReadsAndSaysNothingMore)
{
    // The large picture keeps the reads busy long enough for the image to be destroyed while they
    // are under way.
    const std::string big = png("big.png", {2000, 1500});
    // Declared outside the block because the lambda refers to it and it is read after the image
    // has gone.
    int heard = 0;
    {
        WorkingImage image;
        QObject::connect(&image, &WorkingImage::loadFinished, [&heard] { ++heard; });
        image.startLoad(big, 0);
        image.startLoad(big, 0);  // the first read runs on, cancelled
        EXPECT_TRUE(image.isReading());
    }
    // Gives an answer still queued for this thread its chance to arrive; the count must stay at
    // zero even then.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
}

} // namespace
} // namespace zelicon::convertor
