// Script ("javascript:") addresses: recognised however the engine would read them, never navigated to from
// the address box, and left out of the favourites like a link file without an address.

#include "netpick/BrowserRules.h"
#include "netpick/uFavorites.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelicon::netpick {
namespace {

TEST(ScriptAddresses, AreRecognisedAsTheEngineReadsThem)
{
    struct Case {
        const char *address;
        bool isScript;
    };
    // The scheme counts whatever its case, after leading blanks and control characters, and with
    // tabs or line breaks inside it: "java", tab, "scr", newline, "ipt:" still spells it. A space
    // inside the word breaks it, the colon is required, and the word later in a path does not
    // count. The \x01 escape ends at the j, which is no hex digit; a letter from a to f there
    // would become part of it.
    const Case cases[] = {
        {"javascript:alert(1)", true},
        {"JavaScript:alert(1)", true},
        {"  \t\x01javascript:alert(1)", true},
        {"java\tscr\nipt:alert(1)", true},
        {"java\rscript:void 0", true},
        {"javascript:", true},
        {"javascript", false},
        {"javascrip:alert(1)", false},
        {"http://a.example/javascript:x", false},
        {"file:///tmp/javascript:x.html", false},
        {"/tmp/javascript:x.html", false},
        {"java script:alert(1)", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isScriptAddress(c.address), c.isScript);
    }
    // Typed into the address box, a script address goes nowhere; others still do.
    EXPECT_FALSE(typedAddress(QStringLiteral(" JAVASCRIPT:alert(document.domain)")));
    EXPECT_FALSE(typedAddress(QStringLiteral("java\tscript:alert(1)")));
    EXPECT_EQ(typedAddress(QStringLiteral("https://a.example/"))->toString(), QStringLiteral("https://a.example/"));
    EXPECT_EQ(typedAddress(QStringLiteral("/tmp/a.html"))->toLocalFile(), QStringLiteral("/tmp/a.html"));
}

TEST(ScriptAddresses, FavouritesLeaveThemOutLikeLinksWithoutAnAddress)
{
    test::ScratchFolder home;
    // The first favourites object below is given no path and has to find its folder under this
    // home, so the variable is set before it is built.
    test::ScopedEnv setHome{"ZELICON_HOME", home.path().c_str()};
    const std::string root = home.file("Favorites");
    std::filesystem::create_directories(root + "/Links");
    test::writeFile(root + "/Alert.url", "[InternetShortcut]\nURL=javascript:alert(1)\n");
    test::writeFile(root + "/Hidden.url", "[InternetShortcut]\nURL= \tJaVaScRiPt:alert(1)\n");
    test::writeFile(root + "/Desktop.desktop", "[Desktop Entry]\nType=Link\nURL=javascript:alert(1)\n");
    test::writeFile(root + "/Page.url", "[InternetShortcut]\nURL=file:///tmp/page.html\n");
    test::writeFile(root + "/Web.url", "[InternetShortcut]\nURL=https://a.example/\n");
    // The rule has to hold in subfolders too: of the two files in Links only Plain.url may remain.
    test::writeFile(root + "/Links/Scripted.url", "[InternetShortcut]\nURL=javascript:document.title='x'\n");
    test::writeFile(root + "/Links/Plain.url", "[InternetShortcut]\nURL=http://b.example/\n");

    TFavorite favorites(nullptr, "");
    favorites.Scan();
    std::vector<std::string> items;
    for (int i = 0; i < favorites.ItemCount(); ++i)
        items.push_back(favorites.GetItem(i)->Name + " = " + favorites.GetItem(i)->URL);
    EXPECT_EQ(items, (std::vector<std::string>{"Page.url = file:///tmp/page.html", "Web.url = https://a.example/"}));
    // A refused file does not end the scan: its reason stays in LastError although Page.url and
    // Web.url were added.
    EXPECT_EQ(favorites.LastError, "The address runs a script");
    ASSERT_TRUE(favorites.Links);
    ASSERT_EQ(favorites.Links->ItemCount(), 1);
    EXPECT_EQ(favorites.Links->GetItem(0)->Name, "Plain.url");

    // This object is not scanned, so it starts empty and the count of 0 shows that the refused
    // AddItem left nothing behind.
    TFavorite folder(root);
    EXPECT_FALSE(folder.AddItem("Alert.url"));
    EXPECT_EQ(folder.LastError, "The address runs a script");
    EXPECT_EQ(folder.ItemCount(), 0);
}

} // namespace
} // namespace zelicon::netpick
