// The icon jobs and the library finder's scan as engines, without widgets: a folder tree made here,
// libraries written by the suite's own writers, and the icons of nsis-common and libwine against what
// wrestool and icotool list.

#include "librarian/model/IconJobs.h"

#include "base/ByteReader.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/jobs/WorkerJob.h"
#include "core/library/uICL.h"

#include "CapturedWarnings.h"
#include "IcoFile.h"
#include "IconBlocks.h"
#include "SearchFixtures.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using qvicon::test::makeIconBlock;
using test::makeIcon;
using test::writeLibrary;
using test::writeLegacyLibrary;
using test::ScratchFolder;

// The tests that read from these installed trees look for the paths first and skip when they are
// absent, so a machine without the packages reports a skip and not a failure.
const std::string kNsis = "/usr/share/nsis";
const std::string kNsisIcons = kNsis + "/Contrib/Graphics/Icons/";
const std::string kNsisStub64 = kNsis + "/Stubs/zlib-amd64-unicode";  // a PE32+ executable with one icon
const std::string kWineWindows = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";

// Everything a job hands over, in order.
struct Collected final : IconJobSink {
    std::vector<std::string> entries;
    // The sink owns the icons: each unique_ptr is moved in here. Tests can go on reading names and
    // image counts after runJob has returned and the job itself is gone.
    std::vector<std::unique_ptr<TQVIcon>> icons;
    // Taken from both callbacks, so it holds the totals as of the latest event. Comparing it with
    // the job's own counters shows that the last callback already carried the final numbers, with
    // nothing added afterwards.
    IconJobCounters last;

    // Called for entries that yield no icon too, as b.png does in the folder job, so this list can
    // be longer than the list of files that gave icons.
    void entryStarted(const std::string &path, const IconJobCounters &counters) override
    {
        entries.push_back(path);
        last = counters;
    }
    void iconsFound(std::vector<std::unique_ptr<TQVIcon>> found, const IconJobCounters &counters) override
    {
        for (auto &icon : found)
            icons.push_back(std::move(icon));
        last = counters;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &icon : icons)
            out.push_back(icon->Name());
        return out;
    }
};

// Each call gets a new scratch folder for options.ini, so options written by another run cannot
// change the result. The folder is declared before the job and is therefore destroyed after it.
// With stopAt null the job watches a local flag that stays false and runs to its end; the counters
// are copied out before the job goes.
IconJobCounters runJob(IconJobSpec spec, Collected &sink, const std::atomic<bool> *stopAt = nullptr)
{
    const ScratchFolder options;
    IconJob job(std::move(spec), options.file("options.ini"));
    const std::atomic<bool> never {false};
    job.run(stopAt ? *stopAt : never, sink);
    return job.counters();
}

// The tree of the folder job: a.ico, b.png, c.dll (built with windres), a FIFO named y.exe, and sub/ with
// a three-icon library, nsis-common's PE32+ stub as x.exe and a link back to its parent.
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZELICON_REQUIRE_WINDRES("x86_64");
        if (!fs::exists(kNsisStub64))
            GTEST_SKIP() << "nsis-common's stubs are not installed (scripts/setup-debian.sh)";
        // Two images in one .ico file, which still count as one icon; the walk test reads
        // ImageCount() as 2 for it.
        ASSERT_TRUE(makeIcon("a", {{16, 16, 4}, {32, 32, 8}})->SaveToIco(root.file("a.ico")));
        fs::copy_file(test::dataPath("qvgraph/png-rgb.png"), root.file("b.png"));
        std::string error;
        // Built in the separate tools folder and then copied, so that whatever else the build
        // leaves behind does not turn up in the tree being walked and upset the exact counts.
        const std::string dll = test::buildIconLibrary(tools, "x86_64", {"1 ICON \"" + root.file("a.ico") + "\""},
                                                       "c.dll", error);
        ASSERT_FALSE(dll.empty()) << error;
        fs::copy_file(dll, root.file("c.dll"));
        // A FIFO with an .exe name: opening one for reading normally blocks until a writer
        // appears, so a walk that picked entries by extension alone would hang here.
        ASSERT_EQ(mkfifo(root.file("y.exe").c_str(), 0600), 0);
        fs::create_directories(root.file("sub"));
        std::vector<std::unique_ptr<TQVIcon>> three;
        for (const char *name : {"One", "Two", "Three"})
            three.push_back(makeIcon(name, {{16, 16, 8}}));
        writeLibrary(root.file("sub/lib.icl"), std::move(three));
        fs::copy_file(kNsisStub64, root.file("sub/x.exe"));
        // The link's target is relative to sub, so it leads back to the root. A walk that followed
        // it would meet a.ico again and again below sub/loop.
        fs::create_directory_symlink("..", root.file("sub/loop"));
    }
    ScratchFolder root, tools;
};

TEST_F(FolderTree, ExtractsInWalkOrderWithExactCounters)
{
    Collected sink;
    const IconJobCounters counters = runJob({IconJobKind::Folder, root.path(), true, {}, {}}, sink);
    // The numbers are folders, files and icons. Folders: the root and sub make 2. Files: a.ico,
    // b.png, c.dll, lib.icl and x.exe make 5. Icons: one from a.ico, one from c.dll, three from
    // the library and one from x.exe make 6.
    EXPECT_EQ(counters, (IconJobCounters {2, 5, 6}));
    EXPECT_EQ(sink.last, counters);
    EXPECT_EQ(sink.entries, (std::vector<std::string> {root.file("a.ico"), root.file("b.png"), root.file("c.dll"),
                                                       root.file("sub/lib.icl"), root.file("sub/x.exe")}))
        << "b.png is counted, the FIFO and the link are not";
    // Icons from a library bring their stored names. Those from an executable are numbered after
    // the file's stem, giving "c 001" and "x 001".
    EXPECT_EQ(sink.names(), (std::vector<std::string> {"a", "c 001", "One", "Two", "Three", "x 001"}));
    EXPECT_EQ(sink.icons[0]->ImageCount(), 2);
}

TEST_F(FolderTree, WithoutSubFoldersAFolderCountsAsAFile)
{
    Collected sink;
    const IconJobCounters counters = runJob({IconJobKind::Folder, root.path(), false, {}, {}}, sink);
    // Only the root is entered, so folders is 1. Files is 4 because sub is counted as an entry
    // beside a.ico, b.png and c.dll, though nothing inside it is read; the icons are those of
    // a.ico and c.dll.
    EXPECT_EQ(counters, (IconJobCounters {1, 4, 2}));
    EXPECT_EQ(sink.entries.back(), root.file("sub"));
    EXPECT_EQ(sink.names(), (std::vector<std::string> {"a", "c 001"}));
}

TEST_F(FolderTree, StopBeforeTheFirstEntryFindsNothing)
{
    Collected sink;
    // The flag is already set when run() begins, so the job has to test it before it announces an
    // entry, not just between entries.
    const std::atomic<bool> stop {true};
    runJob({IconJobKind::Folder, root.path(), true, {}, {}}, sink, &stop);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_TRUE(sink.icons.empty());
}

TEST(IconJob, MissingFolderFindsNothing)
{
    Collected sink;
    // The chosen folder is counted even though it does not exist, hence 1 folder with no files and
    // no icons, and the job returns normally instead of throwing.
    EXPECT_EQ(runJob({IconJobKind::Folder, "/no/such/folder", true, {}, {}}, sink), (IconJobCounters {1, 0, 0}));
}

TEST(IconJob, FileJobImportsImagesTooAndSkipsWhatFails)
{
    const ScratchFolder dir;
    ASSERT_TRUE(makeIcon("a", {{16, 16, 4}})->SaveToIco(dir.file("a.ico")));
    fs::copy_file(test::dataPath("qvgraph/png-rgb.png"), dir.file("photo.png"));
    Collected sink;
    const IconJobCounters counters = runJob(
        {IconJobKind::Files, {}, false, {dir.file("photo.png"), dir.file("gone.ico"), dir.file("a.ico")}, {}}, sink);
    // No folder is walked, so the first number is 0. All three listed files count, the missing
    // gone.ico included, and two of them give an icon. The names follow the order of the list, so
    // "photo" comes before "a".
    EXPECT_EQ(counters, (IconJobCounters {0, 3, 2}));
    EXPECT_EQ(sink.names(), (std::vector<std::string> {"photo", "a"}));
}

// A receiver that fails on the first icons it is handed.
struct FailingSink final : IconJobSink {
    std::vector<std::string> entries;
    // Recording still works although iconsFound throws, which lets the tests see how many entries
    // the job had begun when the failure struck.
    void entryStarted(const std::string &path, const IconJobCounters &) override { entries.push_back(path); }
    void iconsFound(std::vector<std::unique_ptr<TQVIcon>>, const IconJobCounters &) override
    {
        throw std::runtime_error("the receiver is full");
    }
};

// A folder of two icon files and a library, each of which gives one icon.
struct ThreeFiles {
    ScratchFolder dir;
    // EXPECT is used because ASSERT returns from the enclosing function and cannot be used in a
    // constructor. Each of the three files gives exactly one icon, so a FailingSink throws once
    // for each file a job reads.
    ThreeFiles()
    {
        EXPECT_TRUE(makeIcon("a", {{16, 16, 4}})->SaveToIco(dir.file("a.ico")));
        EXPECT_TRUE(makeIcon("b", {{16, 16, 4}})->SaveToIco(dir.file("b.ico")));
        std::vector<std::unique_ptr<TQVIcon>> library;
        library.push_back(makeIcon("Disk", {{32, 32, 8}}));
        writeLibrary(dir.file("a.icl"), std::move(library));
    }
};

TEST(IconJob, AFailureSkipsTheEntryOrEndsTheJobAndCountsWhatWasSkipped)
{
    const ThreeFiles files;
    const ScratchFolder &dir = files.dir;
    struct Case {
        const char *fault;
        IconJobSpec spec;
        // True when the exception leaves run(). False means the job catches it, logs a warning and
        // goes on with the next entry.
        bool ends;
        std::size_t entriesAfter;
        int skipped;
    };
    // A folder walk starts all 3 entries and skips 3, one failure each. A file job stops at its
    // first entry, and its skipped count of 3 covers that file and the two not reached. The
    // library search lists one library twice, fails on the match "Disk" in the first and counts 2.
    // In the jobs that end, entries and skipped therefore differ.
    const Case cases[] = {
        {"a failed entry ending the folder walk, or passing uncounted",
         {IconJobKind::Folder, dir.path(), false, {}, {}}, false, 3, 3},
        {"a failed file job ending silently, or counting only the file it was on",
         {IconJobKind::Files, {}, false, {dir.file("a.ico"), dir.file("b.ico"), dir.file("a.icl")}, {}}, true, 1, 3},
        {"a failed library search ending silently",
         {IconJobKind::LibrarySearch, {}, false, {dir.file("a.icl"), dir.file("a.icl")}, {"dis", kAllColorsMask, kAllSizesMask}},
         true, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Must exist before the job runs, since it has to be in place when the warnings are
        // issued. It is made anew in each round, so one case's warnings cannot satisfy the next.
        const test::CapturedWarnings warnings;
        FailingSink sink;
        const ScratchFolder options;
        IconJob job(c.spec, options.file("options.ini"));
        const std::atomic<bool> never {false};
        if (c.ends)
            EXPECT_THROW(job.run(never, sink), std::runtime_error);
        else
            EXPECT_NO_THROW(job.run(never, sink));
        EXPECT_EQ(sink.entries.size(), c.entriesAfter);
        EXPECT_EQ(job.counters().skipped, c.skipped);
        if (!c.ends)
            EXPECT_FALSE(warnings.find({"zelicon.librarian.iconjobs", "not read:", "the receiver is full"}).isEmpty())
                << warnings.lines().join('\n').toStdString();
    }
}

// The dialogs run a job on a WorkerJob: a failure that ends it must reach the job's owner, not a log alone.
TEST(IconJob, AFailureThatEndsAJobReachesTheWorkersOwner)
{
    const ThreeFiles files;
    const ScratchFolder &dir = files.dir;
    const IconJobSpec specs[] = {
        {IconJobKind::Files, {}, false, {dir.file("a.ico"), dir.file("b.ico")}, {}},
        {IconJobKind::LibrarySearch, {}, false, {dir.file("a.icl")}, {"dis", kAllColorsMask, kAllSizesMask}},
    };
    for (const IconJobSpec &spec : specs) {
        SCOPED_TRACE(int(spec.kind));
        const ScratchFolder options;
        // Both job and sink are shared with the worker's function, which keeps them alive for as
        // long as it holds them, whatever happens to the local pointers in this loop.
        auto job = std::make_shared<IconJob>(spec, options.file("options.ini"));
        auto sink = std::make_shared<FailingSink>();
        WorkerJob worker;
        QString failure;
        bool finished = false;
        // Connected before start(), or a quick failure could be signalled with nobody listening.
        // The wait below is for finished, and the failure text is compared right after it, so
        // failed has to be delivered by then and finished has to come after a failure as well.
        QObject::connect(&worker, &WorkerJob::failed, [&](const QString &error) { failure = error; });
        QObject::connect(&worker, &WorkerJob::finished, [&] { finished = true; });
        worker.start([job, sink](JobControl &control) { job->run(control.stopFlag(), *sink); });
        ASSERT_TRUE(test::waitUntil([&] { return finished; }));
        EXPECT_EQ(failure, "the receiver is full");
    }
}

TEST(IconJob, TheUserIsToldWhatAFailureAndTheSkippedFilesCost)
{
    struct Case {
        const char *fault;
        int skipped;
        std::string failure;
        std::string told;
    };
    // Failure text and skipped count are combined: neither gives an empty report, a count alone
    // gives the full sentence, a failure alone is passed on as it is, and both together put the
    // failure first and a shorter sentence on a second line.
    const Case cases[] = {
        {"a whole job told as if nothing happened", 0, "", ""},
        {"skipped entries left untold", 2, "", "2 files could not be read and were skipped."},
        {"a failure left untold", 0, "Out of memory", "Out of memory"},
        {"the files a failure cost left untold", 3, "Out of memory", "Out of memory\n3 files were skipped."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        IconJobCounters counters {1, 5, 4};
        counters.skipped = c.skipped;
        EXPECT_EQ(iconJobReport(counters, c.failure), c.told);
    }
}

TEST(IconJob, LibrarySearchKeepsLibraryThenIconOrder)
{
    const ScratchFolder dir;
    std::vector<std::unique_ptr<TQVIcon>> first, second;
    first.push_back(makeIcon("Drive", {{32, 32, 8}}));
    first.push_back(makeIcon("Disk", {{32, 32, 8}}));
    first.push_back(makeIcon("Floppy disk", {{16, 16, 4}}));
    second.push_back(makeIcon("Discs", {{48, 48, 32}}));
    second.push_back(makeIcon("Folder", {{48, 48, 32}}));
    writeLibrary(dir.file("first.icl"), std::move(first));
    writeLibrary(dir.file("second.icl"), std::move(second));
    writeLegacyLibrary(dir.file("old.ilb"), {"Old disk", "Old drive"});
    Collected sink;
    IconJobSpec spec {IconJobKind::LibrarySearch, {}, false,
                      {dir.file("first.icl"), dir.file("missing.icl"), dir.file("old.ilb"), dir.file("second.icl")},
                      {"dis", kAllColorsMask, kAllSizesMask}};
    // The keyword "dis" picks Disk and Floppy disk from the first library, Old disk from the
    // legacy one and Discs from the last: 4 icons. All 4 listed libraries count as files,
    // missing.icl among them, and its absence does not end the search.
    EXPECT_EQ(runJob(spec, sink), (IconJobCounters {0, 4, 4}));
    EXPECT_EQ(sink.names(), (std::vector<std::string> {"Disk", "Floppy disk", "Old disk", "Discs"}));

    Collected deep;
    // With both masks narrowed, Floppy disk (16 x 16, 4 bits) and Discs (48 x 48, 32 bits) drop
    // out although their names still match, which leaves Disk and Old disk.
    spec.search = {"dis", 0x08, 0x008};  // 256 colours, 32 x 32
    runJob(spec, deep);
    EXPECT_EQ(deep.names(), (std::vector<std::string> {"Disk", "Old disk"}));
}

TEST(IconJob, StoppedSearchKeepsWhatItHanded)
{
    const ScratchFolder dir;
    std::vector<std::unique_ptr<TQVIcon>> icons;
    icons.push_back(makeIcon("Disk", {{32, 32, 8}}));
    writeLibrary(dir.file("a.icl"), std::move(icons));
    std::atomic<bool> stop {false};
    // A sink that stops the job once the first library gave its match.
    struct StopAfterFirst final : IconJobSink {
        Collected inner;
        // Points at the flag that run() is also given, so the sink sets it from inside the job's
        // own callback. It must be assigned before the run, because iconsFound writes through it.
        std::atomic<bool> *stop;
        void entryStarted(const std::string &path, const IconJobCounters &c) override { inner.entryStarted(path, c); }
        void iconsFound(std::vector<std::unique_ptr<TQVIcon>> found, const IconJobCounters &c) override
        {
            inner.iconsFound(std::move(found), c);
            *stop = true;
        }
    } sink;
    sink.stop = &stop;
    const ScratchFolder options;
    // The same library is listed twice on purpose: without the stop the sink would end with two
    // entries and two icons named Disk. One of each shows that the flag is looked at between
    // libraries and that the icon already handed over stays.
    IconJob job({IconJobKind::LibrarySearch, {}, false, {dir.file("a.icl"), dir.file("a.icl")}, {"d", 1, 1}},
                options.file("options.ini"));
    job.run(stop, sink);
    EXPECT_EQ(sink.inner.names(), (std::vector<std::string> {"Disk"}));
    EXPECT_EQ(sink.inner.entries.size(), 1u);
}

// The search reads a library by its names first; it must find what reading it whole and matching every
// icon finds, for libraries with names and for executables without (which it reads whole).
TEST(IconJob, NameFirstSearchFindsWhatAWholeReadFinds)
{
    if (!fs::is_directory(kNsisIcons))
        GTEST_SKIP() << "nsis-common is not installed (scripts/setup-debian.sh)";
    const ScratchFolder dir;
    std::vector<std::unique_ptr<TQVIcon>> icons;
    for (const auto &entry : fs::directory_iterator(kNsisIcons)) {
        if (entry.path().extension() != ".ico")
            continue;
        auto icon = std::make_unique<TQVIcon>();
        // Rebuilds each icon from the raw image blocks of its .ico file, so the library holds real
        // icons with their full sets of images under the files' stems.
        for (const Bytes &block : test::icoBlocks(test::readBytes(entry.path().string())))
            icon->AddImage(block);
        icon->SetName(entry.path().stem().string());
        icons.push_back(std::move(icon));
    }
    // Neither 20 x 20 nor 32 x 16 is one of the listed sizes, so the search for "0" with size mask
    // 0x200 is sure to have a match, whatever the installed icons contain.
    icons.push_back(makeIcon("Wide 20", {{20, 20, 4}, {32, 16, 8}}));
    writeLibrary(dir.file("named.icl"), std::move(icons));
    std::vector<std::string> libraries = {dir.file("named.icl")};
    for (const auto &entry : fs::recursive_directory_iterator(kNsis + "/Plugins")) {
        if (entry.path().extension() == ".dll")
            libraries.push_back(entry.path().string());
    }
    const IconSearch searches[] = {
        {"install", 0x01, 0x001}, {"LLAMA", 0x01, 0x001}, {"-", 0x08, 0x001},
        {"e", 0x80, 0x010},       {"0", 0x01, 0x200},     {"", 0x04, 0x008},
    };
    for (const IconSearch &search : searches) {
        SCOPED_TRACE(search.keyword);
        // The reference result: each library is read completely and iconMatches is asked about
        // each icon. Entries are name and image count, such as "Wide 20/2", so a search that found
        // the right icon but returned it with fewer images would differ, as would one that
        // returned the icons in another order.
        std::vector<std::string> expected;
        for (const std::string &path : libraries) {
            TQVIconList whole;
            TQVIcl reader;
            int count = 0;
            reader.LoadFromFile(path, whole, count);
            for (int i = 0; i < whole.Count(); ++i) {
                if (iconMatches(*whole.Icon(i), search))
                    expected.push_back(whole.Icon(i)->Name() + "/" + std::to_string(whole.Icon(i)->ImageCount()));
            }
        }
        Collected sink;
        runJob({IconJobKind::LibrarySearch, {}, false, libraries, search}, sink);
        std::vector<std::string> found;
        for (const auto &icon : sink.icons)
            found.push_back(icon->Name() + "/" + std::to_string(icon->ImageCount()));
        EXPECT_EQ(found, expected);
    }
}

// ---- the oracles ------------------------------------------------------------------------------------

// The icon groups wrestool lists in an executable.
int wrestoolGroups(const std::string &path)
{
    const test::ToolResult listed = test::runTool("wrestool", {"-l", "-t14", path});
    std::istringstream lines(listed.output);
    int groups = 0;
    for (std::string line; std::getline(lines, line);)
        groups += line.find("--type=14") != std::string::npos;
    return groups;
}

// The images icotool lists in an .ico file.
int icotoolImages(const std::string &path)
{
    const test::ToolResult listed = test::runTool("icotool", {"-l", path});
    std::istringstream lines(listed.output);
    int images = 0;
    for (std::string line; std::getline(lines, line);)
        images += line.find("--width=") != std::string::npos;
    return images;
}

void expectTreeMatchesOracles(const std::string &tree)
{
    int expected = 0;
    std::map<std::string, int> icoImages;  // icon name → images
    for (const auto &entry : fs::recursive_directory_iterator(tree)) {
        // is_regular_file() follows links, so a link to a file would pass it; the second test
        // drops such links. The iterator itself does not descend into linked folders unless told
        // to, which matches a walk that leaves them out.
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (ext == ".ico") {
            ++expected;
            icoImages[entry.path().stem().string()] = icotoolImages(path);
        } else if (ext == ".exe" || ext == ".dll" || ext == ".cpl" || ext == ".ocx") {
            expected += wrestoolGroups(path);
        }
    }
    // Without this an empty tree would pass, since 0 expected icons would equal 0 found ones.
    ASSERT_GT(expected, 0);
    Collected sink;
    const IconJobCounters counters = runJob({IconJobKind::Folder, tree, true, {}, {}}, sink);
    EXPECT_EQ(counters.icons, expected);
    ::testing::Test::RecordProperty("icons", expected);
    EXPECT_EQ(static_cast<int>(sink.icons.size()), expected);
    for (const auto &icon : sink.icons) {
        const auto it = icoImages.find(icon->Name());
        // Only names that stem from an .ico file have an image count to compare. Icons out of
        // executables have numbered names, are normally not in the map and are checked by the
        // total alone.
        if (it != icoImages.end()) {
            EXPECT_EQ(icon->ImageCount(), it->second) << icon->Name();
        }
    }
}

TEST(IconJobOracle, NsisTree)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    ZELICON_REQUIRE_TOOL("icotool");
    if (!fs::is_directory(kNsisIcons))
        GTEST_SKIP() << "nsis-common is not installed (scripts/setup-debian.sh)";
    expectTreeMatchesOracles(kNsis);
}

TEST(IconJobOracle, WineLibraries)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    if (!fs::is_directory(kWineWindows))
        GTEST_SKIP() << "libwine is not installed (scripts/setup-debian.sh --tests)";
    expectTreeMatchesOracles(kWineWindows);
}

// ---- the library finder -----------------------------------------------------------------------------

struct Found final : LibraryScanSink {
    std::vector<std::string> folders, libraries;
    void folderEntered(const std::string &folder) override { folders.push_back(folder); }
    void libraryFound(const std::string &path) override { libraries.push_back(path); }
};

TEST(LibraryFinder, ScanFindsIclInAnyCase)
{
    const ScratchFolder dir;
    fs::create_directories(dir.file("games/old"));
    // The content "x" is no library, so what the scan reports is decided by the name. Neither
    // e.ilb nor f.icl.bak may appear.
    for (const char *name : {"a.icl", "B.ICL", "games/c.Icl", "games/old/d.icl", "e.ilb", "f.icl.bak"})
        test::writeFile(dir.file(name), "x");
    fs::create_directory_symlink(dir.path(), dir.file("games/loop"));
    const std::atomic<bool> go {false};
    Found all;
    scanForLibraries(dir.path(), true, go, all);
    // a.icl comes before B.ICL although byte order would put the capital first, so the entries are
    // sorted without regard to case. The link games/loop adds nothing, or these files would be
    // listed again.
    EXPECT_EQ(all.libraries, (std::vector<std::string> {dir.file("a.icl"), dir.file("B.ICL"), dir.file("games/c.Icl"),
                                                        dir.file("games/old/d.icl")}));
    EXPECT_EQ(all.folders, (std::vector<std::string> {dir.path(), dir.file("games"), dir.file("games/old")}));
    Found top;
    scanForLibraries(dir.path(), false, go, top);
    EXPECT_EQ(top.libraries.size(), 2u);
    const std::atomic<bool> stop {true};
    Found none;
    scanForLibraries(dir.path(), true, stop, none);
    EXPECT_TRUE(none.libraries.empty());
}

// Whether a folder between `chosen` and the entry at `path` is hidden.
bool insideHiddenFolder(const std::string &path, const std::string &chosen)
{
    for (const fs::path &part : fs::path(path).lexically_relative(chosen).parent_path())
        if (part.string().front() == '.')
            return true;
    return false;
}

TEST(HiddenFolders, ExtractionAndTheFinderDoNotDescendIntoThem)
{
    // A home folder: hidden folders beside a visible one, a hidden file, and a hidden folder that may
    // itself be the one chosen.
    const ScratchFolder home;
    for (const char *folder : {".cache", ".local/share", ".icons/deep", ".icons/.more", "pictures"})
        fs::create_directories(home.file(folder));
    for (const char *file : {".cache/c.ico", ".local/share/l.ico", ".icons/i.ico", ".icons/deep/d.ico",
                             ".icons/.more/m.ico", ".dot.ico", "pictures/p.ico"})
        ASSERT_TRUE(makeIcon(fs::path(file).stem().string(), {{16, 16, 4}})->SaveToIco(home.file(file)));
    for (const char *file : {".local/share/l.icl", ".icons/deep/d.icl", ".icons/.more/m.icl", ".dot.icl", "pictures/p.icl"})
        test::writeFile(home.file(file), "x");

    struct Case {
        const char *fault;
        std::string chosen;
        std::vector<std::string> icons;
        std::vector<std::string> libraries;
    };
    // In the first case .dot.ico is taken although its name is hidden, because the rule concerns
    // folders. In the second, deep is read and .more is not; "d" precedes "i" since the folder
    // deep sorts before the file i.ico.
    const Case cases[] = {
        {"a home folder's .cache, .local and .icons are not crawled", home.path(), {".dot", "p"},
         {home.file(".dot.icl"), home.file("pictures/p.icl")}},
        {"a hidden folder chosen is walked, a hidden one inside it is not", home.file(".icons"), {"d", "i"},
         {home.file(".icons/deep/d.icl")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Collected extracted;
        runJob({IconJobKind::Folder, c.chosen, true, {}, {}}, extracted);
        EXPECT_EQ(extracted.names(), c.icons);
        for (const std::string &entry : extracted.entries)
            EXPECT_FALSE(insideHiddenFolder(entry, c.chosen)) << entry;

        const std::atomic<bool> go {false};
        Found found;
        scanForLibraries(c.chosen, true, go, found);
        EXPECT_EQ(found.libraries, c.libraries);
        // The made-up "/x" is there because insideHiddenFolder ignores the last part of a path;
        // with it the folder's own name is tested too.
        for (const std::string &folder : found.folders)
            EXPECT_FALSE(insideHiddenFolder(folder + "/x", c.chosen)) << folder << " was entered";
    }
}

TEST(LibraryFinder, TallyCountsAddsAndSavesAtMostEveryTwoSeconds)
{
    struct Pane final : LibraryFinderTally::Pane {
        std::vector<std::string> listed;
        std::vector<std::pair<std::string, std::string>> added;
        int saves = 0;
        bool isListed(const std::string &path) const override
        {
            return std::find(listed.begin(), listed.end(), path) != listed.end();
        }
        void add(const std::string &path, const std::string &category) override
        {
            added.emplace_back(path, category);
            // An added path counts as listed from then on, as it would in a real pane, so isListed
            // stays in step with add.
            listed.push_back(path);
        }
        void save() override { ++saves; }
    } pane;
    pane.listed = {"/d/listed.icl"};
    LibraryFinderTally tally(pane, "\\Games");
    tally.take("/d/listed.icl", 0);
    EXPECT_EQ(pane.saves, 0) << "nothing added, nothing written";
    tally.take("/d/a.icl", 10);
    EXPECT_EQ(pane.saves, 1) << "the first addition is written";
    for (int i = 0; i < 100; ++i)
        tally.take("/d/n" + std::to_string(i) + ".icl", 20 + i);
    EXPECT_EQ(pane.saves, 1) << "additions within two seconds wait";
    // The last save was at 10 and 2010 is exactly 2000 milliseconds later, so the limit itself is
    // enough to save again. The addition at 2020 falls within the next interval and stays unsaved
    // until finish().
    tally.take("/d/late.icl", 2010);
    EXPECT_EQ(pane.saves, 2);
    tally.take("/d/last.icl", 2020);
    tally.finish();
    EXPECT_EQ(pane.saves, 3) << "the end writes what is left";
    tally.finish();
    EXPECT_EQ(pane.saves, 3);
    // One path listed beforehand, a.icl, the hundred of the loop, late.icl and last.icl make 104
    // found; taking off the listed one leaves 103 added.
    EXPECT_EQ(tally.found(), 104);
    EXPECT_EQ(tally.already(), 1);
    EXPECT_EQ(tally.added(), 103);
    EXPECT_EQ(pane.added.front(), (std::pair<std::string, std::string> {"/d/a.icl", "\\Games"}));
}

} // namespace
} // namespace zelicon::librarian
