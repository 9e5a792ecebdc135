// The mail starter's guard on the recipient; the mail itself is tested through the send-to targets.

#include "platform/MailStarter.h"

#include "StandInMailer.h"

namespace zelicon {
namespace {

TEST(MailStarter, RecipientsThatCannotBeHandedOver)
{
    struct Case {
        const char *fault;
        std::string address;
        bool acceptable;
    };
    // "-x@y" does contain an @, so only its leading dash rules it out. Blanks around an address
    // are tolerated, but control characters inside one are not.
    const Case cases[] = {
        {"an address", "support@zelicon.example", true},
        {"blanks around it", " support@zelicon.example ", true},
        {"read as an option", "-x@y", false},
        {"no @", "support", false},
        {"line break", "a@b\nc", false},
        {"tab", "a@b\tc", false},
        {"delete character", "a@b\x7f", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(isAcceptableMailAddress(c.address), c.acceptable);
    }
}

TEST(MailStarter, RefusedRecipientNeverReachesTheMailProgram)
{
    ZELICON_REQUIRE_TOOL("xdg-email");
    test::StandInMailer mailer;
    test::ScratchFolder dir;
    test::writeFile(dir.file("Games.icl"), "x");
    // The last address has an @ and no leading dash; its line break would start a Bcc header of
    // its own.
    for (const char *address : {"--help", "nobody", "a@b\r\nBcc: c@d"}) {
        SCOPED_TRACE(address);
        std::string error;
        EXPECT_FALSE(startMail({"s", "b", dir.file("Games.icl"), address}, error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(mailer.received().empty());

    std::string error;
    // A recipient of blanks only counts as none: the mail starts with an empty recipient instead
    // of being refused.
    EXPECT_TRUE(startMail({"s", "b", dir.file("Games.icl"), "   "}, error)) << error;
    // Exactly one mail, so none of the three refused ones has turned up in the meantime.
    ASSERT_EQ(mailer.received().size(), 1u);
    EXPECT_EQ(mailer.received()[0].recipient(), "");
}

} // namespace
} // namespace zelicon
