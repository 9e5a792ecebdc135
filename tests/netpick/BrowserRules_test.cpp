/*
 * Checks the browser's rules for addresses, titles and names as plain function calls, each fed
 * literal strings or lists and judged by what comes back, with no window open. Tables of cases run
 * under SCOPED_TRACE, so a failure names its row. The history tests follow one list: recordVisit
 * edits it in place, and storedHistory then gives the part worth keeping. Poked text goes through
 * two steps, first into lines, then into a title with pairs of address and name. No test depends
 * on what another left behind.
 */
#include "netpick/BrowserRules.h"

#include "ScopedLanguage.h"

#include <gtest/gtest.h>

namespace zelicon::netpick {
namespace {

TEST(BrowserRules, LoadedHistoryIsSortedIgnoringCaseAndKeepsEmptyEntries)
{
    EXPECT_EQ(loadedHistory({"http://b.example/", "", "HTTP://A.example/", "http://a.example/x", ""}),
              (QStringList{"", "", "HTTP://A.example/", "http://a.example/x", "http://b.example/"}));
    // Equal ignoring case: the stored order stays.
    EXPECT_EQ(loadedHistory({"http://Z.example/", "http://z.example/"}),
              (QStringList{"http://Z.example/", "http://z.example/"}));
}

TEST(BrowserRules, AVisitGoesToTheTop)
{
    struct Case {
        const char *fault;
        QStringList before;
        QString visit;
        QStringList after;
    };
    const Case cases[] = {
        {"a new address is inserted", {"http://a.example/", "http://b.example/"}, "http://c.example/",
         {"http://c.example/", "http://a.example/", "http://b.example/"}},
        {"a known address moves, its entry kept", {"http://a.example/", "HTTP://B.example/"}, "http://b.example/",
         {"HTTP://B.example/", "http://a.example/"}},
        {"the top entry stays alone", {"http://a.example/"}, "http://a.example/", {"http://a.example/"}},
        {"an empty box", {}, "http://a.example/", {"http://a.example/"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The visit changes the list it is given, so each row works on a copy of its constant
        // input.
        QStringList history = c.before;
        recordVisit(history, c.visit);
        EXPECT_EQ(history, c.after);
    }
}

TEST(BrowserRules, AHundredAddressesStoreTheFirst81)
{
    QStringList history;
    // The newest visit goes in front, so position 0 holds site99 and position 80, the last one
    // stored, holds site19 (99 - 80).
    for (int i = 0; i < 100; ++i)
        recordVisit(history, QStringLiteral("http://site%1.example/").arg(i));
    const QStringList stored = storedHistory(history);
    // Stops the test on a wrong size, because front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(stored.size(), kMaxStoredAddresses);
    EXPECT_EQ(stored, history.mid(0, 81));
    EXPECT_EQ(stored.front(), QStringLiteral("http://site99.example/"));
    EXPECT_EQ(stored.back(), QStringLiteral("http://site19.example/"));
}

TEST(BrowserRules, TitleAddsTheLocationNameWhenItIsNotBlank)
{
    EXPECT_EQ(browserWindowTitle(QStringLiteral("Red page")), QStringLiteral("Zel Web Icon Extractor 5 - Red page"));
    EXPECT_EQ(browserWindowTitle(QStringLiteral("  \t")), QStringLiteral("Zel Web Icon Extractor 5"));
    EXPECT_EQ(browserWindowTitle(QString()), QStringLiteral("Zel Web Icon Extractor 5"));
    // The name is translated and the number stays behind it. The location name is trimmed only to
    // decide whether it is blank: " x " is added as it came, hence two spaces after the dash.
    test::ScopedLanguage language("", "[Copyright]\nZel Web Icon Extractor=Zel Web-Symbolsammler\n");
    EXPECT_EQ(browserWindowTitle(QStringLiteral(" x ")), QStringLiteral("Zel Web-Symbolsammler 5 -  x "));
}

TEST(BrowserRules, TypedAddresses)
{
    // Nothing typed gives an empty optional, not an empty address, so a caller must test the
    // result before using it.
    EXPECT_FALSE(typedAddress(QString()));
    EXPECT_FALSE(typedAddress(QStringLiteral("   ")));
    EXPECT_EQ(typedAddress(QStringLiteral("www.example.org"))->toString(), QStringLiteral("http://www.example.org"));
    EXPECT_EQ(typedAddress(QStringLiteral(" https://a.example/x?y#z "))->toString(),
              QStringLiteral("https://a.example/x?y#z"));
    // A path from the root becomes a local file, and its "#" belongs to the file name. Read as a
    // fragment, it would cut the path to "/tmp/a".
    EXPECT_EQ(typedAddress(QStringLiteral("/tmp/a#b.html"))->toLocalFile(), QStringLiteral("/tmp/a#b.html"));
}

TEST(BrowserRules, PokedTextIsSplitIntoUtf8Lines)
{
    using namespace std::string_view_literals;
    // The view literal carries the bytes behind the NUL too, so it is the function that stops
    // there. CR LF, LF and a lone CR each end one line.
    EXPECT_EQ(pokedLines("Title\r\nhttp://a.example/1.png\nName\r\0ignored"sv),
              (QStringList{"Title", "http://a.example/1.png", "Name"}));
    // A break ends a line and does not open another: two breaks give the text and one empty line,
    // not two.
    EXPECT_EQ(pokedLines("Gr\xc3\xbc\xc3\x9f\xe4\xb8\xad\r\n\r\n"sv),
              (QStringList{QString::fromUtf8("Gr\u00fc\u00df\u4e2d"), ""}));
    EXPECT_TRUE(pokedLines(""sv).isEmpty());
    // A break inside a line travels escaped and comes back in its line.
    EXPECT_EQ(pokedLines("Two\xED\xB0\x8Alines\r\n/x/a\xED\xB0\x8D.png\r\n"sv),
              (QStringList{"Two\nlines", "/x/a\r.png"}));
}

TEST(BrowserRules, PokedLinesPairAddressesWithNames)
{
    // Without even a title there is no hand-over at all, while a title alone is a valid one with
    // no images.
    EXPECT_FALSE(pokedImages({}));
    const std::optional<PokedImages> titleOnly = pokedImages({"Title"});
    ASSERT_TRUE(titleOnly);
    EXPECT_EQ(titleOnly->title, QStringLiteral("Title"));
    EXPECT_TRUE(titleOnly->images.empty());
    // A title, an address with its name, and a second address without one.
    const std::optional<PokedImages> four = pokedImages({"Title", "http://a.example/1.png", "Name", "http://a.example/2.png"});
    ASSERT_TRUE(four);
    // The fourth line is an address whose name is missing, so that pair is dropped. Five lines
    // make two pairs: one title, then (5 - 1) / 2.
    ASSERT_EQ(four->images.size(), 1u);
    EXPECT_EQ(four->images[0].first, QStringLiteral("http://a.example/1.png"));
    EXPECT_EQ(four->images[0].second, QStringLiteral("Name"));
    EXPECT_EQ(pokedImages({"T", "a", "A", "b", "B"})->images.size(), 2u);
}

TEST(BrowserRules, ImageNamesComeFromTheAddresssLastSegment)
{
    struct Case {
        const char *address;
        QString name;
    };
    // Query and fragment go, escapes are decoded and only the last extension is cut. Where nothing
    // printable is left the name is "image" plus the number passed, here 7; ".png" has nothing
    // before its dot and stays whole.
    const Case cases[] = {
        {"http://a.example/dir/star.png?x=1#f", "star"},
        {"http://a.example/dir/two%20words.tar.gz", "two words.tar"},
        {"http://a.example/dir/%0D%0Abad%07.png", "bad"},
        {"http://a.example/", "image7"},
        {"http://a.example/.png", ".png"},
        {"http://a.example/%0A.png", "image7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(imageDisplayName(QUrl(QString::fromLatin1(c.address)), 7), c.name);
    }
    EXPECT_EQ(imageDisplayName(QUrl(QStringLiteral("http://a.example/") + QString(300, QLatin1Char('x'))), 1).size(), 100);
}

TEST(BrowserRules, FavoriteFileNamesStayInsideTheirFolder)
{
    struct Case {
        const char *fault;
        QString title;
        QString host;
        std::string name;
    };
    // Slashes and line breaks are dropped anywhere, dashes and dots only at the start, so "rm -rf"
    // keeps its inner dash. A title with nothing left falls back to the host, and without a host
    // to "Favorite".
    const Case cases[] = {
        {"a plain title", "Red page", "a.example", "Red page"},
        {"a way up and a line break", "../x\r\nURL=javascript:a", "a.example", "xURL=javascript:a"},
        {"leading dashes and dots", "-.-rm -rf", "a.example", "rm -rf"},
        {"only dots", "...", "a.example", "a.example"},
        {"blank", "  ", "", "Favorite"},
        {"a slash", "a/b", "h", "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(favoriteFileName(c.title, c.host), c.name);
    }
    // 200 bytes at most, cut between characters (each "é" is two bytes).
    const std::string cut = favoriteFileName(QString(150, QChar(0xE9)), "h");
    EXPECT_EQ(cut.size(), 200u);
    EXPECT_TRUE(QString::fromStdString(cut) == QString(100, QChar(0xE9)));
    // A break that survived would put the text after it on a line of its own, as a second URL
    // entry.
    EXPECT_EQ(favoriteAddress(QUrl(QStringLiteral("http://a.example/x\r\nURL=javascript:a"))).find('\n'), std::string::npos);
}

TEST(BrowserRules, RootIsRefusedOnlyWithTheSandbox)
{
    EXPECT_FALSE(mustRefuseRoot(false, false, {}));
    EXPECT_TRUE(mustRefuseRoot(true, false, {}));
    // Only the exact argument counts: "--no-sandboxes" does not switch the sandbox off, while
    // "--no-sandbox" does so even after an address.
    EXPECT_TRUE(mustRefuseRoot(true, false, {"--no-sandboxes", "x"}));
    EXPECT_FALSE(mustRefuseRoot(true, true, {}));
    EXPECT_FALSE(mustRefuseRoot(true, false, {"http://a.example/", "--no-sandbox"}));
}

} // namespace
} // namespace zelicon::netpick
