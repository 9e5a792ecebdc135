/*
 * Checks what the help, home page and support mail commands hand to the URL starter, which a
 * recorder replaces here, when the language file supplies the texts and addresses.
 */
#include "core/ui/HelpLinks.h"

#include "RecordingUrlStarter.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"

#include "base/AppPaths.h"

#include <gtest/gtest.h>

namespace zelicon {
namespace {

TEST(HelpLinks, MailLinkMakesEveryPercentAnEqualsSign)
{
    // Both the translated subject and the replaced address contain a percent sign, and each
    // becomes an equals sign in the link.
    test::ScopedLanguage language("About=100% about\n", "[URLs]\nsupport@zelicon.example=help%desk@example.org\n");
    EXPECT_EQ(supportMailLink(), "mailto:help=desk@example.org?subject=100= about ZelIcon Pro 5");
    test::RecordingUrlStarter opener;
    sendSupportMail();
    EXPECT_EQ(opener.started, std::vector<std::string>{supportMailLink()});
}

TEST(HelpLinks, ALanguageFileCannotRedirectOutsideTheWeb)
{
    struct Case {
        const char *fault;
        const char *urls;
        void (*command)();
    };
    // In each row the language file replaces a built-in address with one that must be refused.
    const Case cases[] = {
        {"home page as a local file", "https://www.zelicon.example/=file:///etc/passwd\n", openHomePage},
        {"home page as a script", "https://www.zelicon.example/=javascript:x\n", openHomePage},
        {"help outside the program folder", "brill35.chm::/index.htm=../../etc/passwd::/x\n", openHelpFile},
        {"help as an absolute path", "brill35.chm::/index.htm=/etc/passwd::/x\n", openHelpFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::ScopedLanguage language("", std::string("[URLs]\n") + c.urls);
        test::RecordingUrlStarter opener;
        c.command();
        // Nothing at all is started, so a refused replacement does not fall back to the built-in
        // address.
        EXPECT_TRUE(opener.started.empty());
    }
}

TEST(HelpLinks, HelpOpensTheProgramFoldersFileOnly)
{
    test::ScopedLanguage language("");
    test::RecordingUrlStarter opener;
    openHelpFile();
    // The help file does not exist yet, so the command does nothing until the file is written
    // below.
    EXPECT_TRUE(opener.started.empty());
    test::writeFile(AppPaths::programFile("brill35.chm"), "help");
    openHelpFile();
    EXPECT_EQ(opener.started, std::vector<std::string>{AppPaths::programFile("brill35.chm")});
}

} // namespace
} // namespace zelicon
