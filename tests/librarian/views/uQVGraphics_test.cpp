/*
 * Checks the colour arithmetic behind the captions and the defaults of the image list base class.
 * RGBToHSL is tested on known colours and then over the whole RGB cube for the lightness limit
 * that decides between white and black text. SetBackColor is then tested on both sides of that
 * limit, together with its conversion from a Windows colour value. The last test pins what the
 * base class answers when nothing overrides it.
 */
#include "librarian/views/uQVGraphics.h"

#include "librarian/views/ImageList2.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelicon::librarian {
namespace {

TEST(RGBToHSL, KnownColours)
{
    struct Case {
        const char *name;
        int r, g, b;
        int h, s, l;
    };
    // For magenta the hue is 60 x (0 - 128) / 255, about -30, and adding 360 gives 330.
    const Case cases[] = {
        {"black", 0, 0, 0, 0, 0, 0},
        {"white", 255, 255, 255, 0, 0, 100},
        {"grey 128", 128, 128, 128, 0, 0, 50},
        {"red", 255, 0, 0, 0, 100, 50},
        {"green", 0, 128, 0, 120, 100, 25},
        {"blue", 0, 0, 255, 240, 100, 50},
        {"magenta: a negative hue wraps", 255, 0, 128, 330, 100, 50},
        {"sky blue", 166, 202, 240, 211, 71, 80},
        {"cream", 255, 251, 240, 44, 100, 97},
        {"dark olive", 85, 107, 47, 82, 39, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start at -1, which no case expects, so a value left unwritten fails.
        int h = -1, s = -1, l = -1;
        RGBToHSL(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.l);
    }
}

// Lightness is (max + min) / 510 x 100, rounded; it is 50 or less exactly when max + min <= 257.
TEST(RGBToHSL, CaptionsAreWhiteExactlyWhenMaxPlusMinIsAtMost257)
{
    // Mismatches are counted and checked once, because a check for each of 16.7 million colours
    // would be slow and could flood the log.
    int wrong = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                int h = 0, s = 0, l = 0;
                RGBToHSL(r, g, b, h, s, l);
                const int sum = std::max({r, g, b}) + std::min({r, g, b});
                if ((l <= 50) != (sum <= 257))
                    ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(TQVImageList2, SetBackColorTakesAWindowsColourValue)
{
    struct Case {
        const char *fault;
        std::uint32_t windowsColour;
        QColor back;
        QColor text;
    };
    // 0x0002FF02 gives 257 / 510, or 50.4, which rounds to 50 and takes white text; 0x000303FF
    // gives 258 / 510, or 50.6, which rounds to 51 and takes black.
    const Case cases[] = {
        {"white at creation", 0xFFFFFF, QColor(255, 255, 255), Qt::black},
        {"black", 0x000000, QColor(0, 0, 0), Qt::white},
        {"bytes swapped: 0x00BBGGRR", 0x800000, QColor(0, 0, 128), Qt::white},
        {"max + min = 257 is dark", 0x0002FF02, QColor(2, 255, 2), Qt::white},
        {"max + min = 258 is light", 0x000303FF, QColor(255, 3, 3), Qt::black},
        {"the top byte is dropped", 0xFF00FFFF, QColor(255, 255, 0), Qt::white},
    };
    TQVImageList2 fresh;
    EXPECT_EQ(fresh.BackColor, QColor(255, 255, 255));
    EXPECT_EQ(fresh.TextColor, QColor(Qt::black));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TQVImageList2 list;
        list.SetBackColor(c.windowsColour);
        EXPECT_EQ(list.BackColor, c.back);
        EXPECT_EQ(list.TextColor, c.text);
    }
}

TEST(TQVImageList2, TheBaseAnswersNothing)
{
    TQVImageList2 list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.UndeleteCount(), 0);
    EXPECT_EQ(list.SelectedCount(), 0);
    EXPECT_FALSE(list.GetSelected(0));
    EXPECT_EQ(list.ViewMode(), 0);
    // The arbitrary start values show that the base leaves its output arguments untouched, so
    // callers have to set them beforehand.
    int cw = 7, ch = 8;
    list.GetCellSize(0, cw, ch);
    EXPECT_EQ(cw, 7);
    EXPECT_EQ(ch, 8);
    QString caption = "kept";
    list.GetCaption(0, caption);
    EXPECT_EQ(caption, "kept");
    EXPECT_EQ(kDefaultGridOptions.bits(), 13);
}

} // namespace
} // namespace zelicon::librarian
