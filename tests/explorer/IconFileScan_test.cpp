/*
 * Checks the folder scan that fills the explorer's icon file list. Most tests run ScanIconFiles on
 * a scratch folder and collect the rows it hands to a callback, with the stop flag and the icon
 * counter passed in by the test. The fixture builds a folder of awkward entries, and later tests
 * cover error reporting, row texts and the filter rule. The last two compare icon counts with
 * those of wrestool, an independent reader, on files installed on the system. Tests are skipped
 * where those files are absent.
 */
#include "explorer/IconFileScan.h"

#include "explorer/ExplorerRules.h"

#include "TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>

using namespace zelicon;
using namespace zelicon::explorer;
using zelicon::test::ScratchFolder;

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// "name count" per row, a folder row as its name alone.
std::vector<std::string> scanned(const std::string &folder, const std::string &filter,
                                 const IconCounter &count = countFileIcons)
{
    std::vector<std::string> rows;
    std::atomic<bool> stop{false};
    ScanIconFiles(folder, filter, stop, count, [&](TIconFileRow &&row) {
        const std::string name = row.RowName.toStdString();
        rows.push_back(row.isFolder() ? name : name + " " + std::to_string(row.RowCount));
    });
    return rows;
}

// The fixture folder: a sub-folder and a link to it, a 3-icon library, a library without icons, one with
// two groups, plain files, a hidden icon file, a named pipe and a dangling link that both look like
// executables.
class ScanFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so no test sees a
        // half-built folder.
        ZELICON_REQUIRE_WINDRES("x86_64");
        if (!std::filesystem::exists(kIcons + "box-install.ico"))
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
        std::filesystem::create_directory(dir.file("sub"));
        // The target is relative to the link's own folder, so "link" leads to the "sub" beside it.
        std::filesystem::create_directory_symlink("sub", dir.file("link"));
        std::filesystem::copy_file(test::dataPath("library/three-icons.icl"), dir.file("a.icl"));
        std::string error;
        // A real DLL with a resource but no icon group: it has to be opened to find that out, and
        // then gives no row.
        ASSERT_FALSE(test::buildIconLibrary(tools, "x86_64", {"1 RCDATA { 1 }"}, "empty.dll", error).empty()) << error;
        // One group has a number and the other a name, so a counter that missed either kind would
        // give 1 instead of 2.
        ASSERT_FALSE(test::buildIconLibrary(tools, "x86_64",
                                            {"1 ICON \"" + kIcons + "box-install.ico\"",
                                             "NAMED ICON \"" + kIcons + "llama-grey.ico\""},
                                            "two.dll", error).empty()) << error;
        // Only the finished DLLs are copied over, so nothing else in the build folder can turn up
        // as a row.
        std::filesystem::copy_file(tools.file("empty.dll"), dir.file("empty.dll"));
        std::filesystem::copy_file(tools.file("two.dll"), dir.file("two.dll"));
        test::writeFile(dir.file("b.png"), "not even a picture: never opened");
        test::writeFile(dir.file("c.txt"), "");
        test::writeFile(dir.file(".hidden.ico"), "");
        // Opening a pipe for reading normally blocks until a writer appears, so a scan that opened
        // this one would hang.
        ASSERT_EQ(mkfifo(dir.file("f.exe").c_str(), 0600), 0);
        std::filesystem::create_symlink("missing.exe", dir.file("x.exe"));
    }

    ScratchFolder dir;
    ScratchFolder tools;
    const std::string kAll = "*.ico;*.icl;*.exe;*.dll;*.cpl;*.ocx;*.png;";
};

} // namespace

TEST_F(ScanFolder, ListsFoldersThenIconFilesWithTheirCounts)
{
    std::set<std::string> opened;
    const IconCounter recording = [&](const std::string &path) {
        opened.insert(std::filesystem::path(path).filename().string());
        return countFileIcons(path);
    };
    // Folders come first, then files, both by name. "empty.dll" is missing for its count of 0 and
    // "c.txt" for its extension, while the empty ".hidden.ico" still counts as 1 because .ico and
    // .png files are listed without being opened.
    const std::vector<std::string> expected = {"link", "sub", ".hidden.ico 1", "a.icl 3", "b.png 1", "two.dll 2"};
    EXPECT_EQ(scanned(dir.path(), kAll, recording), expected);
    EXPECT_EQ(opened, (std::set<std::string>{"a.icl", "empty.dll", "two.dll"}))
        << "only icon-resource files are counted; the pipe and the dangling link never reach the counter";
}

TEST_F(ScanFolder, FilterPicksFilesByExtension)
{
    struct Case { const char *fault; std::string filter; std::vector<std::string> rows; };
    // A lone ";" is a filter that matches no file, so the scan runs and still lists folders. A
    // blank one stops the scan before it gives even those.
    const Case cases[] = {
        {"no extension selected: folders only", ";", {"link", "sub"}},
        {"one extension, hidden files too", "*.ico;", {"link", "sub", ".hidden.ico 1"}},
        {"an extension needs its ';'", "*.png", {"link", "sub"}},
        {"blank filter: no scan at all", "  ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(scanned(dir.path(), c.filter), c.rows);
    }
    EXPECT_TRUE(scanned("  ", kAll).empty());
    EXPECT_TRUE(scanned(dir.file("missing"), kAll).empty());
}

TEST_F(ScanFolder, StopEndsTheScanBeforeTheNextEntry)
{
    std::atomic<bool> stop{false};
    std::vector<std::string> rows;
    EXPECT_TRUE(ScanIconFiles(dir.path(), kAll, stop, countFileIcons, [&](TIconFileRow &&row) {
        rows.push_back(row.RowName.toStdString());
        // Set from inside the callback for the first row, so "sub", next in order, must not
        // arrive. A stopped scan still reports that it ran.
        stop = true;
    }).scanned);
    EXPECT_EQ(rows, std::vector<std::string>{"link"});
}

TEST(IconFileScan, AFolderThatCannotBeReadSaysWhy)
{
    ScratchFolder dir;
    test::writeFile(dir.file("a.ico"), "");
    std::atomic<bool> stop{false};
    const auto scan = [&](const std::string &folder, const std::string &filter) {
        return ScanIconFiles(folder, filter, stop, countFileIcons, [](TIconFileRow &&) {});
    };
    struct Case {
        const char *fault;
        std::string folder;
        std::string filter;
        bool scanned;
        int listError;
    };
    // The two results are separate: scanned says whether a scan was tried, listError why the
    // folder could not be read. The last case names a missing folder yet expects 0 and not ENOENT,
    // so a blank filter has to end the call before the folder is touched.
    const Case cases[] = {
        {"a folder read", dir.path(), "*.ico;", true, 0},
        {"a folder gone meanwhile", dir.file("gone"), "*.ico;", true, ENOENT},
        {"a file, not a folder", dir.file("a.ico"), "*.ico;", true, ENOTDIR},
        {"no filter: no scan", dir.file("gone"), " ", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const ScanResult result = scan(c.folder, c.filter);
        EXPECT_EQ(result.scanned, c.scanned);
        EXPECT_EQ(result.listError, c.listError);
    }
}

TEST(IconFileScan, RowsCarryTypeNamesAndIconNames)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir.file("Icons"));
    test::writeFile(dir.file("b.png"), "");
    test::writeFile(dir.file("old.pic"), "");
    std::vector<TIconFileRow> rows;
    std::atomic<bool> stop{false};
    ScanIconFiles(dir.path(), "*.png;*.pic;", stop, countFileIcons, [&](TIconFileRow &&row) { rows.push_back(row); });
    // An ASSERT, because the lines below index into the rows. The folder "Icons" passes although
    // the filter names only files.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].RowImage, "folder");
    EXPECT_EQ(rows[1].RowType, "PNG image");
    EXPECT_EQ(rows[1].RowImage, "image-png");
    // For .pic the type text is the extension in capitals followed by "File".
    EXPECT_EQ(rows[2].RowType, "PIC File");
}

TEST(IconFileScan, FilterRuleTable)
{
    struct Case { const char *extension; const char *filter; bool passes; };
    // An extension has to match a whole pattern up to its ";", without regard to case or
    // surrounding blanks. ".ic" does occur inside "*.ico;" but is not followed by ";", and an
    // empty extension fails even against "*.;".
    const Case cases[] = {
        {".ICO", "*.ico;", true}, {" .ico ", "*.ico;", true}, {"", "*.;", false},
        {".ic", "*.ico;", false}, {".co", "*.ico;", false}, {".ico", "*.icl;*.ico;", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " in " + c.filter);
        EXPECT_EQ(passesFilter(c.extension, c.filter), c.passes);
    }
}

namespace {

// Distinct icon-group names wrestool lists for a file.
std::size_t wrestoolGroups(const std::string &path)
{
    const auto listed = test::runTool("wrestool", {"-l", "--type=14", path});
    // A set, because a group present in several languages is listed once for each of them and must
    // count once.
    std::set<std::string> names;
    for (std::size_t at = 0; (at = listed.output.find("--name=", at)) != std::string::npos;) {
        // If the language field is missing, end is npos: the rest of the text is taken as the name
        // and the next find ends the loop.
        const std::size_t end = listed.output.find(" --language", at);
        names.insert(listed.output.substr(at, end - at));
        at = end;
    }
    return names.size();
}

std::map<std::string, std::size_t> scannedCounts(const std::string &folder, const std::string &filter)
{
    std::map<std::string, std::size_t> counts;
    std::atomic<bool> stop{false};
    ScanIconFiles(folder, filter, stop, countFileIcons, [&](TIconFileRow &&row) {
        if (!row.isFolder())
            counts[row.RowName.toStdString()] = row.RowCount;
    });
    return counts;
}

} // namespace

TEST(IconFileScan, StubCountsAgreeWithWrestool)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    const std::string stubs = "/usr/share/nsis/Stubs";
    if (!std::filesystem::exists(stubs))
        GTEST_SKIP() << "nsis-common is not installed (scripts/setup-debian.sh)";
    ScratchFolder dir;
    std::map<std::string, std::size_t> expected;
    for (const auto &entry : std::filesystem::directory_iterator(stubs)) {
        // The scan chooses by extension, so the stubs are copied under names ending in ".exe" to
        // pass the filter.
        const std::string name = entry.path().filename().string() + ".exe";
        std::filesystem::copy_file(entry.path(), dir.file(name));
        // Files with no groups are left out here because the scan gives no row for them, and the
        // maps are compared whole.
        if (const std::size_t groups = wrestoolGroups(dir.file(name)))
            expected[name] = groups;
    }
    // Two empty maps would compare equal, so the test insists on at least one stub with icons.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(scannedCounts(dir.path(), "*.exe;"), expected);
}

TEST(IconFileScan, LibwineApplicationsAgreeWithWrestool)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    const std::string folder = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "libwine is not installed (scripts/setup-debian.sh --tests)";
    // The filter list's "Applications" entry, as the window hands it to the pane.
    const std::string applications = filterPatternsFor(3).toStdString();
    std::map<std::string, std::size_t> expected;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // This folder is scanned in place, so the expected side applies the scan's own filter rule
        // before running wrestool on a file.
        if (!entry.is_regular_file() || !passesFilter(std::filesystem::path(name).extension().string(), applications))
            continue;
        if (const std::size_t groups = wrestoolGroups(entry.path().string()))
            expected[name] = groups;
    }
    const std::map<std::string, std::size_t> counts = scannedCounts(folder, applications);
    EXPECT_EQ(counts, expected);
    // Names one file that must be present, so the comparison above cannot pass on two empty maps.
    EXPECT_EQ(counts.count("shell32.dll"), 1u);
}
