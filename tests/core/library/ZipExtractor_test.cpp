// The zip extractor over archives built by python3's zipfile: libraries written below the target folder in
// the central directory's order, and hostile archives refused without a byte outside the target.

#include "core/library/ZipExtractor.h"

#include "TestSupport.h"
#include "ZipArchives.h"

#include <filesystem>

using namespace zelicon;
using test::ZipArchives;
namespace fs = std::filesystem;

namespace {

// What python3's zipfile reads for one entry: the oracle for the unpacked bytes.
std::string zipfileRead(const std::string &zip, const std::string &name)
{
    // The script writes through sys.stdout.buffer, so the unpacked bytes arrive as they are and no
    // text encoding alters them. The archive and the entry name travel as arguments, which spares
    // quoting them inside the script.
    return test::runTool("python3",
                         {"-c", "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                          zip, name})
        .output;
}

// The target lies three levels below the scratch root, so an entry that climbs with up to three
// ".." parts still lands inside root, where the test can see it. root must be declared before
// folder, because folder is initialised from it.
struct Target {
    test::ScratchFolder root;
    std::string folder = root.file("one/two/target");
    Target() { fs::create_directories(folder); }
};

} // namespace

TEST(ZipExtractor, WritesOnlyLibrariesBelowTheirStoredFolders)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Target target;
    std::vector<std::string> reported;
    ZipOptions options;
    options.progress = [&](const ZipProgress &p) {
        reported.push_back(p.entryName);
        // Holds at each call, so a caller can divide the two values for a progress bar without
        // passing 100 percent.
        EXPECT_LE(p.archiveBytesRead, p.archiveSizeBytes);
    };
    const std::string zip = ZipArchives::path("sub.zip");
    const ZipResult result = extractIconLibraries(zip, target.folder, options);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.libraries.size(), 1u);
    // libarchive reads a "\" in a stored name as the "/" that Windows archivers meant by it.
    EXPECT_EQ(result.libraries[0].storedName, "sub/a.icl");
    EXPECT_EQ(result.libraries[0].relativePath, "sub/a.icl");
    // The oracle is asked for the stored name with its backslash, since zipfile keeps that
    // character on this platform, while the extractor reports and writes the name with "/".
    EXPECT_EQ(test::readFile(target.folder + "/sub/a.icl"), zipfileRead(zip, "sub\\a.icl"));
    // Progress is reported for b.txt as well, although it is no library: the callback follows the
    // entries looked at, not the files written.
    EXPECT_EQ(reported, (std::vector<std::string>{"sub/a.icl", "b.txt"}));
    EXPECT_EQ(test::treeBelow(target.folder),
              (std::set<std::string>{target.folder + "/sub", target.folder + "/sub/a.icl"}))
        << "b.txt is not written";
}

TEST(ZipExtractor, ListsLibrariesInTheCentralDirectoryOrder)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Target target;
    const std::string data = test::readFile(ZipArchives::path("order.zip"));
    // This call takes the archive as bytes in memory instead of a path. The span only borrows from
    // data, so data has to outlive the call. The expected order z, a, m is not alphabetical, so
    // sorting the result would fail the test.
    const ZipResult result = extractIconLibraries(std::as_bytes(std::span(data.data(), data.size())), target.folder, {});
    ASSERT_TRUE(result.ok) << result.error;
    std::vector<std::string> names;
    for (const ZipLibrary &library : result.libraries)
        names.push_back(library.storedName);
    EXPECT_EQ(names, (std::vector<std::string>{"z.icl", "a.icl", "m.icl"})) << "read from memory too";
}

TEST(ZipExtractor, RefusesHostileArchivesWithoutWritingOutsideTheTarget)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    for (const test::HostileArchive &c : test::kHostileArchives) {
        SCOPED_TRACE(c.archive);
        Target target;
        // Taken before the extraction and compared afterwards, so a file, folder or link planted
        // beside the target shows up as a difference. Target is made anew for each archive, which
        // keeps the remains of one case out of the next.
        const std::set<std::string> before = test::treeBelow(target.root.path(), target.folder);
        const ZipResult result = extractIconLibraries(ZipArchives::path(c.archive), target.folder, {});
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.stopped);
        EXPECT_TRUE(result.libraries.empty());
        EXPECT_EQ(result.error, c.reason);
        EXPECT_EQ(test::treeBelow(target.root.path(), target.folder), before);
        std::uintmax_t written = 0;
        // symlink_status does not follow links, so a link adds 0 to the sum instead of the size of
        // what it points to. Folders add 0 too.
        for (const std::string &path : test::treeBelow(target.folder))
            written += fs::is_regular_file(fs::symlink_status(path)) ? fs::file_size(path) : 0;
        EXPECT_LE(written, 256u << 20) << "no entry grows past its cap";
        for (const std::string &path : test::treeBelow(target.folder))
            EXPECT_FALSE(fs::is_symlink(path)) << path;
    }
}

TEST(ZipExtractor, CountsTheWholeArchiveAgainstItsCap)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Target target;
    ZipOptions options;
    // Going by these sizes, no single entry reaches 40 bytes but two together do: 26 + 27 = 53.
    // The refusal therefore comes from the running total and not from the size of one entry.
    options.limits.maxTotalBytes = 40;  // ok.icl is 26 bytes, each further entry 27
    const ZipResult result = extractIconLibraries(ZipArchives::path("order.zip"), target.folder, options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "the archive unpacks to more than 40 bytes");
}

TEST(ZipExtractor, StopsWhenAsked)
{
    ZELICON_REQUIRE_TEST_ZIPS();
    Target target;
    std::atomic<bool> stop = false;
    ZipOptions options;
    options.stop = &stop;
    int entries = 0;
    // The flag is raised inside the second callback. The archive lists at least three libraries,
    // so the count staying at 2 shows that the extractor looks at the flag before it reports
    // another entry. A stopped run gives ok false, stopped true and no libraries.
    options.progress = [&](const ZipProgress &) {
        if (++entries == 2)
            stop = true;
    };
    const ZipResult result = extractIconLibraries(ZipArchives::path("order.zip"), target.folder, options);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.libraries.empty());
    EXPECT_EQ(entries, 2);
}

TEST(ZipExtractor, RefusesNamesThatLeaveTheFolder)
{
    struct Case {
        const char *fault;
        std::string name;
        std::string relative;  // empty: refused
    };
    const std::string part255(255, 'p');
    std::string longName;
    // The loop ends once the name is longer than the limit less 5, and "a.icl" adds those 5. With
    // a limit of 4096 it ends at 4092, giving 4097 bytes, one too many. Parts of one byte keep the
    // limit on a single part out of play.
    while (longName.size() <= kMaxZipNameBytes - 5)
        longName += "d/";
    longName += "a.icl";
    // Both separators split a name into parts, and a part is refused for being "..", not for
    // containing dots, so "a..b.icl" passes. "a/../../b.icl" is refused outright rather than
    // resolved. A part of 255 bytes passes and one of 260 does not.
    const Case cases[] = {
        {"plain", "a.icl", "a.icl"},
        {"both separators", "x\\y/z.icl", "x/y/z.icl"},
        {"empty and dot parts dropped", "x//./y.icl", "x/y.icl"},
        {"dots inside a name", "a..b.icl", "a..b.icl"},
        {"a part of 255 bytes", part255 + "/a.icl", part255 + "/a.icl"},
        {"absolute", "/a.icl", ""},
        {"backslash absolute", "\\a.icl", ""},
        {"server path", "\\\\server\\a.icl", ""},
        {"drive", "C:\\a.icl", ""},
        {"drive relative", "c:a.icl", ""},
        {"parent part", "a/../../b.icl", ""},
        {"parent at the end", "a\\..", ""},
        {"control character", "a\x01.icl", ""},
        {"DEL character", "a\x7F.icl", ""},
        {"newline", "a\n.icl", ""},
        {"a part over 255 bytes", part255 + "p.icl", ""},
        {"a name over 4096 bytes", longName, ""},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::string relative;
        // The return value is the message, empty when the name is accepted, and relative receives
        // the cleaned path. For a refused name the test looks at the message alone, so callers
        // should not use relative then.
        const std::string problem = zipEntryNameProblem(c.name, relative);
        if (c.relative.empty()) {
            EXPECT_EQ(problem, "entry [" + c.name + "] lies outside the archive's folder");
        } else {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(relative, c.relative);
        }
    }
}
