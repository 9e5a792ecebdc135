// H9 and H10: icon images through the clipboard.
#include "IconBlocks.h"

#include "qvicon/QVIcon.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace qvicon;
using qvicon::test::makeIconBlock;
using qvicon::test::packedPixel;

TEST(IconClipboard, RoundTrip)
{
    Bytes block = makeIconBlock({.width = 5, .height = 3, .bitCount = 8,
                                 .pixel = [](int x, int y) { return std::uint32_t(x * 3 + y); },
                                 .mask = [](int x, int) { return x == 2; }});
    const Bytes before = block;
    IconImageList list;
    // The entry points into block rather than holding a copy, so block must outlive the list.
    H2(&list, block.data(), std::uint32_t(block.size()));
    ASSERT_EQ(H9(&list.Entries[0]), 1);
    EXPECT_EQ(block, before) << "the height is halved in the copy only";

    std::uint32_t size = 0;
    ASSERT_EQ(H10(nullptr, &size), 1);
    // At 5x3 and 8 bits this is 40 + 1024 + 3 * 8 + 3 * 4 = 1100 bytes, the last 12 being mask
    // rows.
    EXPECT_EQ(size, block.size()) << "room for the colour rows and the mask";
    Bytes dst(size, std::byte{0xEE});
    ASSERT_EQ(H10(dst.data(), &size), 1);
    const auto layout = checkPackedBitmap(dst, kMaxBitmapSide);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->header.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(packedPixel(dst, x, y), std::uint32_t(x * 3 + y));
    EXPECT_EQ(dst.back(), std::byte{0xEE}) << "the mask room is left to the caller";

    // The clipboard changed to a larger bitmap after the size query: nothing is copied into the buffer.
    std::uint32_t capacity = 8;
    // The buffer really holds 16 bytes while the call is told 8, so a wrong write would show as a
    // changed byte instead of damaging memory.
    Bytes tiny(16, std::byte{0xEE});
    ASSERT_EQ(H10(tiny.data(), &capacity), 0);
    EXPECT_STREQ(H1(), "The buffer is too small for the result");
    EXPECT_EQ(capacity, block.size()) << "the size it needs";
    EXPECT_EQ(tiny, Bytes(16, std::byte{0xEE}));
}

TEST(IconClipboard, NothingUsableOnTheClipboard)
{
    QGuiApplication::clipboard()->setText("just text");
    // An arbitrary start value: with no bitmap to offer, H10 still returns 1 and leaves size
    // alone, so a caller has to set it beforehand to notice.
    std::uint32_t size = 4321;
    EXPECT_EQ(H10(nullptr, &size), 1);
    EXPECT_EQ(size, 4321u);

    auto *garbage = new QMimeData;
    garbage->setData(kDibMimeType, QByteArray(60, '\x28'));
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(garbage);
    EXPECT_EQ(H10(nullptr, &size), 1);
    EXPECT_EQ(size, 4321u) << "a broken bitmap counts as none";

    Bytes broken = makeIconBlock({.width = 4, .height = 4, .bitCount = 4});
    // One byte short of its mask. H2 still appends an entry for such a block, which is why
    // Entries[0] exists for H9 to refuse.
    broken.pop_back();
    IconImageList list;
    H2(&list, broken.data(), std::uint32_t(broken.size()));
    EXPECT_EQ(H9(&list.Entries[0]), 0);
    EXPECT_STREQ(H1(), "Invalid or unsupported icon image");
}

TEST(IconClipboard, PngImageGoesOutAsItsBitmap)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    // One fully transparent pixel shows whether alpha survives the way from PNG to clipboard
    // bitmap.
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    IconImageList list;
    H2(&list, reinterpret_cast<std::byte *>(png.data()), std::uint32_t(png.size()));
    ASSERT_EQ(H9(&list.Entries[0]), 1);
    std::uint32_t size = 0;
    ASSERT_EQ(H10(nullptr, &size), 1);
    Bytes dst(size);
    ASSERT_EQ(H10(dst.data(), &size), 1);
    const auto layout = checkPackedBitmap(dst, kMaxBitmapSide);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->bitCount, 32);
    // Raw 32-bit values read as alpha, red, green, blue from the top byte: 255, 10, 20, 30 gives
    // FF 0A 14 1E. For the transparent pixel just the alpha is compared.
    EXPECT_EQ(packedPixel(dst, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(packedPixel(dst, 1, 1) >> 24, 0u);
}
