/*
 * Runs the favourites tree against real folders on disk and checks what it lists, what it leaves
 * out and which error text it keeps. Most tests write a fixture tree under a scratch home, point
 * ZELICON_HOME at it, then scan a root node and look at its folders, items and Links pointer.
 * Others add single files or folders without a scan, or give the root an explicit path. The last
 * one passes file names and texts straight to the address reader, with no disk involved.
 */
#include "netpick/uFavorites.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include "base/AppPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScratchFolder;
using test::writeFile;

// The line end is a parameter so that the same shortcut can be written with CR LF or with LF
// alone.
std::string shortcut(const std::string &urlLine, const char *end = "\n")
{
    return std::string("[InternetShortcut]") + end + urlLine + end;
}

// The favourites as a user gathers them: shortcuts copied from Windows (CR LF) and written here (LF),
// links dropped from a desktop, stray files, and the things a scan must step over without following.
void writeFixtureTree(const std::string &root)
{
    fs::create_directories(root + "/News");
    fs::create_directories(root + "/links");
    fs::create_directories(root + "/loop");
    writeFile(root + "/Alpha.url", shortcut("URL=https://alpha.example/", "\r\n"));
    // These two names differ only in case, so the fixture needs a file system that tells them
    // apart.
    writeFile(root + "/A.url", shortcut("URL=https://upper.example/"));
    writeFile(root + "/a.url", shortcut("URL=https://lower.example/"));
    writeFile(root + "/blanks.url", shortcut("URL=  https://blanks.example/ \t"));
    // Nothing but blanks counts as no address, whereas blanks.url above has an address and keeps
    // the blanks round it.
    writeFile(root + "/blank.url", shortcut("URL=   "));
    // The single byte E9 is "é" in Windows-1252 and is not valid UTF-8 here; the scan test expects
    // it converted to the two bytes C3 A9.
    writeFile(root + "/cp1252.url", shortcut("URL=https://caf\xE9.example/", "\r\n"));
    writeFile(root + "/X.URL", "[internetshortcut]\r\nurl=https://upper-case.example/\r\n");
    // The address comes first and is well formed; the padding alone takes the file over the limit,
    // so it must be refused for its size and not read in part.
    writeFile(root + "/big.url", shortcut("URL=https://big.example/") + std::string(kMaxLinkFileBytes, ';'));
    writeFile(root + "/notes.txt", shortcut("URL=https://not-a-link.example/"));
    // The file holds a backslash and an "s", the desktop entry escape for a blank, so the address
    // read from it ends in a blank.
    writeFile(root + "/Web.desktop",
              "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Web\nURL=https://web.example/\\s\n");
    writeFile(root + "/app.desktop", "[Desktop Entry]\nType=Application\nName=App\nExec=app %u\n");
    // Shares its stem with the "links" folder, to show that a file is never taken for the Links
    // folder.
    writeFile(root + "/links.url", shortcut("URL=https://links-file.example/"));
    writeFile(root + "/News/daily.url", shortcut("URL=https://daily.example/"));
    writeFile(root + "/News/nourl.url", "[InternetShortcut]\nIconIndex=0\n");
    writeFile(root + "/links/Home.url", shortcut("URL=https://home.example/"));
    fs::create_directory_symlink(root + "/News", root + "/linked");
    // The target is relative to "loop", so "up" leads back to the root, and following it would go
    // round in circles.
    fs::create_directory_symlink("..", root + "/loop/up");
    // Opening a FIFO for reading waits for a writer, so a scan that opened it before checking the
    // file type would hang. ASSERT_EQ returns from the function on failure, which requires the
    // function to return void.
    ASSERT_EQ(mkfifo((root + "/x.url").c_str(), 0600), 0);
}

// Keeps the node's own order, so comparing the result with a list also checks the sorting.
std::vector<std::string> folderNames(const TFavorite &node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.FolderCount(); ++i)
        names.push_back(node.GetFolder(i)->Name);
    return names;
}

std::vector<std::string> itemNames(const TFavorite &node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.ItemCount(); ++i)
        names.push_back(node.GetItem(i)->Name);
    return names;
}

// Compares names exactly, case included, and gives null when there is no such item.
const TFavoriteItem *findItem(const TFavorite &node, const std::string &name)
{
    for (int i = 0; i < node.ItemCount(); ++i) {
        if (node.GetItem(i)->Name == name)
            return node.GetItem(i);
    }
    return nullptr;
}

// The whole tree as text: folders first, then items with their addresses and each node's last error.
std::string dump(const TFavorite &node, const std::string &indent = {})
{
    // The error text is part of the line, so two equal dumps mean equal errors as well as equal
    // names and addresses.
    std::string out = indent + "[" + node.Name + "] " + node.LastError + "\n";
    for (int i = 0; i < node.FolderCount(); ++i)
        out += dump(*node.GetFolder(i), indent + "  ");
    for (int i = 0; i < node.ItemCount(); ++i)
        out += indent + "  " + node.GetItem(i)->Name + " = " + node.GetItem(i)->URL + "\n";
    return out;
}

class FavoritesTest : public ::testing::Test {
protected:
    // Only names the path and creates nothing; the AddFolder test depends on the folder being
    // absent at first.
    std::string favorites() const { return m_home.file("Favorites"); }

    // Must stay declared before m_setHome, whose initialiser reads this folder's path. Members are
    // destroyed in reverse order, so the override also ends before the folder object does.
    ScratchFolder m_home;
    ScopedEnv m_setHome{"ZELICON_HOME", m_home.path().c_str()};
};

TEST_F(FavoritesTest, ScanReadsTheTreeInSortedOrderAndStepsOverWhatIsNoFavourite)
{
    writeFixtureTree(favorites());
    // With no parent and an empty name, the root takes its path from ZELICON_HOME.
    TFavorite root(nullptr, "");
    EXPECT_EQ(root.GetPath(), favorites());
    root.Scan();

    // No "linked" (a symbolic link to a folder) and no FIFO "x.url"; "notes.txt" is no link file.
    EXPECT_EQ(folderNames(root), (std::vector<std::string>{"links", "loop", "News"}));
    // Sorting ignores case first, or "X.URL" would come before "a.url"; names equal but for case,
    // such as "A.url" and "a.url", still have a fixed order.
    EXPECT_EQ(itemNames(root), (std::vector<std::string>{"A.url", "a.url", "Alpha.url", "blanks.url",
                                                         "cp1252.url", "links.url", "Web.desktop", "X.URL"}));
    ASSERT_NE(root.Links, nullptr);
    EXPECT_EQ(root.Links->Name, "links");
    EXPECT_EQ(itemNames(*root.Links), std::vector<std::string>{"Home.url"});
    // Folder 1 is "loop", whose sole entry is the symbolic link.
    EXPECT_EQ(root.GetFolder(1)->FolderCount(), 0) << "the link loop is not followed";

    const struct {
        const char *name;
        const char *url;
    } addresses[] = {
        {"Alpha.url", "https://alpha.example/"},
        {"A.url", "https://upper.example/"},
        {"a.url", "https://lower.example/"},
        {"blanks.url", "  https://blanks.example/ \t"},
        {"cp1252.url", "https://caf\xC3\xA9.example/"},
        {"X.URL", "https://upper-case.example/"},
        {"Web.desktop", "https://web.example/ "},
        {"links.url", "https://links-file.example/"},
    };
    for (const auto &a : addresses) {
        SCOPED_TRACE(a.name);
        const TFavoriteItem *item = findItem(root, a.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->URL, a.url);
    }

    // The root left out "app.desktop", "big.url" (too large to be a link) and "blank.url", "News" left out
    // "nourl.url"; the Links folder left out nothing.
    EXPECT_EQ(root.LastError, "URL is empty");
    // Each node keeps its own text: "News" has one because of nourl.url, while Links stays empty
    // although its parent has an error.
    EXPECT_EQ(root.GetFolder(2)->LastError, "URL is empty");
    EXPECT_EQ(itemNames(*root.GetFolder(2)), std::vector<std::string>{"daily.url"});
    EXPECT_EQ(root.Links->LastError, "");
    EXPECT_EQ(root.GetFolder(2)->GetPath(), favorites() + "/News");
    EXPECT_EQ(root.GetFolder(2)->Parent, &root);
}

// A fresh root for each name keeps one failure from hiding behind another. AddItem works without a
// scan before it, and a FIFO or a missing file ends in the same text as a file with no address.
TEST_F(FavoritesTest, EachLeftOutFileSetsTheNodesText)
{
    writeFixtureTree(favorites());
    const char *leftOut[] = {"blank.url", "big.url", "app.desktop", "x.url", "missing.url"};
    for (const char *name : leftOut) {
        SCOPED_TRACE(name);
        TFavorite root(nullptr, "");
        EXPECT_FALSE(root.AddItem(name));
        EXPECT_EQ(root.LastError, "URL is empty");
        EXPECT_EQ(root.ItemCount(), 0);
    }
}

TEST_F(FavoritesTest, NamesDifferingOnlyInCaseAreTwoFavourites)
{
    writeFixtureTree(favorites());
    TFavorite root(nullptr, "");
    root.Scan();
    EXPECT_TRUE(root.HasItem("A.url"));
    EXPECT_TRUE(root.HasItem("a.url"));
    EXPECT_FALSE(root.HasItem("ALPHA.URL"));
    EXPECT_TRUE(root.HasFolder("News"));
    EXPECT_FALSE(root.HasFolder("news"));

    // Alpha.url is valid but already listed, so it is refused with a different text from that of
    // an unreadable link.
    EXPECT_FALSE(root.AddItem("Alpha.url"));
    EXPECT_EQ(root.LastError, "This URL is already exists");
}

TEST_F(FavoritesTest, RescansFollowTheDisk)
{
    writeFixtureTree(favorites());
    TFavorite root(nullptr, "");
    root.Scan();
    const std::string first = dump(root);
    // A second scan must replace the lists; adding to them would double each entry or set the
    // "already exists" text, and the dumps would differ.
    root.Scan();
    EXPECT_EQ(dump(root), first);

    fs::remove(favorites() + "/Alpha.url");
    root.Scan();
    EXPECT_EQ(findItem(root, "Alpha.url"), nullptr);
    EXPECT_NE(findItem(root, "a.url"), nullptr);
    ASSERT_NE(root.Links, nullptr);

    fs::remove_all(favorites() + "/links");
    root.Scan();
    // The pointer has to be cleared once its folder is gone, since it would otherwise refer to a
    // node of the earlier scan. The links.url item remains and does not take its place.
    EXPECT_EQ(root.Links, nullptr);
    EXPECT_NE(findItem(root, "links.url"), nullptr);
}

TEST_F(FavoritesTest, LinksFolderOfTwoWordsMatchesInAnyCase)
{
    fs::create_directories(favorites() + "/quick LINKS");
    fs::create_directories(favorites() + "/Links");
    writeFile(favorites() + "/quick LINKS/Home.url", shortcut("URL=https://home.example/"));
    TFavorite root(nullptr, "");
    // Set before the scan, because the scan is what fills Links. The blanks at the ends are
    // ignored and case does not matter, so "quick LINKS" matches, and the folder named plain
    // "Links" is passed over.
    root.LinksFolderName = " Quick Links ";
    root.Scan();
    ASSERT_NE(root.Links, nullptr);
    EXPECT_EQ(root.Links->Name, "quick LINKS");
    EXPECT_EQ(root.Links->ItemCount(), 1);
}

TEST_F(FavoritesTest, RootEndingInSlashGivesChildPathsWithoutDoubleSlash)
{
    writeFixtureTree(favorites());
    // This constructor takes the path as given and keeps the final slash; the child path must then
    // be joined without adding a second one.
    TFavorite root(favorites() + "/");
    EXPECT_EQ(root.GetPath(), favorites() + "/");
    root.Scan();
    ASSERT_EQ(root.FolderCount(), 3);
    EXPECT_EQ(root.GetFolder(2)->GetPath(), favorites() + "/News");
    EXPECT_EQ(root.GetFolder(2)->ItemCount(), 1);
    EXPECT_NE(findItem(root, "Alpha.url"), nullptr);
}

TEST_F(FavoritesTest, AddFolderCreatesTheFolderEvenWithoutTheRoot)
{
    TFavorite root(nullptr, "");
    // Scanning a root that does not exist gives an empty tree and must not create the folder; only
    // AddFolder below does that, making the root along with "Work".
    root.Scan();
    EXPECT_EQ(root.FolderCount() + root.ItemCount(), 0);
    EXPECT_FALSE(fs::exists(favorites()));

    TFavorite *made = root.AddFolder("Work");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(fs::is_directory(favorites() + "/Work"));
    EXPECT_EQ(made->GetPath(), favorites() + "/Work");
    EXPECT_EQ(root.FolderCount(), 1);

    // "Work" is in the node's list by now, so the second call is refused and the list keeps one
    // entry.
    EXPECT_EQ(root.AddFolder("Work"), nullptr);
    EXPECT_EQ(root.LastError, "This folder is already exists");
    EXPECT_EQ(root.FolderCount(), 1);

    // A folder already on disk is taken as it is.
    fs::create_directories(favorites() + "/Old");
    // The root was not scanned after "Old" was made, so the folder is on disk but not in the list,
    // and only a listed name is refused.
    EXPECT_NE(root.AddFolder("Old"), nullptr);
}

TEST_F(FavoritesTest, AddFolderThatCannotBeMadeFails)
{
    writeFile(m_home.file("plain"), "no folder");
    // The root "ok" does not exist either, but a missing root alone is no obstacle, so those two
    // rows fail because of their names. The name ".." would otherwise lead to a folder that does
    // exist, above the root.
    const struct {
        const char *fault;
        std::string rootPath;
        std::string name;
    } cases[] = {
        {"below a plain file", m_home.file("plain"), "sub"},
        {"name holding a slash", m_home.file("ok"), "a/b"},
        {"name of the parent", m_home.file("ok"), ".."},
        {"root without a path", "", "sub"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        TFavorite root(c.rootPath);
        EXPECT_EQ(root.AddFolder(c.name), nullptr);
        EXPECT_EQ(root.LastError, "Create favorite folder failed");
        EXPECT_EQ(root.FolderCount(), 0);
    }
}

TEST_F(FavoritesTest, NestingDeeperThanTheLimitIsNotRead)
{
    std::string path = favorites();
    // Two levels more than the limit, so the count below can only come out right if the scan stops
    // by itself.
    for (int i = 0; i < kMaxFavoriteDepth + 2; ++i)
        path += "/d";
    fs::create_directories(path);
    TFavorite root(nullptr, "");
    root.Scan();
    int depth = 0;
    // Follows the single child of each node and counts the steps, so the root is not counted: the
    // deepest node listed is kMaxFavoriteDepth levels below it and shows no folders of its own.
    for (const TFavorite *node = &root; node->FolderCount() > 0; node = node->GetFolder(0))
        ++depth;
    EXPECT_EQ(depth, kMaxFavoriteDepth);
}

TEST(Favorites, PlainAddressFileOfGettextHoldsNoShortcut)
{
    // gettext ships teams.url files holding an address line with no [InternetShortcut] section.
    const std::string folder = "/usr/share/gettext/projects/TP";
    if (!fs::exists(folder + "/teams.url"))
        GTEST_SKIP() << "gettext's teams.url is not installed (scripts/setup-debian.sh)";
    TFavorite root(folder);
    root.Scan();
    EXPECT_EQ(root.ItemCount(), 0);
    EXPECT_EQ(root.LastError, "URL is empty");
    // Adding the file by name must refuse it as the scan did, so both ways apply the same test for
    // a shortcut.
    EXPECT_FALSE(root.AddItem("teams.url"));
}

TEST(Favorites, LinkFileAddressByKind)
{
    // The extension decides how the text is read, in either case, as "w.DESKTOP" shows. An empty
    // address means that the text holds no link: a key counts only in its proper section, and a
    // desktop entry needs Type=Link as well. Of two URL keys the first is used, and quotes stay
    // part of the address.
    const struct {
        const char *fault;
        const char *fileName;
        const char *text;
        const char *address;
    } cases[] = {
        {"quotes kept as they stand", "q.url", "[InternetShortcut]\nURL=\"https://q.example/\"\n",
         "\"https://q.example/\""},
        {"first URL key wins", "d.url", "[InternetShortcut]\nURL=https://1.example/\nURL=https://2.example/\n",
         "https://1.example/"},
        {"URL of another section", "s.url", "[Other]\nURL=https://x.example/\n", ""},
        {"desktop link in upper case extension", "w.DESKTOP", "[Desktop Entry]\nType=Link\nURL=https://w.example/\n",
         "https://w.example/"},
        {"desktop entry without type", "t.desktop", "[Desktop Entry]\nURL=https://t.example/\n", ""},
        {"desktop link key of another group", "g.desktop", "[Desktop Action x]\nType=Link\nURL=https://g.example/\n",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(linkFileAddress(c.fileName, c.text), c.address);
    }
}

} // namespace
} // namespace zelicon::netpick
