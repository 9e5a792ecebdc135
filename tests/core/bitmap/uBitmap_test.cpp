/*
 * Checks bitmaps and their canvas through the public interface: pixel storage at different depths,
 * painting, packed bitmap bytes, image conversion and shared copies. Most expected values are
 * worked out by hand as colours, palette indexes or raw row bytes. For packed bitmaps there is
 * also an outside judge: the bytes go into a .bmp file, bmptopnm decodes it, and its output is
 * parsed and compared pixel by pixel. Tests that paint let the canvas go out of scope before they
 * read the bitmap, so they see what the canvas leaves behind.
 */
#include "core/bitmap/uBitmap.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cstring>
#include <sstream>

using namespace zelicon;
using qvicon::sourcePosition;

namespace {

// Pixels go in through setPixel, so a format with less depth reduces each colour on entry. To
// start from an exact value in such a format, pass a colour it can hold: 0x848484 survives 5-5-5,
// because 0x84 >> 3 is 16 and 16 widens back to 0x84.
TBitmap rowOfColours(std::span<const Rgb> colours, PixelFormat format = PixelFormat::Bits24)
{
    TBitmap bitmap(int(colours.size()), 1, format);
    for (std::size_t x = 0; x < colours.size(); ++x)
        bitmap.setPixel(int(x), 0, colours[x]);
    return bitmap;
}

// Copies four bytes because the offset need not be aligned. They are taken in the host's byte
// order, so little-endian header fields read correctly on a little-endian host. The caller must
// make sure that offset + 4 lies within the bytes.
std::uint32_t u32At(const Bytes &bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// A .bmp file around a packed bitmap: the 14-byte file header, then the bitmap.
std::string bmpFile(const Bytes &dib)
{
    ByteWriter out;
    out.u8('B');
    out.u8('M');
    out.u32le(std::uint32_t(14 + dib.size()));
    out.u32le(0);
    // The bit count is a 16-bit field at offset 14 of the header. Its low byte is enough, since
    // the depths written here go no higher than 32.
    const int bits = int(dib[14]);
    // A colours-used field of zero means a full table at 8 bits or less, and no table above that.
    const std::uint32_t colours = u32At(dib, 32) != 0 ? u32At(dib, 32) : (bits <= 8 ? 1u << bits : 0u);
    // Where the pixel rows start, counted from the beginning of the file. With 256 colours that is
    // 14 + 40 + 1024 = 1078; a wrong value would make the decoder take table bytes for pixels.
    out.u32le(14 + 40 + colours * 4);
    out.bytes(dib);
    const Bytes &b = out.buffer();
    return std::string(reinterpret_cast<const char *>(b.data()), b.size());
}

// Pixels are stored row by row from the top, so (x, y) is at y * width + x.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// Reads the binary PBM, PGM or PPM that bmptopnm writes, with channels scaled to 0..255.
Picture readPnm(const std::string &pnm)
{
    std::istringstream in(pnm);
    std::string magic;
    Picture p;
    // PBM has no maximum value in its header, so this stays 1 for P4 and the range check at the
    // end still holds.
    int maxValue = 1;
    in >> magic >> p.width >> p.height;
    if (magic != "P4")
        in >> maxValue;
    // Takes exactly the one whitespace byte that ends the header. Skipping whitespace in general
    // could swallow samples, since a pixel byte may have the value of a space or a newline.
    in.get();
    // Scales one byte to 0..255, rounding down: a sample of 16 with a maximum of 31 gives 16 * 255
    // / 31 = 131.
    const auto sample = [&] { return unsigned(std::uint8_t(in.get())) * 255 / unsigned(maxValue); };
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < p.width; ++x) {
            if (magic == "P4") {
                // PBM packs eight pixels to a byte, leftmost in the top bit, and starts each row
                // on a new byte. A row of 13 pixels takes two bytes, and the last three bits of
                // the second are passed over.
                if (x % 8 == 0)
                    bits = std::uint8_t(in.get());
                // A set bit is black in PBM, the reverse of the usual one-bit palette where index
                // 1 is white.
                p.pixels.push_back((bits >> (7 - x % 8)) & 1 ? 0x000000 : 0xFFFFFF);
            } else if (magic == "P5") {
                const unsigned v = sample();
                p.pixels.push_back(qvicon::rgb(v, v, v));
            } else {
                // Separate declarations fix the reading order as red, green, blue. Calling
                // sample() three times as function arguments would leave the order to the
                // compiler.
                const unsigned r = sample(), g = sample(), b = sample();
                p.pixels.push_back(qvicon::rgb(r, g, b));
            }
        }
    }
    // An unknown magic has been parsed as colour by now; this reports it without stopping the
    // caller. A maximum above 255 would mean two bytes a sample, which the reader above does not
    // handle.
    EXPECT_TRUE(magic == "P4" || magic == "P5" || magic == "P6") << magic;
    EXPECT_LE(maxValue, 255);
    return p;
}

} // namespace

TEST(Bitmap, RowsMadeElsewhereAreTakenWithoutACopy)
{
    // 3 × 2 at 24 bits: rows of 12 bytes (9 padded to 4), top row first.
    std::vector<std::uint8_t> rows(24, 0);
    rows[0] = 0x30, rows[1] = 0x20, rows[2] = 0x10;     // (0, 0) blue, green, red
    rows[12 + 6] = 0xFF;                                // (2, 1) blue
    // Taken before the move. Moving a vector hands over its buffer, so finding the same address in
    // scanLine afterwards shows that the rows were adopted and not copied.
    const std::uint8_t *bytes = rows.data();
    const TBitmap bitmap = TBitmap::fromRows(3, 2, PixelFormat::Bits24, std::move(rows));
    ASSERT_EQ(bitmap.width(), 3);
    EXPECT_EQ(bitmap.scanLine(0).data(), bytes);
    EXPECT_EQ(bitmap.pixel(0, 0), 0x102030u);
    EXPECT_EQ(bitmap.pixel(2, 1), 0x0000FFu);
    EXPECT_EQ(bitmap.pixel(1, 1), 0u);

    // Two padded rows need 24 bytes, so 20 must be refused. The size check after the call also
    // requires the refusal to happen before anything is moved out of the vector.
    std::vector<std::uint8_t> tooShort(20, 1);
    EXPECT_TRUE(TBitmap::fromRows(3, 2, PixelFormat::Bits24, std::move(tooShort)).isEmpty());
    EXPECT_EQ(tooShort.size(), 20u);  // refused rows stay where they were
    std::vector<std::uint8_t> none;
    EXPECT_TRUE(TBitmap::fromRows(0, 2, PixelFormat::Bits8, std::move(none)).isEmpty());
}

TEST(Bitmap, DepthChangesGiveTheHandComputedPixels)
{
    // 0x808080 and 0x7F7F7F lie on either side of the midpoint between black and white, and
    // 0xFF8000 is a near tie in several palettes, so small changes in the distance rule or the tie
    // rule show up here.
    const std::array<Rgb, 7> source = {0x000000, 0xFFFFFF, 0x808080, 0x7F7F7F, 0xFF8000, 0x123456, 0xC0C0C0};
    struct Case {
        const char *fault;
        PixelFormat format;
        std::array<int, 7> indexes;  // -1 for formats without a palette
        std::array<Rgb, 7> colours;
    };
    // The results agree with summed squared channel differences. Orange is 127² + 255² from white
    // and 255² + 128² from black, so one bit gives white. In the 16 colours it is 127² from both
    // olive and yellow, and index 3 wins over 11. At five bits a channel, 0x56 becomes 10, which
    // widens to 10 * 8 + 10 / 4 = 82, or 0x52.
    const Case cases[] = {
        {"1 bit: nearest of black and white, 0x80 goes white, 0x7F black", PixelFormat::Bits1,
         {0, 1, 1, 0, 1, 0, 1}, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}},
        {"4 bits: orange as near olive as yellow, the lower index wins; dark blue-grey goes navy", PixelFormat::Bits4,
         {0, 15, 7, 7, 3, 4, 8}, {0x000000, 0xFFFFFF, 0x808080, 0x808080, 0x808000, 0x000080, 0xC0C0C0}},
        {"8 bits: grey is in the cube (164) before the static colours (248)", PixelFormat::Bits8,
         {0, 255, 164, 164, 39, 81, 7}, {0x000000, 0xFFFFFF, 0x808080, 0x808080, 0xE08000, 0x204040, 0xC0C0C0}},
        {"15 bits: five bits a channel, widened again", PixelFormat::Bits15,
         {-1, -1, -1, -1, -1, -1, -1}, {0x000000, 0xFFFFFF, 0x848484, 0x7B7B7B, 0xFF8400, 0x103152, 0xC6C6C6}},
        {"16 bits: the same 5-5-5", PixelFormat::Bits16,
         {-1, -1, -1, -1, -1, -1, -1}, {0x000000, 0xFFFFFF, 0x848484, 0x7B7B7B, 0xFF8400, 0x103152, 0xC6C6C6}},
        {"32 bits keep every colour", PixelFormat::Bits32,
         {-1, -1, -1, -1, -1, -1, -1}, {0x000000, 0xFFFFFF, 0x808080, 0x7F7F7F, 0xFF8000, 0x123456, 0xC0C0C0}},
        {"device keeps every colour", PixelFormat::Device,
         {-1, -1, -1, -1, -1, -1, -1}, {0x000000, 0xFFFFFF, 0x808080, 0x7F7F7F, 0xFF8000, 0x123456, 0xC0C0C0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts again from the 24-bit row, so a loss in one format cannot carry into
        // the next.
        TBitmap bitmap = rowOfColours(source);
        bitmap.setPixelFormat(c.format);
        EXPECT_EQ(bitmap.pixelFormat(), c.format);
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(bitmap.pixelIndex(x, 0), c.indexes[x]) << "pixel " << x;
            EXPECT_EQ(bitmap.pixel(x, 0), c.colours[x]) << "pixel " << x;
        }
    }
}

TEST(Bitmap, DepthChangeStoresTheDeclaredLayout)
{
    // Scan lines hold exactly what a device-independent bitmap row of that depth holds.
    struct Case { const char *fault; PixelFormat format; std::vector<std::uint8_t> bytes; };
    const Rgb colours[] = {0xFFFFFF, 0x000000, 0xFF8000};
    // The three pixels are white, black and orange. One bit gives 1, 0, 1, which is 0xA0 from the
    // top bit down. In 5-5-5 orange is 31 << 10 | 16 << 5 = 0x7E00, stored as 0x00, 0x7E. Three
    // such words take six bytes and are padded to eight.
    const Case cases[] = {
        {"1 bit: leftmost pixel in the top bit, row padded to 4 bytes", PixelFormat::Bits1, {0xA0, 0, 0, 0}},
        {"4 bits: leftmost pixel in the high nibble", PixelFormat::Bits4, {0xF0, 0x30, 0, 0}},
        {"8 bits: one index a byte", PixelFormat::Bits8, {255, 0, 39, 0}},
        {"16 bits: little-endian 5-5-5 words", PixelFormat::Bits16, {0xFF, 0x7F, 0, 0, 0x00, 0x7E, 0, 0}},
        {"24 bits: blue, green, red", PixelFormat::Bits24, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0x00, 0x80, 0xFF, 0, 0, 0}},
        {"32 bits: blue, green, red and an opaque fourth byte", PixelFormat::Bits32,
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0x00, 0x80, 0xFF, 0xFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TBitmap bitmap = rowOfColours(colours);
        bitmap.setPixelFormat(c.format);
        const auto line = bitmap.scanLine(0);
        // Compares the whole row, so the padding bytes must be zero as well.
        EXPECT_EQ(std::vector<std::uint8_t>(line.begin(), line.end()), c.bytes);
    }
}

TEST(Bitmap, DepthChangesBetweenPaletteFormatsAndRelabels)
{
    TBitmap four(3, 1, PixelFormat::Bits4);
    four.setPixelIndex(0, 0, 8);  // silver
    four.setPixelIndex(1, 0, 1);  // maroon
    four.setPixelIndex(2, 0, 7);  // grey 0x808080
    // Conversion goes by colour and not by index number: silver at index 8 becomes white at index
    // 1, while maroon at index 1 becomes black at index 0.
    four.setPixelFormat(PixelFormat::Bits1);
    EXPECT_EQ(four.pixelIndex(0, 0), 1);
    EXPECT_EQ(four.pixelIndex(1, 0), 0);
    EXPECT_EQ(four.pixelIndex(2, 0), 1);

    const Rgb grey[] = {0x848484};
    TBitmap sixteen = rowOfColours(grey, PixelFormat::Bits16);
    sixteen.setPixelFormat(PixelFormat::Bits8);
    EXPECT_EQ(sixteen.pixelIndex(0, 0), 164) << "0x848484 is nearest to the cube's 0x808080";

    TBitmap own(2, 1, PixelFormat::Bits8);
    const Rgb mine[] = {0x112233, 0x445566};
    own.setPalette(mine);
    own.setPixelIndex(1, 0, 1);
    // Mapping the pixels onto the standard palette here would lose the custom colours, so asking
    // for the current format has to leave both indexes and palette alone.
    own.setPixelFormat(PixelFormat::Bits8);
    EXPECT_EQ(own.pixel(1, 0), 0x445566u) << "the same format again keeps a palette of its own";
    EXPECT_EQ(own.palette().size(), 256u);
    EXPECT_EQ(own.palette()[2], 0u) << "entries not given are black";

    // One pixel at 32 bits: a 40-byte header, then blue 0x30, green 0x20, red 0x10 and a fourth
    // byte of 0x7F. That byte is neither 0 nor 0xFF, so a conversion that rewrote it would be
    // noticed.
    const std::uint8_t dib32[] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0x7F};
    TBitmap alpha = TBitmap::fromDib(asBytes(dib32, sizeof dib32)).value();
    alpha.setPixelFormat(PixelFormat::Device);
    EXPECT_EQ(alpha.scanLine(0)[3], 0x7F) << "32 bits and device share their bytes, the fourth one too";
    TBitmap fifteen = rowOfColours(grey, PixelFormat::Bits16);
    fifteen.setPixelFormat(PixelFormat::Bits15);
    // The 15-bit format still occupies 16 bits a pixel, so the bit count alone does not tell the
    // two formats apart.
    EXPECT_EQ(fifteen.bitCount(), 16);
    EXPECT_EQ(fifteen.pixel(0, 0), 0x848484u);
}

TEST(Bitmap, OneAndFourBitBitmapsDrawTheirColoursOnA32BitCanvas)
{
    TBitmap mono(10, 2, PixelFormat::Bits1);
    const Rgb blueAndYellow[] = {0x0000FF, 0xFFFF00};
    // Setting a palette changes what the stored indexes mean and leaves the indexes themselves
    // alone. Row 0 is not written afterwards and so shows the new colour of index 1.
    mono.setPalette(blueAndYellow);
    for (int x = 0; x < 10; ++x)
        mono.setPixelIndex(x, 1, x % 2);
    TBitmap sixteen(16, 1, PixelFormat::Bits4);
    for (int x = 0; x < 16; ++x)
        sixteen.setPixelIndex(x, 0, x);

    TBitmap canvasBitmap(20, 4, PixelFormat::Bits32);
    {
        BitmapCanvas canvas(canvasBitmap);
        canvas.draw(1, 0, mono);
        canvas.draw(2, 3, sixteen);
    }
    EXPECT_EQ(canvasBitmap.pixel(0, 0), 0xFFFFFFu) << "a new bitmap is white";
    for (int x = 0; x < 10; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(canvasBitmap.pixel(1 + x, 0), 0xFFFF00u) << "the new bitmap's white is index 1, now yellow";
        EXPECT_EQ(canvasBitmap.pixel(1 + x, 1), x % 2 ? 0xFFFF00u : 0x0000FFu);
    }
    // Column 11 is the first one right of the ten drawn at offset 1. A one-bit row of ten pixels
    // is padded to 32 bits, and none of the padding may be drawn.
    EXPECT_EQ(canvasBitmap.pixel(11, 1), 0xFFFFFFu);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(canvasBitmap.pixel(2 + x, 3), qvicon::standardPalette16()[std::size_t(x)]) << x;
    EXPECT_EQ(canvasBitmap.pixelFormat(), PixelFormat::Bits32);
}

TEST(Bitmap, TransparentSourcesLeaveTheirKeyColourOut)
{
    TBitmap source(4, 2, PixelFormat::Bits4);
    for (int x = 0; x < 4; ++x) {
        source.setPixelIndex(x, 0, x % 2 ? 7 : 9);  // grey, red
        source.setPixelIndex(x, 1, 12);             // blue: the bottom-left pixel
    }
    struct Case {
        const char *fault;
        bool transparent;
        // Without a value the bitmap stays in auto mode, because setting a colour is what switches
        // it to fixed.
        std::optional<Rgb> key;
        Rgb expectTopLeft, expectTopSecond, expectBottom;
    };
    // The target is filled with green beforehand, so green in the results marks a pixel that was
    // left out. The near key 0x7F7F7F resolves to the palette's 0x808080 and therefore hides the
    // grey pixel, just as the exact key does.
    const Case cases[] = {
        {"opaque source copies every pixel", false, 0x808080, 0xFF0000, 0x808080, 0x0000FF},
        {"fixed key colour", true, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF},
        {"a key not in the palette stands for its nearest entry", true, 0x7F7F7F, 0xFF0000, 0x00FF00, 0x0000FF},
        {"auto mode takes the bottom-left pixel", true, std::nullopt, 0xFF0000, 0x808080, 0x00FF00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TBitmap s = source;
        s.setTransparent(c.transparent);
        if (c.key)
            s.setTransparentColour(*c.key);
        TBitmap target(4, 2, PixelFormat::Bits24);
        target.fill(0x00FF00);
        {
            BitmapCanvas canvas(target);
            canvas.draw(0, 0, s);
        }
        EXPECT_EQ(target.pixel(0, 0), c.expectTopLeft);
        EXPECT_EQ(target.pixel(1, 0), c.expectTopSecond);
        EXPECT_EQ(target.pixel(0, 1), c.expectBottom);
    }
    TBitmap autoMode(2, 2, PixelFormat::Bits24);
    // (0, 1) is the bottom-left pixel of a 2 × 2 bitmap, the one auto mode reads its key from.
    autoMode.setPixel(0, 1, 0x123456);
    EXPECT_EQ(autoMode.transparentMode(), TransparentMode::Auto);
    EXPECT_EQ(autoMode.transparentColour(), 0x123456u);
    autoMode.setTransparentColour(0x654321);
    EXPECT_EQ(autoMode.transparentMode(), TransparentMode::Fixed);
    EXPECT_FALSE(autoMode.transparent()) << "setting the colour does not make the bitmap transparent";
}

TEST(Bitmap, StretchDrawSamplesBySourcePosition)
{
    struct Case { const char *fault; int sourceWidth, sourceHeight; QRect target; std::vector<int> columns, rows; };
    // The listed positions equal i * source / target rounded down. Four columns into three give 0,
    // 4/3 and 8/3, so 0, 1, 2 and column 3 is dropped. Two rows into five give 0, 2/5, 4/5, 6/5
    // and 8/5, so 0, 0, 0, 1, 1.
    const Case cases[] = {
        // Centre sampling would take columns 0, 2, 3 and rows 0, 0, 1, 1, 1.
        {"shrinking drops the last column", 4, 2, QRect(0, 0, 3, 5), {0, 1, 2}, {0, 0, 0, 1, 1}},
        {"growing repeats the first columns longer", 2, 3, QRect(1, 1, 5, 3), {0, 0, 0, 1, 1}, {0, 1, 2}},
        {"a target partly left of the canvas keeps its own sampling", 3, 1, QRect(-2, 0, 6, 1),
         {0, 0, 1, 1, 2, 2}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TBitmap source(c.sourceWidth, c.sourceHeight, PixelFormat::Bits24);
        // Every source pixel gets its own colour, so a match proves which column and row was
        // sampled. None of them is white, the colour of untouched canvas.
        for (int y = 0; y < c.sourceHeight; ++y)
            for (int x = 0; x < c.sourceWidth; ++x)
                source.setPixel(x, y, qvicon::rgb(x * 40 + 10, y * 40 + 10, 7));
        TBitmap target(8, 6, PixelFormat::Bits32);
        {
            BitmapCanvas canvas(target);
            canvas.painter().scale(3, 3);  // the toolkit's draws work in pixels, whatever the painter does
            canvas.stretchDraw(c.target, source);
        }
        for (int j = 0; j < c.target.height(); ++j)
            for (int i = 0; i < c.target.width(); ++i) {
                const int x = c.target.left() + i, y = c.target.top() + j;
                // Columns left of the canvas cannot be read back, but i still counts from the
                // target's own edge. With the target at -2, canvas column 0 is i = 2 and must show
                // source column 1, not column 0.
                if (x < 0)
                    continue;
                EXPECT_EQ(c.columns[std::size_t(i)], sourcePosition(i, c.sourceWidth, c.target.width()));
                EXPECT_EQ(target.pixel(x, y), source.pixel(c.columns[std::size_t(i)], c.rows[std::size_t(j)]))
                    << "at " << x << "," << y;
            }
        // QRect::right() is left + width - 1, so adding one gives the first column outside the
        // target.
        EXPECT_EQ(target.pixel(c.target.right() + 1, c.target.top()), 0xFFFFFFu) << "nothing right of the target";
    }
}

TEST(Bitmap, PaintingStoresBackInTheDeclaredFormat)
{
    // A palette with the same colour twice: untouched pixels keep the index they had.
    TBitmap eight(4, 1, PixelFormat::Bits8);
    // Index 1 and index 3 are both red. If the canvas turned every pixel back into an index by
    // colour, the untouched ones would come back as 1, the lower match, instead of 3.
    const Rgb palette[] = {0x000000, 0xFF0000, 0x00FF00, 0xFF0000};
    eight.setPalette(palette);
    for (int x = 0; x < 4; ++x)
        eight.setPixelIndex(x, 0, 3);
    {
        BitmapCanvas canvas(eight);
        canvas.painter().fillRect(QRect(2, 0, 2, 1), QColor(0x00, 0xF0, 0x10));
    }
    EXPECT_EQ(eight.pixelIndex(0, 0), 3);
    EXPECT_EQ(eight.pixelIndex(1, 0), 3);
    EXPECT_EQ(eight.pixelIndex(2, 0), 2) << "painted colour stored as its nearest palette entry";
    EXPECT_EQ(eight.pixelFormat(), PixelFormat::Bits8);

    TBitmap sixteen(1, 1, PixelFormat::Bits16);
    {
        BitmapCanvas canvas(sixteen);
        canvas.painter().fillRect(QRect(0, 0, 1, 1), QColor(0x12, 0x34, 0x56));
    }
    // Painted colours are reduced like any others: 0x12, 0x34, 0x56 become 2, 6, 10 in five bits
    // and widen to 0x10, 0x31, 0x52.
    EXPECT_EQ(sixteen.pixel(0, 0), 0x103152u);

    // A canvas on an empty bitmap must be usable: drawing on it has no effect and gives the bitmap
    // no size.
    TBitmap empty;
    {
        BitmapCanvas canvas(empty);
        canvas.draw(0, 0, eight);
    }
    EXPECT_TRUE(empty.isEmpty());
}

TEST(Bitmap, PackedBitmapsAgreeWithNetpbm)
{
    ZELICON_REQUIRE_TOOL("bmptopnm");
    const test::ScratchFolder folder;
    // 13 columns so that no depth fills its rows exactly; colours from all over the cube.
    TBitmap picture(13, 3, PixelFormat::Bits24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            picture.setPixel(x, y, qvicon::rgb((x * 53 + y * 90) & 0xFF, (x * 19 + y * 140) & 0xFF, (x * 97) & 0xFF));
    const PixelFormat formats[] = {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8,
                                   PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};
    for (const PixelFormat format : formats) {
        // Each format is reduced from the 24-bit picture and not from the previous result.
        TBitmap bitmap = picture;
        bitmap.setPixelFormat(format);
        SCOPED_TRACE(bitmap.bitCount());
        const Bytes dib = bitmap.toDib();
        EXPECT_EQ(u32At(dib, 0), 40u);
        // Row length includes padding: 13 pixels at 24 bits are 39 bytes, padded to 40, so the
        // image size is 120.
        EXPECT_EQ(u32At(dib, 20), std::uint32_t(bitmap.rowBytes() * 3)) << "image size = row length × height";
        // Header, four bytes for each palette entry, then the rows. At one bit that is 40 + 2 * 4
        // + 3 * 4 = 60 bytes.
        EXPECT_EQ(dib.size(), 40 + bitmap.palette().size() * 4 + std::size_t(bitmap.rowBytes()) * 3);

        const std::string bmp = folder.file("picture.bmp");
        test::writeFile(bmp, bmpFile(dib));
        const auto decoded = test::runTool("bmptopnm", {bmp});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        const Picture p = readPnm(decoded.output);
        // These stop the test before the loop below indexes p.pixels with a size the decoder did
        // not deliver.
        ASSERT_EQ(p.width, 13);
        ASSERT_EQ(p.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x) {
                // The comparison is with the reduced bitmap and not the original picture, so this
                // checks the stored bytes and leaves the quality of the reduction out.
                const Rgb expected = bitmap.pixel(x, y);
                // netpbm widens 5-bit channels by scaling rather than by repeating bits: allow that step.
                const Rgb got = p.pixels[std::size_t(y * 13 + x)];
                // A five-bit value of 16 widens to 132 by repeating bits and to 131 by scaling and
                // rounding down. The other formats must match exactly.
                const int tolerance = format == PixelFormat::Bits16 ? 4 : 0;
                EXPECT_NEAR(int(qvicon::redOf(got)), int(qvicon::redOf(expected)), tolerance) << x << "," << y;
                EXPECT_NEAR(int(qvicon::greenOf(got)), int(qvicon::greenOf(expected)), tolerance) << x << "," << y;
                EXPECT_NEAR(int(qvicon::blueOf(got)), int(qvicon::blueOf(expected)), tolerance) << x << "," << y;
            }

        const ReadResult<TBitmap> back = TBitmap::fromDib(dib);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->toDib(), dib) << "reading the bitmap back gives the same bytes";
        EXPECT_EQ(back->bitCount(), bitmap.bitCount());
    }
}

TEST(Bitmap, ReadsTopDownRowsAndShortColourTables)
{
    // 2 × 2 at 8 bits, negative height (top row first), a colour table of two entries.
    const std::uint8_t dib[] = {40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0,  // red, blue
                                0, 1, 0, 0,  // top row
                                1, 5, 0, 0,  // bottom row; index 5 is past the table
                                0xAA, 0xBB}; // bytes after the rows are not the bitmap's
    const ReadResult<TBitmap> read = TBitmap::fromDib(asBytes(dib, sizeof dib));
    ASSERT_TRUE(read.ok());
    const TBitmap &b = read.value();
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Bits8);
    EXPECT_EQ(b.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(b.pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(b.pixel(0, 1), 0x0000FFu);
    EXPECT_EQ(b.pixel(1, 1), 0x000000u) << "an index past a short table is black";
    const Bytes out = b.toDib();
    EXPECT_EQ(u32At(out, 8), 2u) << "written bottom-up";
    // Writing does not repeat the input's short form: the table grows to all 256 entries, each row
    // is padded to four bytes, and the two stray bytes at the end are gone.
    EXPECT_EQ(out.size(), 40u + 256 * 4 + 2 * 4);
}

TEST(Bitmap, RejectsBrokenPackedBitmaps)
{
    // The defaults describe an uncompressed one-plane bitmap with a 40-byte header, so each case
    // alters just the field it is about. The image size is written as 0, and the reader has to
    // accept that, as the last check of this test shows.
    const auto header = [](std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression = 0,
                           std::uint32_t coloursUsed = 0, std::uint32_t size = 40, std::uint16_t planes = 1) {
        ByteWriter w;
        w.u32le(size);
        w.i32le(width);
        w.i32le(height);
        w.u16le(planes);
        w.u16le(bits);
        w.u32le(compression);
        w.u32le(0);
        w.i32le(0);
        w.i32le(0);
        w.u32le(coloursUsed);
        w.u32le(0);
        return w.take();
    };
    // Resizing appends zero bytes, which stand in for colour table and rows.
    const auto withBytes = [](Bytes b, std::size_t extra) { b.resize(b.size() + extra); return b; };
    const auto cut = [](Bytes b, std::size_t size) { b.resize(size); return b; };
    struct Case { const char *fault; Bytes bytes; ReadError expected; };
    // Several size cases consist of a header alone yet expect Corrupt or TooLarge, so dimensions
    // have to be judged before the length of the data. INT32_MIN has no positive counterpart in 32
    // bits and cannot simply be negated. The last case needs 128 * 30000 bytes of rows and gets
    // 128, which must end as Truncated.
    const Case cases[] = {
        {"nothing", {}, ReadError::Truncated},
        {"header cut short", cut(header(1, 1, 24), 20), ReadError::Truncated},
        {"older 12-byte header", withBytes(header(1, 1, 24, 0, 0, 12), 4), ReadError::NotThisFormat},
        {"two planes", withBytes(header(1, 1, 24, 0, 0, 40, 2), 4), ReadError::NotThisFormat},
        {"2 bits a pixel", withBytes(header(1, 1, 2), 20), ReadError::NotThisFormat},
        {"run-length compressed", withBytes(header(1, 1, 8, 1), 1028), ReadError::NotThisFormat},
        {"bit fields", withBytes(header(1, 1, 32, 3), 16), ReadError::NotThisFormat},
        {"zero width", header(0, 1, 24), ReadError::Corrupt},
        {"negative width", header(-4, 1, 24), ReadError::Corrupt},
        {"zero height", header(1, 0, 24), ReadError::Corrupt},
        {"width above the cap", header(40000, 1, 1), ReadError::TooLarge},
        {"most negative height", header(1, INT32_MIN, 24), ReadError::TooLarge},
        {"area above the cap", header(32768, 32768, 1), ReadError::TooLarge},
        {"more colours than 4 bits hold", withBytes(header(1, 1, 4, 0, 17), 17 * 4 + 4), ReadError::Corrupt},
        {"colour table cut short", withBytes(header(1, 1, 8), 1000), ReadError::Truncated},
        {"rows cut short", withBytes(header(3, 2, 24), 12), ReadError::Truncated},
        {"huge height, few bytes", withBytes(header(32, -30000, 32), 128), ReadError::Truncated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(TBitmap::fromDib(c.bytes).error(), c.expected);
    }
    // The exact fit beside the case that has 12 bytes of rows: three pixels take nine bytes,
    // padded to 12, twice.
    EXPECT_TRUE(TBitmap::fromDib(withBytes(header(3, 2, 24), 24)).ok()) << "two padded rows of 12 bytes fit";
}

TEST(Bitmap, SizeChangesKeepTheTopLeftAndStayWithinCaps)
{
    TBitmap b(2, 2, PixelFormat::Bits4);
    b.fill(0xFF0000);
    EXPECT_TRUE(b.setSize(3, 1));
    EXPECT_EQ(b.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(b.pixel(1, 0), 0xFF0000u);
    EXPECT_EQ(b.pixel(2, 0), 0xFFFFFFu) << "new area is white";
    // Row 1 existed before the resize and now lies outside, so reading it gives the invalid
    // colour.
    EXPECT_EQ(b.pixel(0, 1), kInvalidColour);
    EXPECT_EQ(b.pixelFormat(), PixelFormat::Bits4);

    EXPECT_FALSE(b.setSize(kMaxBitmapSide + 1, 1));
    EXPECT_FALSE(b.setSize(20000, 20000)) << "the area cap";
    EXPECT_FALSE(b.setSize(-1, 5));
    EXPECT_EQ(b.width(), 3) << "a refused size changes nothing";
    // A constructor has no result to return, so a refused size shows as an empty bitmap.
    EXPECT_TRUE(TBitmap(kMaxBitmapSide + 1, 1).isEmpty());

    // Zero is an accepted size, unlike -1 above: the call succeeds and leaves an empty bitmap,
    // which packs to no bytes and converts to a null image.
    EXPECT_TRUE(b.setSize(0, 4));
    EXPECT_TRUE(b.isEmpty());
    EXPECT_TRUE(b.toDib().empty());
    EXPECT_TRUE(b.toImage().isNull());
}

TEST(Bitmap, CopiesAreIndependent)
{
    TBitmap a(2, 1, PixelFormat::Bits8);
    a.setTransparentColour(0x010203);
    a.setTransparent(true);
    TBitmap b = a;
    b.setPixel(0, 0, 0x000000);
    b.setPixelFormat(PixelFormat::Bits24);
    EXPECT_EQ(a.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(a.pixelFormat(), PixelFormat::Bits8);
    // The copy carried the transparency settings with it, and the change of format did not reset
    // them.
    EXPECT_TRUE(b.transparent());
    EXPECT_EQ(b.transparentColour(), 0x010203u);
    a = b;
    EXPECT_EQ(a.pixel(0, 0), 0x000000u);
    EXPECT_EQ(a.pixelFormat(), PixelFormat::Bits24);
}

// Copies share their rows until one writes: every way of writing must leave the other copy as it was,
// whichever of the two writes.
TEST(Bitmap, EveryWriteLeavesTheOtherCopyAlone)
{
    struct Case {
        const char *name;
        void (*write)(TBitmap &);
    };
    // The lambdas capture nothing and so convert to plain function pointers. A temporary
    // BitmapCanvas lives until the end of its statement, so its painting is finished and stored
    // before the comparison.
    const Case cases[] = {
        {"setPixel", [](TBitmap &b) { b.setPixel(1, 1, 0x123456); }},
        {"setPixelIndex", [](TBitmap &b) { b.setPixelIndex(1, 1, 7); }},
        {"fill", [](TBitmap &b) { b.fill(0x00FF00); }},
        {"scanLine", [](TBitmap &b) { b.scanLine(2)[0] = 0x55; }},
        {"canvas", [](TBitmap &b) { BitmapCanvas(b).painter().fillRect(0, 0, 2, 2, Qt::red); }},
        {"canvas draw", [](TBitmap &b) { BitmapCanvas(b).draw(1, 0, TBitmap(2, 2, PixelFormat::Bits1)); }},
        {"setSize", [](TBitmap &b) { b.setSize(2, 5); }},
        {"setPixelFormat", [](TBitmap &b) { b.setPixelFormat(PixelFormat::Bits4); }},
    };
    // Fills the twelve pixels with indexes 16 to 27, all different and none equal to a value
    // written by the cases, so every write changes the packed bytes.
    TBitmap original(4, 3, PixelFormat::Bits8);
    for (int i = 0; i < 12; ++i)
        original.setPixelIndex(i % 4, i / 4, 16 + i);
    const Bytes before = original.toDib();
    for (const Case &c : cases) {
        for (const bool writeTheCopy : {true, false}) {
            // Here a and b share rows with the original too. A write that failed to separate them
            // would also spoil the later cases, which the final check on the original would catch.
            TBitmap a = original;
            TBitmap b = a;
            c.write(writeTheCopy ? b : a);
            const TBitmap &untouched = writeTheCopy ? a : b;
            const TBitmap &written = writeTheCopy ? b : a;
            EXPECT_EQ(untouched.toDib(), before) << c.name << (writeTheCopy ? " on the copy" : " on the original");
            // Without this a write that did nothing would pass, since the other copy would of
            // course be unchanged.
            EXPECT_NE(written.toDib(), before) << c.name << " wrote nothing";
        }
    }
    EXPECT_EQ(original.toDib(), before);
}

TEST(Bitmap, ImagesInAndOut)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // Format_ARGB32 is not premultiplied, so the colour must come through as 0x102030 even though
    // alpha is only 0x40.
    image.setPixel(0, 0, qRgba(0x10, 0x20, 0x30, 0x40));
    image.setPixel(1, 0, qRgba(0xFF, 0x80, 0x00, 0xFF));
    const TBitmap thirtyTwo = TBitmap::fromImage(image, PixelFormat::Bits32);
    EXPECT_EQ(thirtyTwo.scanLine(0)[3], 0x40) << "32 bits keep the alpha in the fourth byte";
    EXPECT_EQ(thirtyTwo.pixel(0, 0), 0x102030u);
    const QImage out = thirtyTwo.toImage();
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    // qRgb has an alpha of 0xFF, so the stored 0x40 must not reach the image.
    EXPECT_EQ(out.pixel(0, 0), qRgb(0x10, 0x20, 0x30)) << "drawn opaque";

    const TBitmap four = TBitmap::fromImage(image, PixelFormat::Bits4);
    EXPECT_EQ(four.pixelIndex(1, 0), 3) << "orange to olive through the one reducer";
    EXPECT_TRUE(TBitmap::fromImage(QImage(), PixelFormat::Bits24).isEmpty());
}

TEST(Bitmap, WindowsColourValues)
{
    // Settings keep 0x806040: red 64, green 96, blue 128.
    EXPECT_EQ(rgbFromWindowsColour(0x806040), qvicon::rgb(64, 96, 128));
    EXPECT_EQ(windowsColourFromRgb(qvicon::rgb(64, 96, 128)), 0x806040u);
    // Red sits in the lowest byte of a Windows colour and blue in the third, so 0x02FF0000 is pure
    // blue once its top byte is removed.
    EXPECT_EQ(rgbFromWindowsColour(0x02FF0000), 0x0000FFu) << "the toolkit's flag byte is dropped";
}
