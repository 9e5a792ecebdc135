#include "base/PathCodec.h"

#include <gtest/gtest.h>

using namespace zelicon;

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
    EXPECT_FALSE(isAbsoluteStoredPath("x:"));
    EXPECT_FALSE(isAbsoluteStoredPath("1:\\x"));
    EXPECT_FALSE(isAbsoluteStoredPath(""));
    EXPECT_EQ(storedPathParts("\\A\\\\B/C\\"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(storedPathParts("\\").empty());
    EXPECT_EQ(joinStoredPath({"A", "B"}), "\\A\\B");
    EXPECT_EQ(joinStoredPath({}), "\\");
    EXPECT_EQ(joinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
}
