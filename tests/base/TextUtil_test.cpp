/*
 * Pins helpers for trimming, ASCII case rules, file name parts, number patterns, decoding file
 * bytes and cutting text to a byte count. Text is UTF-8 in plain strings, so several checks use
 * bytes above 0x7F to show that they are not trimmed, folded or split.
 */
#include "base/TextUtil.h"

#include <gtest/gtest.h>

using namespace zelicon;

TEST(TextUtil, TrimsBytesUpToBlank)
{
    // Trimming goes by byte value up to 0x20, so the control bytes 0x01 and 0x1F go too, while the
    // blanks inside stay.
    EXPECT_EQ(trimmed(" \t\r\n\x01 a b \x1F\x20"), "a b");
    // The literal is in two pieces because the a would otherwise be read as a digit of the hex
    // escape.
    EXPECT_EQ(trimmed("\x7F" "a"), "\x7F" "a") << "DEL is above blank";
    EXPECT_EQ(trimmed("\xC3\xA9 "), "\xC3\xA9") << "bytes above 0x7F are text";
    EXPECT_EQ(trimmed("   "), "");
    EXPECT_EQ(trimmedLeft("  a  "), "a  ");
    EXPECT_EQ(trimmedRight("  a  "), "  a");
}

TEST(TextUtil, CaseRulesAreAsciiOnly)
{
    EXPECT_TRUE(sameTextAscii("General", "gENERAL"));
    EXPECT_FALSE(sameTextAscii("\xC3\xA9", "\xC3\x89")) << "é and É differ: only ASCII folds";
    EXPECT_EQ(upperAscii("a.icl\xC3\xA9"), "A.ICL\xC3\xA9");
    EXPECT_EQ(lowerAscii("A.ICL"), "a.icl");
    EXPECT_LT(compareTextAscii("apple", "Banana"), 0);
    EXPECT_GT(compareTextAscii("b", "A"), 0);
    EXPECT_LT(compareTextAscii("ab", "ABC"), 0);
    // '_' is 0x5F, between 'Z' at 0x5A and 'a' at 0x61; folding to lower case would turn the order
    // round.
    EXPECT_GT(compareTextAscii("_", "a"), 0) << "letters fold to upper case, so '_' sorts after them";
    EXPECT_TRUE(endsWithAscii("X.ICO", ".ico"));
    EXPECT_TRUE(startsWithAscii("QRZCAT:\\A", "qrzcat:"));
}

TEST(TextUtil, FileExtension)
{
    EXPECT_EQ(fileExtension("/a/b.ICO"), ".ICO");
    // A dot in a folder's name does not count, nor does one that starts the file name, as in the
    // next line.
    EXPECT_EQ(fileExtension("/a.d/file"), "");
    EXPECT_EQ(fileExtension(".profile"), "");
    EXPECT_EQ(fileExtension("x.tar.gz"), ".gz");
    EXPECT_EQ(fileExtension("x."), ".");
    EXPECT_EQ(fileName("/a/b.ICO"), "b.ICO");
    EXPECT_EQ(fileName("b"), "b");
    EXPECT_EQ(fileStem("/a.d/anim.gif"), "anim");
    EXPECT_EQ(fileStem("/a.d/file"), "file");
    EXPECT_EQ(fileStem("x.tar.gz"), "x.tar");
}

// # leaves a missing digit out and 0 forces one, so zero gives no text at all without a final 0.
// Commas go on past the pattern's length: INT64_MIN gets seven groups. Its positive value does not
// fit in 64 signed bits, so simply negating it would overflow.
TEST(TextUtil, NumberPatterns)
{
    struct Case { std::int64_t value; const char *pattern; const char *expected; };
    const Case cases[] = {
        {0, "###,###,###0", "0"},
        {0, "###,###,###", ""},
        {7, "###,###,###", "7"},
        {1234, "###,###,###0", "1,234"},
        {1234567, "###,###,###", "1,234,567"},
        {123456, "###,###,###0", "123,456"},
        {-1234, "###,###,###0", "-1,234"},
        {INT64_MIN, "###,###,###0", "-9,223,372,036,854,775,808"},
        {1234, "0", "1234"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected);
    }
}

TEST(TextUtil, FileBytesAreUtf8ElseWindows1252)
{
    EXPECT_EQ(textFromFileBytes("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(textFromFileBytes("Caf\xE9"), "Caf\xC3\xA9");
    // In Windows-1252 these two bytes are the euro sign and Y with diaeresis, where Latin-1 has
    // control codes.
    EXPECT_EQ(textFromFileBytes("\x80 \x9F"), "\xE2\x82\xAC \xC5\xB8");
    EXPECT_EQ(textFromFileBytes("\xC0\x80"), "\xC3\x80\xE2\x82\xAC") << "overlong UTF-8 is not UTF-8";
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")) << "surrogate";
    EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80")) << "past U+10FFFF";
    EXPECT_FALSE(isValidUtf8("\xE2\x82")) << "cut short";
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
}

TEST(TextUtil, TruncationCountsBytesAndKeepsCharactersWhole)
{
    EXPECT_EQ(truncatedUtf8("abc", 2), "ab");
    // The limit falls inside the two-byte character, so the cut moves back before it.
    EXPECT_EQ(truncatedUtf8("a\xC3\xA9", 2), "a");
    // The first character needs four bytes, so nothing fits, and the x behind it is not taken
    // instead.
    EXPECT_EQ(truncatedUtf8("\xF0\x9F\x98\x80x", 3), "");
    EXPECT_EQ(truncatedUtf8("abc", 10), "abc");
}
