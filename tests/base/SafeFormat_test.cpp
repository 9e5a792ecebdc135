/*
 * Pins a printf-like formatter that checks placeholders against typed arguments, so a pattern that
 * does not fit is refused. tryFormat reports this through its result, while safeFormat moves on
 * from the translated pattern to the English one and at last to the bare English text.
 */
#include "base/SafeFormat.h"

#include <gtest/gtest.h>

using namespace zelicon;

// An index counts from zero and ends in a colon, so %1:s takes the second argument. A precision
// pads a number with zeros after its sign: %.3d of -7 gives -007. 2.25 is exact in binary, and the
// tie goes to the even digit, 2.2.
TEST(SafeFormat, FormatsTheSuitesPlaceholders)
{
    struct Case { const char *pattern; std::vector<FormatArg> args; const char *expected; };
    const Case cases[] = {
        {"%d icons", {42}, "42 icons"},
        {"%s has %d", {"lib", 3}, "lib has 3"},
        {"100%%", {}, "100%"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%5d|%-5d|", {7, 7}, "    7|7    |"},
        {"%.3d", {-7}, "-007"},
        {"%.2s", {"abc"}, "ab"},
        {"%*d", {4, 1}, "   1"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%u", {5u}, "5"},
        {"%.1f", {2.25}, "2.2"},
        {"%S", {"upper type"}, "upper type"},
        {"no placeholders", {1, "extra args are ignored"}, "no placeholders"},
        {"%.2s", {"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9"},  // precision never cuts a character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        std::string out;
        ASSERT_TRUE(tryFormat(c.pattern, c.args, out));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(SafeFormat, MismatchedPatternFallsBackToEnglish)
{
    struct Case { const char *fault; const char *translated; };
    const Case cases[] = {
        {"text where a number goes", "%s Symbole"},
        {"number where a text goes", "%d in %d"},
        {"more placeholders than arguments", "%d %d %d %d"},
        {"unknown type", "%q"},
        {"pattern ends in a percent sign", "%"},
        {"pattern ends inside a placeholder", "%-5"},
        {"index past the arguments", "%5:s"},
        {"absurd width", "%99999999999999999999d"},
        {"star with a text argument", "%*d"},
        {"C-style pointer", "%p %n"},
    };
    // A number, then a text, as the English pattern wants. The star row takes 12 as its width and
    // then finds Games where its number should be.
    const std::vector<FormatArg> args = {12, std::string("Games")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(safeFormat(c.translated, "%d icons in %s", args), "12 icons in Games");
    }
}

TEST(SafeFormat, BrokenEnglishPatternIsReturnedAsItStands)
{
    // The text argument fits neither %d, so the English pattern comes back with its placeholders
    // unfilled.
    EXPECT_EQ(safeFormat("%d", "Count: %d of %d", {"x"}), "Count: %d of %d");
}

TEST(SafeFormat, HugeWidthIsRefusedNotAllocated)
{
    std::string out;
    EXPECT_FALSE(tryFormat("%2000000000s", std::vector<FormatArg>{"a"}, out));
    // The width 1024 is still accepted and puts 1023 blanks before the letter.
    EXPECT_TRUE(tryFormat("%1024s", std::vector<FormatArg>{"a"}, out));
    EXPECT_EQ(out.size(), 1024u);
}
