#include "core/library/uICL.h"

#include "IcoFile.h"
#include "NsisIcons.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

using test::nsisIcon;
using test::kNsisIcons;

class IclTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_NSIS_ICONS();
    }
    ScratchFolder dir;
};

} // namespace

TEST_F(IclTest, SavesAndLoadsIconsNamesAndCatalogue)
{
    TQVIconList list;
    list.Add(nsisIcon("box-install.ico", " Box "));
    list.Add(nsisIcon("llama-grey.ico", ""));
    list.Add(nsisIcon("orange-install.ico", std::string(255, 'o')));
    TQVIcl writer;
    writer.Catalogue = "\\Games\\Space";
    writer.dayCount = [] { return 739000u; };
    const std::string path = dir.file("Games.icl");
    ASSERT_TRUE(writer.SaveToFile(path, list)) << writer.LastError;
    const Bytes first = test::readBytes(path);
    ASSERT_TRUE(writer.SaveToFile(path, list));
    EXPECT_EQ(test::readBytes(path), first) << "with a fixed clock the file is byte for byte the same";

    TQVIconList read;
    read.Add(nsisIcon("box-install.ico", "already there"));
    TQVIcl reader;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(path, read, count));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(read.Count(), 4) << "a load appends";
    EXPECT_EQ(read.Icon(1)->Name(), "Box");
    EXPECT_EQ(read.Icon(2)->Name(), "Icon 2");
    EXPECT_EQ(read.Icon(3)->Name(), std::string(255, 'o'));
    EXPECT_EQ(reader.Catalogue, "\\Games\\Space");
    EXPECT_EQ(reader.FileName, path);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(read.Icon(i + 1)->ImageCount(), list.Icon(i)->ImageCount());
        for (int k = 0; k < list.Icon(i)->ImageCount(); ++k) {
            const ByteView a = read.Icon(i + 1)->Image(k), b = list.Icon(i)->Image(k);
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << i << "/" << k;
        }
    }
}

TEST_F(IclTest, WritesTheGoldenLibraryByteForByte)
{
    // tests/data/library/make-three-icons.py lays the file out from the format's tables on its own.
    TQVIconList list;
    list.Add(nsisIcon("box-install.ico", "Box"));
    list.Add(nsisIcon("llama-grey.ico", ""));
    list.Add(nsisIcon("llama-grey.ico", " Llama "));
    TQVIcl writer;
    writer.Catalogue = "\\Games";
    writer.dayCount = [] { return 739000u; };
    ASSERT_TRUE(writer.SaveToFile(dir.file("three.icl"), list)) << writer.LastError;
    EXPECT_EQ(test::readBytes(dir.file("three.icl")), test::readBytes(test::dataPath("library/three-icons.icl")));
}

TEST_F(IclTest, NamesStayWithTheirGroupsWhenAGroupIsDropped)
{
    const Bytes block = test::icoBlocks(test::readBytes(kNsisIcons + "box-install.ico")).at(0);
    const LibraryImage image{block, 16, 16, 1, 4};
    Bytes file = buildLibraryFile({{"First", {image}}, {"Second", {image}}, {"Third", {image}}}, "", 1);
    // The second group's only entry names an image id that does not exist.
    const std::size_t s = 3 + 3 + 1;
    const std::size_t secondGroup = 352 + 88 + 48 * s + 3 * block.size() + 20;
    ASSERT_EQ(std::to_integer<int>(file[secondGroup + 6 + 12]), 2);
    file[secondGroup + 6 + 12] = std::byte{9};
    test::writeFile(dir.file("dropped.icl"), std::string(reinterpret_cast<const char *>(file.data()), file.size()));
    TQVIconList list;
    TQVIcl reader;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(dir.file("dropped.icl"), list, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list.Icon(0)->Name(), "First");
    EXPECT_EQ(list.Icon(1)->Name(), "Third") << "the dropped group keeps its name to itself";
}

TEST_F(IclTest, AFailedSaveLeavesTheOldLibraryAsItWas)
{
    TQVIconList list;
    list.Add(nsisIcon("box-install.ico", "Box"));
    const std::string path = dir.file("keep.icl");
    TQVIcl writer;
    ASSERT_TRUE(writer.SaveToFile(path, list));
    const Bytes before = test::readBytes(path);
    for (int i = 0; i < 20; ++i)
        list.Add(nsisIcon("orange-install.ico", "More"));
    // A file-size limit makes the kernel refuse the write half way, as a full disk would.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = before.size() + 1000;
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = writer.SaveToFile(path, list);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(writer.LastError.empty());
    EXPECT_EQ(test::readBytes(path), before);
}

TEST_F(IclTest, IconsWithoutNamesAreNamedAfterTheFileAndTheirPosition)
{
    ZELICON_REQUIRE_WINDRES("i686");
    std::string error;
    ASSERT_FALSE(test::buildIconLibrary(dir, "i686", {"1 ICON \"" + kNsisIcons + "box-install.ico\"", "2 ICON \"" + kNsisIcons + "llama-grey.ico\""},
                                        "Tools.dll", error).empty()) << error;
    TQVIconList list;
    list.Add(nsisIcon("box-install.ico", "first"));
    TQVIcl reader;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(dir.file("Tools.dll"), list, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list.Icon(1)->Name(), "Tools 002") << "the position in the whole list";
    EXPECT_EQ(list.Icon(2)->Name(), "Tools 003");
    EXPECT_TRUE(reader.Catalogue.empty());
}

TEST_F(IclTest, FilesThatAreNotLibraries)
{
    TQVIconList list;
    TQVIcl reader;
    int count = 7;
    test::writeFile(dir.file("text.icl"), "just text");
    EXPECT_FALSE(reader.LoadFromFile(dir.file("text.icl"), list, count));
    EXPECT_EQ(reader.LastError, kPeNotRecognised);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(reader.LoadFromFile(dir.file("missing.icl"), list, count));
    EXPECT_EQ(reader.LastError, "Cannot open file: " + dir.file("missing.icl")) << "readable without CJK fonts";
    {
        const test::ScopedLanguage language("Cannot open file: %s=Datei nicht lesbar: %s\n");
        EXPECT_FALSE(reader.LoadFromFile(dir.file("missing.icl"), list, count));
        EXPECT_EQ(reader.LastError, "Datei nicht lesbar: " + dir.file("missing.icl"));
    }

    // An empty library is a valid file: true and no icons.
    TQVIcl writer;
    ASSERT_TRUE(writer.SaveToFile(dir.file("empty.icl"), list));
    EXPECT_EQ(std::filesystem::file_size(dir.file("empty.icl")), 352u + 144u);
    EXPECT_TRUE(reader.LoadFromFile(dir.file("empty.icl"), list, count));
    EXPECT_EQ(count, 0);
}

TEST_F(IclTest, SixteenBitReadAfterAFailedPeReadKeepsItsText)
{
    const std::string font = "/usr/share/wine/fonts/coue1255.fon";
    if (!std::filesystem::exists(font))
        GTEST_SKIP() << "fonts-wine is not installed";
    TQVIconList list;
    TQVIcl reader;
    int count = 1;
    EXPECT_TRUE(reader.LoadFromFile(font, list, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reader.LastError, kPeNotWin32);
}

TEST_F(IclTest, SavesIntoAMissingFolderOrOntoAFolderFail)
{
    TQVIconList list;
    list.Add(nsisIcon("box-install.ico", "Box"));
    TQVIcl writer;
    EXPECT_FALSE(writer.SaveToFile(dir.file("no/such/folder/x.icl"), list));
    EXPECT_FALSE(writer.LastError.empty());
    const std::string path = dir.file("keep.icl");
    test::writeFile(path, "old library");
    std::filesystem::create_directory(dir.file("blocker.icl"));
    EXPECT_FALSE(writer.SaveToFile(dir.file("blocker.icl"), list)) << "a folder in the way";
    EXPECT_EQ(test::readFile(path), "old library");
}
