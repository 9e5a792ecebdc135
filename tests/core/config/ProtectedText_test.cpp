/*
 * Checks that a text is protected with a key kept in the user's configuration folder and reads
 * back only with that key. The tests point XDG_CONFIG_HOME at a scratch folder, so the key file
 * made there is their own. protect() reports failure through its result and an error text, while
 * unprotect() tells three outcomes apart: protected, plain text without the marker, and
 * unreadable.
 */
#include "core/config/ProtectedText.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <filesystem>

using namespace zelicon;
using zelicon::test::ScopedEnv;
using zelicon::test::ScratchFolder;
using zelicon::test::writeFile;

TEST(ProtectedText, ReadsBackOnlyWithTheUsersKey)
{
    ScratchFolder folder;
    ScopedEnv configHome("XDG_CONFIG_HOME", folder.path().c_str());
    EXPECT_EQ(ProtectedText::keyFilePath(), folder.file("zelicon/secret.key"));
    std::string stored, error, clear;
    ASSERT_TRUE(ProtectedText::protect("p\xC3\xA4ss word, longer than one block of the keystream!", stored, error))
        << error;
    EXPECT_EQ(ProtectedText::unprotect(stored, clear), ProtectedText::Reading::Protected);
    EXPECT_EQ(clear, "p\xC3\xA4ss word, longer than one block of the keystream!");

    std::string again;
    ASSERT_TRUE(ProtectedText::protect("p\xC3\xA4ss word, longer than one block of the keystream!", again, error));
    EXPECT_EQ(again, stored);  // the same text keeps the same form

    struct Case { const char *fault; std::string stored; };
    std::string flipped = stored;
    // The marker "zpw1:" takes indexes 0 to 4, so index 9 lies in the encoded part. A and B are
    // both base64 characters, so the text still decodes and must fail at the tag instead.
    flipped[9] = flipped[9] == 'A' ? 'B' : 'A';  // inside the tag: every bit of it counts
    const Case unreadable[] = {
        {"edited", flipped},
        {"cut short", stored.substr(0, 12)},
        {"not base64", "zpw1:***"},
        {"empty payload", "zpw1:"},
    };
    for (const Case &c : unreadable) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(ProtectedText::unprotect(c.stored, clear), ProtectedText::Reading::Unreadable);
        // On the first pass the variable still holds the text read above, so this proves that a
        // failed read empties it.
        EXPECT_EQ(clear, "");
    }
    EXPECT_EQ(ProtectedText::unprotect("plain text", clear), ProtectedText::Reading::Clear);
    EXPECT_EQ(clear, "plain text");

    // Another user's key (another key file) neither reads it nor makes the same form.
    ScratchFolder other;
    // From here on the key comes from the second folder, which has none yet.
    ScopedEnv otherHome("XDG_CONFIG_HOME", other.path().c_str());
    EXPECT_EQ(ProtectedText::unprotect(stored, clear), ProtectedText::Reading::Unreadable);
    ASSERT_TRUE(ProtectedText::protect("p\xC3\xA4ss word, longer than one block of the keystream!", again, error));
    EXPECT_NE(again, stored);
}

TEST(ProtectedText, RefusesAKeyFileThatIsNotAKey)
{
    ScratchFolder folder;
    ScopedEnv configHome("XDG_CONFIG_HOME", folder.path().c_str());
    std::filesystem::create_directories(folder.file("zelicon"));
    // Five bytes cannot be a key. Replacing the file would make every text protected with the old
    // key unreadable, so protect() must fail and leave it.
    writeFile(folder.file("zelicon/secret.key"), "short");
    std::string stored, error;
    EXPECT_FALSE(ProtectedText::protect("x", stored, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(zelicon::test::readFile(folder.file("zelicon/secret.key")), "short");  // not replaced
}
