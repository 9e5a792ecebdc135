/*
 * Checks that AppendIconsToLibrary either adds a whole list of icons to a library file or leaves
 * the file's bytes alone. The fixture saves a library of three icons through TQVIcl, and the tests
 * append two more to it or to files that must be refused. Outcomes are judged from the returned
 * result, the file read back, and the caller's list, which is emptied on success and still holds
 * its icons after a refusal or failed save.
 */
#include "core/library/LibraryAppend.h"

#include "IcoFile.h"
#include "NsisIcons.h"
#include "TestSupport.h"

#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

using test::nsisIcon;

class LibraryAppendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The macro's skip returns from the function it stands in, so it is called here directly,
        // before an icon file is read; googletest then leaves out the test body.
        REQUIRE_NSIS_ICONS();
        TQVIconList list;
        list.Add(nsisIcon("box-install.ico", "One"));
        list.Add(nsisIcon("llama-grey.ico", "Two"));
        list.Add(nsisIcon("orange-install.ico", "Three"));
        TQVIcl writer;
        writer.Catalogue = "\\Games";
        ASSERT_TRUE(writer.SaveToFile(library, list)) << writer.LastError;
    }

    static void addTwoIcons(TQVIconList &icons)
    {
        icons.Add(nsisIcon("modern-install.ico", "Four"));
        icons.Add(nsisIcon("win-install.ico", "Five"));
    }

    // Declared before library, whose initialiser calls dir.file(): members are initialised in
    // declaration order.
    ScratchFolder dir;
    std::string library = dir.file("Games.ICL");
};

} // namespace

TEST_F(LibraryAppendTest, AppendsAfterTheLibrarysIconsAndKeepsItsCatalogue)
{
    TQVIconList icons;
    addTwoIcons(icons);
    const LibraryAppendResult result = AppendIconsToLibrary(library, icons);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(icons.Count(), 0);

    TQVIcl reader;
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(library, read, count));
    ASSERT_EQ(count, 5);
    const char *names[] = {"One", "Two", "Three", "Four", "Five"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read.Icon(i)->Name(), names[i]);
    EXPECT_EQ(reader.Catalogue, "\\Games");
}

TEST_F(LibraryAppendTest, RefusalsWriteNothing)
{
    const std::string dll = dir.file("shell.dll");
    // The copy has the same bytes as a library that accepts icons, so its refusal must come from
    // the name, not the content.
    std::filesystem::copy_file(library, dll);
    const Bytes before = test::readBytes(library);
    struct Case {
        std::string path;
        std::string error;
    };
    const std::string noise = dir.file("noise.icl");
    // The explicit length keeps the NUL and the byte behind it; the bare literal would end at the
    // NUL.
    test::writeFile(noise, std::string("\x91\x07\xe3\x5a random bytes, no library \x00\xff", 32));
    const Case cases[] = {
        {dll, "The file [" + dll + "] is not an icon library."},
        {dir.file("missing.icl"), "Cannot open file: " + dir.file("missing.icl")},
        {noise, "The format of " + noise + " is not recognised."},
    };
    for (const Case &c : cases) {
        TQVIconList icons;
        addTwoIcons(icons);
        const LibraryAppendResult result = AppendIconsToLibrary(c.path, icons);
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(icons.Count(), 2) << "the caller keeps its icons";
    }
    EXPECT_EQ(test::readBytes(dll), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.icl")));

    // Nothing to add: the library is read but not rewritten.
    TQVIconList none;
    // A rewrite could produce identical bytes, so the time stamp is compared as well.
    const auto stamp = std::filesystem::last_write_time(library);
    const LibraryAppendResult empty = AppendIconsToLibrary(library, none);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.added, 0);
    EXPECT_EQ(test::readBytes(library), before);
    EXPECT_EQ(std::filesystem::last_write_time(library), stamp);
}

// A library whose icons could not all be read is refused whole: written back, it would lose them.
TEST_F(LibraryAppendTest, ADamagedLibraryIsRefusedAndLeftAsItWas)
{
    const Bytes whole = test::readBytes(library);
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(TQVIcl().LoadFromFile(library, read, count));
    int images = 0;
    for (int i = 0; i < read.Count(); ++i)
        images += read.Icon(i)->ImageCount();
    // The suite's writer puts the data entries of the images first after 352 bytes of headers and
    // 88 + 32 × (groups + images + 1) bytes of directories; the last image's address is made to point past
    // the end of the file.
    Bytes lastImagePastTheEnd = whole;
    // With 3 icons and, say, 6 images this is 352 + 88 + 32 × 10 = 760; the entries are 16 bytes
    // each, so the last image's would start at 760 + 16 × 5 = 840.
    const std::size_t entries = 352 + 88 + 32 * std::size_t(read.Count() + images + 1);
    // Stores 0x7FFFFF00 low byte first, as 00 FF FF 7F, over the first four bytes of the entry.
    for (int i = 0; i < 4; ++i)
        lastImagePastTheEnd[entries + 16 * std::size_t(images - 1) + std::size_t(i)] = std::byte((0x7FFFFF00u >> (8 * i)) & 0xFF);
    struct Case { const char *fault; Bytes bytes; };
    const Case cases[] = {
        {"cut to its first third", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 3))},
        {"its last image past the end", lastImagePastTheEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::writeFile(library, std::string(reinterpret_cast<const char *>(c.bytes.data()), c.bytes.size()));
        TQVIcl reader;
        TQVIconList before;
        // A partly read library still loads with true; Damaged alone tells it from a whole one, so
        // the append cannot go by the return value.
        ASSERT_TRUE(reader.LoadFromFile(library, before, count));
        ASSERT_TRUE(reader.Damaged) << "the fixture is one the reader reads in part";
        TQVIconList icons;
        addTwoIcons(icons);
        const LibraryAppendResult result = AppendIconsToLibrary(library, icons);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "Some icons of Games.ICL could not be read; the file may be damaged.");
        EXPECT_EQ(result.added, 0);
        EXPECT_EQ(icons.Count(), 2) << "the caller keeps its icons";
        EXPECT_EQ(test::readBytes(library), c.bytes) << "byte for byte as it was";
    }
}

TEST_F(LibraryAppendTest, AFailedSaveLeavesTheLibraryAndHandsTheIconsBack)
{
    const Bytes before = test::readBytes(library);
    TQVIconList icons;
    addTwoIcons(icons);
    // A file-size limit makes the kernel refuse the write half way, as a full disk would.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Room for the old library and 100 bytes more, too little for two further icons. Lowering just
    // the soft limit lets the process raise it again afterwards.
    small.rlim_cur = before.size() + 100;
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error the save
    // can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const LibraryAppendResult result = AppendIconsToLibrary(library, icons);
    // The limit holds for the whole process, so it is lifted before a failed check could leave the
    // test early.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(test::readBytes(library), before);
    ASSERT_EQ(icons.Count(), 2);
    EXPECT_EQ(icons.Icon(0)->Name(), "Four");
    EXPECT_EQ(icons.Icon(1)->Name(), "Five");
}
