/*
 * Checks the small string and file helpers against fixed tables and real folders. The string
 * helpers run through tables of input and expected result, with SCOPED_TRACE naming the row that
 * fails. The helpers that touch the disk work in a ScratchFolder made inside the test, except the
 * temporary names, which land in TempFolder. Where a result holds the current date, the expected
 * value comes from the date tool, so an error in the tested code cannot hide in the expectation.
 */
#include "core/library/uCommon.h"

#include "TestSupport.h"

#include "base/TempFolder.h"
#include "base/TextUtil.h"

#include <filesystem>
#include <sys/stat.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {
// Today as "mmddyyyy", from date(1) rather than the code under test.
std::string today() { return trimmed(test::runTool("date", {"+%m%d%Y"}).output); }
} // namespace

TEST(TempFileName, MakesATmpFileAndNamesWithTheAskedExtension)
{
    // Without an argument the function creates the file as well as the name, so the caller owns an
    // existing file that starts with "VN".
    const std::string plain = TempFileName();
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(std::filesystem::exists(plain));
    EXPECT_EQ(std::filesystem::path(plain).extension(), ".tmp");
    EXPECT_EQ(std::filesystem::path(plain).parent_path(), TempFolder::path());
    EXPECT_EQ(std::filesystem::path(plain).filename().string().substr(0, 2), "VN");

    // The blanks around the extension are trimmed. The returned name has the same stem as a .tmp
    // file that does get created, so a caller who cleans up has two paths to remove.
    const std::string ini = TempFileName(" .ini ");
    EXPECT_EQ(std::filesystem::path(ini).extension(), ".ini");
    EXPECT_FALSE(std::filesystem::exists(ini)) << "only the name is made";
    // Swaps the four characters ".ini" for ".tmp" to find the companion file.
    std::string tmp = ini.substr(0, ini.size() - 4) + ".tmp";
    EXPECT_TRUE(std::filesystem::exists(tmp)) << "the .tmp file stays beside it";
}

TEST(SafeFileName, KeepsOnlySafeCharacters)
{
    struct Case { const char *text; std::string expected; };
    // Unwanted characters are dropped, not replaced: "My Icons: 2/3" loses its blanks, colon and
    // slash and becomes "MyIcons23". Both bytes of the accented letter go, so no half character
    // stays behind. When nothing is left, or the text was empty, the date serves as the name.
    const Case cases[] = {
        {"My Icons: 2/3", "MyIcons23"},
        {"a@#$%^&()-_=+{}[]',.~z", "a@#$%^&()-_=+{}[]',.~z"},
        {"../../etc/passwd", "....etcpasswd"},
        {"Caf\xC3\xA9", "Caf"},
        {"  / \\ / ", today()},
        {"", today()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = today();
        const std::string name = SafeFileName(c.text);
        // The date may turn over during the call.
        if (name != c.expected)
            EXPECT_TRUE(c.expected == before && name == today()) << name;
    }
    // Long names are cut to 259 characters rather than refused.
    EXPECT_EQ(SafeFileName(std::string(400, 'x')).size(), 259u);
}

TEST(FirstPathOfCommandLine, TakesTheProgramPath)
{
    struct Case { const char *line; const char *path; };
    // A blank ends an unquoted path only after a dot has been seen: in "C:\My Tools\edit.exe %1"
    // the blank after "My" is kept and the one after ".exe" ends the path. A quoted path ends at
    // its closing quote, and leading blanks and doubled opening quotes are skipped.
    const Case cases[] = {
        {"\"/opt/My Tools/edit\" \"%1\"", "/opt/My Tools/edit"},
        {"C:\\My Tools\\edit.exe %1", "C:\\My Tools\\edit.exe"},
        {"  /usr/bin/gimp.bin %1  ", "/usr/bin/gimp.bin"},
        {"/usr/bin/gimp %1", "/usr/bin/gimp %1"},   // no dot: blanks do not end the path
        {"a\"b.exe x", "a\"b.exe"},                 // a quote inside an unquoted path is copied
        {"\"\"x.exe\" y", "x.exe"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FirstPathOfCommandLine(c.line), c.path);
    }
}

TEST(ReplaceAllNoCase, ReplacesIgnoringCaseAndKeepsCase)
{
    struct Case { const char *text; const char *find; const char *replacement; const char *expected; };
    // Matching ignores case, but the text outside the matches keeps its own: the first row leaves
    // "/Sub/A.icl" as it was. An empty search text matches nothing, so the text stays unchanged
    // instead of looping.
    const Case cases[] = {
        {"/Data/Library/Sub/A.icl", "/data/library", "", "/Sub/A.icl"},
        {"aAaA", "a", "b", "bbbb"},
        {"xAx", "a", "AA", "xAAx"},          // the search goes on after the inserted text
        {"abc", "", "z", "abc"},
        {"Hello %1 and %1", "%1", "/tmp/My File.ico", "Hello /tmp/My File.ico and /tmp/My File.ico"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        ReplaceAllNoCase(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ParentFolder, CutsTheLastComponentAndKeepsTheRoot)
{
    struct Case { const char *path; const char *parent; };
    // The inputs "/", "" and "a" come back unchanged, so code that climbs folder by folder must
    // stop when the result equals the input, or it would never end.
    const Case cases[] = {
        {"/a", "/"},           // just below the root: Up reaches "/"
        {"/a/b/", "/a"},       // one trailing slash ignored
        {"/a/b", "/a"},
        {"/", "/"},
        {"", ""},
        {"a", "a"},            // no slash: unchanged
        {"a/b", "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ParentFolder(c.path), c.parent);
    }
}

TEST(EmptyFolder, RemovesTheContentButNotTheFolderNorWhatLinksPointTo)
{
    ScratchFolder dir;
    const std::string cache = dir.file("Cache");
    std::filesystem::create_directories(cache + "/a/b");
    std::filesystem::create_directories(dir.file("outside"));
    test::writeFile(dir.file("outside/keep"), "");
    test::writeFile(cache + "/x.icl", "");
    test::writeFile(cache + "/a/b/y.icl", "");
    test::writeFile(cache + "/.hidden", "");
    // The link leads out of the folder. Emptying has to remove the link itself and leave its
    // target, which the check on outside/keep proves.
    std::filesystem::create_symlink(dir.file("outside/keep"), cache + "/link");
    EmptyFolder(cache);
    EXPECT_TRUE(std::filesystem::is_directory(cache));
    EXPECT_TRUE(std::filesystem::is_empty(cache));
    EXPECT_TRUE(std::filesystem::exists(dir.file("outside/keep")));
    EmptyFolder(dir.file("missing"));  // nothing to do, no failure
}

TEST(ForceFolders, CreatesEveryLevel)
{
    ScratchFolder dir;
    EXPECT_TRUE(ForceFolders(dir.file("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
    // A folder that already exists counts as success, so callers need not test for it first.
    EXPECT_TRUE(ForceFolders(dir.file("a/b/c")));
    // A plain file in the place of a parent folder cannot be descended into. The function reports
    // this as false instead of throwing.
    test::writeFile(dir.file("file"), "");
    EXPECT_FALSE(ForceFolders(dir.file("file/sub")));
}
