// The update check's decisions without widgets: what a document offers, how it is shown, the progress
// percentage and where the document is.

#include "core/ui/UpdateRules.h"

#include "core/config/IniFile.h"
#include "core/ui/Product.h"

#include "ScopedLanguage.h"
#include "TestSupport.h"

#include <limits>

namespace zelicon {
namespace {

// Parses the lines as the English section of an update document, so each table row gives only the
// keys it is about.
UpdateOffer offer(const std::string &lines)
{
    return readUpdateOffer(IniFile::fromText("[English]\n" + lines), "English");
}

TEST(UpdateRules, VersionsAndTheirTexts)
{
    struct Case {
        const char *fault;
        std::string lines;
        QString software;
        bool bold;
    };
    // The running version is 5.0. The major number decides first, so 4.99 is older. A minor of 1
    // is multiplied by 10 and shown as 5.10, while 12 stays as it is. The lowest 32-bit minor
    // times 10 is -21474836480, which needs 64 bits. A major too large for 32 bits reads as 0 and
    // so counts as an old version.
    const Case cases[] = {
        {"minor 1 is scaled to 10", "Version_Major=5\nVersion_Minor=1", "ZelIcon Pro 5.10 is now available", true},
        {"minor 12 stays", "Version_Major=5\nVersion_Minor=12", "ZelIcon Pro 5.12 is now available", true},
        {"the running version", "Version_Major=5\nVersion_Minor=0", "You have the latest version of ZelIcon Pro", false},
        {"an older major", "Version_Major=4\nVersion_Minor=99", "You have the latest version of ZelIcon Pro", false},
        {"a newer major", "Version_Major=6\nVersion_Minor=0", "ZelIcon Pro 6.0 is now available", true},
        {"signed comparison", "Version_Major=-1\nVersion_Minor=99", "You have the latest version of ZelIcon Pro", false},
        {"no keys", "", "You have the latest version of ZelIcon Pro", false},
        {"major past 32 bits reads as 0", "Version_Major=99999999999\nVersion_Minor=5",
         "You have the latest version of ZelIcon Pro", false},
        {"the lowest minor scaled in 64 bits", "Version_Major=6\nVersion_Minor=-2147483648",
         "ZelIcon Pro 6.-21474836480 is now available", true},
        {"the highest numbers", "Version_Major=2147483647\nVersion_Minor=2147483647",
         "ZelIcon Pro 2147483647.2147483647 is now available", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const UpdateDisplay shown = describeUpdate(offer(c.lines));
        EXPECT_EQ(shown.software, c.software);
        EXPECT_EQ(shown.softwareBold, c.bold);
        // The link to the program is shown exactly when the text is bold, that is, when a newer
        // version is offered.
        EXPECT_EQ(shown.softwareLinkShown, c.bold);
    }
}

TEST(UpdateRules, DownloadsAreaAndLinks)
{
    struct Case {
        const char *fault;
        std::string lines;
        QString downloads;
        QString softwareAddress;
        bool downloadsShown;
        QString downloadsAddress;
    };
    // Only the icon count gets thousands separators, and a count of 0 gives no digits, which
    // leaves two spaces in the text. Blanks around an address are removed. The downloads link
    // appears in the rows that give an IconDownURL, even where the address is refused; it then
    // stays empty, so the link leads nowhere.
    const Case cases[] = {
        {"counts and addresses",
         "Version_Major=6\nLibCount=12\nIconCount=1234567\nDownURL=http://a.example/new\nIconDownURL= https://a.example/icons ",
         "12 icon libraries, 1,234,567 icons", "http://a.example/new", true, "https://a.example/icons"},
        {"no digits for zero icons", "Version_Major=6\nLibCount=3\nIconCount=0", "3 icon libraries,  icons", "", false, ""},
        {"a blank program address keeps its link inert", "Version_Major=6\nDownURL=\nIconDownURL=http://a.example/i",
         "0 icon libraries,  icons", "", true, "http://a.example/i"},
        {"a local file is never a live link", "Version_Major=6\nDownURL=file:///etc/passwd\nIconDownURL=file:///etc/passwd",
         "0 icon libraries,  icons", "", true, ""},
        {"mail is not offered from the web either", "Version_Major=6\nDownURL=mailto:a@b.example",
         "0 icon libraries,  icons", "", false, ""},
        {"the highest counts", "LibCount=2147483647\nIconCount=2147483647",
         "2147483647 icon libraries, 2,147,483,647 icons", "", false, ""},
        {"negative counts", "LibCount=-3\nIconCount=-1234", "-3 icon libraries, -1,234 icons", "", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const UpdateDisplay shown = describeUpdate(offer(c.lines));
        EXPECT_EQ(shown.downloads, c.downloads);
        EXPECT_EQ(shown.softwareAddress, c.softwareAddress);
        EXPECT_EQ(shown.downloadsLinkShown, c.downloadsShown);
        EXPECT_EQ(shown.downloadsAddress, c.downloadsAddress);
    }
}

TEST(UpdateRules, SectionFollowsTheLanguage)
{
    EXPECT_EQ(updateSection(), "English");  // no language in use
    {
        // A language is in use here but gives no LangCode, which counts the same as a blank one.
        test::ScopedLanguage language("");
        EXPECT_EQ(updateSection(), "English");
    }
    {
        test::ScopedLanguage language("", "LangCode= \n");
        EXPECT_EQ(updateSection(), "English");
    }
    {
        test::ScopedLanguage language("", "LangCode=de\n");
        EXPECT_EQ(updateSection(), "de");
    }
}

TEST(UpdateRules, AddressFromTheConfigurationFile)
{
    test::ScratchFolder dir;
    // A missing file and a blank URL both lead to the built-in address.
    EXPECT_EQ(updateAddress(dir.file("missing.ini")), kUpdateAddress);
    EXPECT_EQ(std::string(kUpdateAddress).rfind("https://", 0), 0u);
    EXPECT_TRUE(std::string(kUpdateAddress).ends_with("/update/zeliconpro.ini"));
    test::writeFile(dir.file("blank.ini"), "[Update]\nURL=  \n");
    EXPECT_EQ(updateAddress(dir.file("blank.ini")), kUpdateAddress);
    // Section and key are found whatever their case, and blanks around the value are dropped. The
    // URL in the other section must not be picked up.
    test::writeFile(dir.file("set.ini"), "[Other]\nURL=x\n[update]\nurl = http://127.0.0.1:8/update/zeliconpro.ini\n");
    EXPECT_EQ(updateAddress(dir.file("set.ini")), "http://127.0.0.1:8/update/zeliconpro.ini");
}

TEST(UpdateRules, PercentIsTruncatedAndCapped)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t received, total;
        int percent;
    };
    // A total of 0 or -1 gives 0 percent instead of a division by zero or a negative result. 999
    // of 1000 is 99.9 and is cut to 99, so 100 appears only when everything has arrived, and 5000
    // of 1000 is capped at 100. The rows near the 64-bit maximum would overflow if the received
    // bytes were simply multiplied by 100; half of that odd maximum is just under 50 percent,
    // hence 49.
    const Case cases[] = {
        {0, 0, 0}, {500, 0, 0}, {500, -1, 0}, {0, 1000, 0}, {999, 1000, 99}, {1000, 1000, 100},
        {5000, 1000, 100}, {kMax / 2, kMax, 49}, {kMax - 1, kMax, 99}, {std::int64_t(3) << 40, std::int64_t(4) << 40, 75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.total));
        EXPECT_EQ(downloadPercent(c.received, c.total), c.percent);
    }
    // The default limit is 64 * 1024 * 1024 = 67,108,864 bytes.
    EXPECT_EQ(downloadTooLargeText(kDefaultDownloadLimitBytes), "The download is larger than 67,108,864 bytes.");
}

} // namespace
} // namespace zelicon
