/*
 * Pins the translation between stored icon paths, written with backslashes and relative to a
 * library folder, and Linux paths, in both directions and back again. Tables run through
 * storedToNative and nativeToStored with /data/Library as the folder, and the helpers that split,
 * join and classify paths are checked on their own. The last two tests send file names through
 * UTF-16 and back, where bytes that are not valid UTF-8 must survive unchanged.
 */
#include "base/PathCodec.h"

#include <gtest/gtest.h>

using namespace zelicon;

// A leading backslash is optional and still means below the library folder, but two of them, a
// leading slash or a drive letter leave the text untouched. An empty stored path gives the folder
// itself, without a trailing slash.
TEST(PathCodec, StoredToNative)
{
    struct Case { const char *stored; const char *native; };
    const Case cases[] = {
        {"\\a.icl", "/data/Library/a.icl"},
        {"a.icl", "/data/Library/a.icl"},
        {"\\Sub\\a.icl", "/data/Library/Sub/a.icl"},
        {"Sub\\a.icl", "/data/Library/Sub/a.icl"},
        {"\\Sub\\\\a.icl", "/data/Library/Sub/a.icl"},         // doubled separator inside
        {"\\Mixed/slashes\\a.icl", "/data/Library/Mixed/slashes/a.icl"},
        {"/home/u/icons/a.icl", "/home/u/icons/a.icl"},        // absolute on Linux
        {"C:\\Icons\\a.icl", "C:\\Icons\\a.icl"},              // Windows full path, kept as it stands
        {"c:/Icons/a.icl", "c:/Icons/a.icl"},
        {"\\\\server\\share\\a.icl", "\\\\server\\share\\a.icl"},
        {"", "/data/Library"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(storedToNative(c.stored, "/data/Library"), c.native);
    }
}

// Only a path strictly below the folder becomes relative; the folder itself and paths elsewhere
// come back unchanged.
TEST(PathCodec, NativeToStored)
{
    struct Case { const char *native; const char *stored; };
    const Case cases[] = {
        {"/data/Library/a.icl", "\\a.icl"},
        {"/data/Library/Sub/a.icl", "\\Sub\\a.icl"},
        {"/data/Library2/a.icl", "/data/Library2/a.icl"},     // a longer folder name is not below Library
        {"/data/Library", "/data/Library"},
        {"/data/Library/", "/data/Library/"},
        {"/data/library/a.icl", "/data/library/a.icl"},       // Linux paths compare exactly
        {"/other/Library/a.icl", "/other/Library/a.icl"},
        {"/x/data/Library/a.icl", "/x/data/Library/a.icl"},   // only as a leading prefix
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(nativeToStored(c.native, "/data/Library"), c.stored);
        EXPECT_EQ(nativeToStored(c.native, "/data/Library/"), c.stored) << "trailing slash on the folder";
    }
}

TEST(PathCodec, RoundTripsBelowTheLibraryFolder)
{
    for (const char *native : {"/data/Library/a.icl", "/data/Library/A/B/c d.icl"})
        EXPECT_EQ(storedToNative(nativeToStored(native, "/data/Library"), "/data/Library"), native);
}

TEST(PathCodec, AbsoluteRuleAndParts)
{
    EXPECT_TRUE(isAbsoluteStoredPath("/x"));
    EXPECT_TRUE(isAbsoluteStoredPath("D:\\x"));
    EXPECT_FALSE(isAbsoluteStoredPath("\\x"));
    // A drive needs a separator after its colon, and it must be a letter, so the digit in the next
    // line does not count.
    EXPECT_FALSE(isAbsoluteStoredPath("x:"));
    EXPECT_FALSE(isAbsoluteStoredPath("1:\\x"));
    EXPECT_FALSE(isAbsoluteStoredPath(""));
    // Both kinds of slash split, and the empty parts from doubled, leading and trailing ones are
    // dropped.
    EXPECT_EQ(storedPathParts("\\A\\\\B/C\\"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(storedPathParts("\\").empty());
    EXPECT_EQ(joinStoredPath({"A", "B"}), "\\A\\B");
    EXPECT_EQ(joinStoredPath({}), "\\");
    EXPECT_EQ(joinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
}

// A byte outside valid UTF-8 becomes the lone surrogate U+DC00 plus the byte, so FF turns into
// U+DCFF and back. ED B3 BF would decode to that same U+DCFF and return as the single byte FF,
// which is why it is escaped byte by byte.
TEST(PathCodec, NativePathsCrossUtf16ByteForByte)
{
    struct Case { const char *fault; std::string native; std::u16string text; };
    const Case cases[] = {
        {"plain ASCII", "/tmp/a.exe", u"/tmp/a.exe"},
        {"valid UTF-8 decodes", "/tmp/\xC3\xA9t\xC3\xA9", u"/tmp/\u00E9t\u00E9"},
        {"four-byte UTF-8 becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a stray byte is escaped", "bad\xFFname.exe", u"bad\xDCFFname.exe"},
        {"a Latin-1 name", "caf\xE9", u"caf\xDCE9"},
        {"a truncated sequence", "a\xC3", u"a\xDCC3"},
        {"an overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
        {"an encoded surrogate is no UTF-8", "\xED\xB3\xBF", u"\xDCED\xDCB3\xDCBF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(nativePathToUtf16(c.native), c.text);
        EXPECT_EQ(utf16ToNativePath(c.text), c.native);
    }
}

TEST(PathCodec, EveryByteSurvivesTheRoundTrip)
{
    // Bytes 1 to 255 in rising order never form a whole multi-byte sequence, so those from 0x80 up
    // all take the escape.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    all += "\xE2\x82\xAC\xE2\x82";  // a whole sequence and a cut one
    EXPECT_EQ(utf16ToNativePath(nativePathToUtf16(all)), all);
    // Neither surrogate stands for an escaped byte: D800 is a high one and DC10 lies below DC80.
    // Each becomes U+FFFD, EF BF BD in UTF-8.
    EXPECT_EQ(utf16ToNativePath(u"\xD800x\xDC10"), "\xEF\xBF\xBDx\xEF\xBF\xBD") << "other lone surrogates";
}
