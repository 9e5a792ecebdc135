/*
 * Saves icon lists as library files, loads them back and compares the icons, names, error texts
 * and bytes. Most lists come from seededList or nsisIcon and pass through TQVIcl, which reports
 * through its return value, LastError, Damaged and the count argument. The damage tests compute
 * offsets from the layout of the file, change or cut the bytes there and load the result. Byte
 * comparisons need dayCount fixed, because the file otherwise depends on the clock. The replaced
 * operator new feeds one counter shared by the whole program, which the allocation test reads
 * before and after a load.
 */
#include "core/library/uICL.h"

#include "IcoFile.h"
#include "NsisIcons.h"
#include "ScopedLanguage.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"
#include "IconBlocks.h"

#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <thread>

using namespace zelicon;
using zelicon::test::ScratchFolder;

// Every allocation of this test program is counted, so that a test can tell how many a load makes. Under
// AddressSanitizer the sanitizer's own allocation functions stay: it pairs each allocation with the way
// it is freed, and a replaced pair would be mixed with its own where the shared libraries allocate.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELICON_ALLOCATIONS_UNCOUNTED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Compilers announce AddressSanitizer in two ways, through __has_feature or through this macro.
// The __has_feature test is nested because a compiler without it could not parse the call in the
// same condition. If both apply, the two definitions are identical, which the preprocessor
// accepts.
#define ZELICON_ALLOCATIONS_UNCOUNTED 1
#endif

namespace {
// Atomic because tests and loads allocate on several threads. It is initialised at compile time,
// so allocations made while other globals are still being constructed are counted correctly.
std::atomic<std::size_t> g_allocations {0};
} // namespace

#ifndef ZELICON_ALLOCATIONS_UNCOUNTED
// The standard array form of new calls this one by default, so arrays are counted as well. Types
// with extended alignment use a different operator and are not.
void *operator new(std::size_t size)
{
    ++g_allocations;
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a real pointer or throw. Asking for one byte avoids that.
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Both forms must use free, because the memory comes from malloc. The sized form is the one a
// compiler may choose when it knows the size of the object.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using test::nsisIcon;
using test::kNsisIcons;

// A 16 x 16 8-bit image whose pixels all have the raw value `seed`, so that images made with different
// seeds differ.
Bytes seededBlock(int seed)
{
    // The low byte of the seed alone is used, so seeds 256 apart give equal images. In longer
    // lists it is the names that tell such icons apart.
    return qvicon::test::makeIconBlock({.width = 16, .height = 16, .bitCount = 8,
                                        .pixel = [seed](int, int) { return std::uint32_t(seed & 0xFF); }});
}

// A list of `icons` icons of `images` images each, named "Icon n".
TQVIconList seededList(int icons, int images)
{
    TQVIconList list;
    // Image k of icon i gets the seed i * images + k, so with two images per icon the second icon
    // has seeds 2 and 3. EXPECT is used because ASSERT can only stand in a function that returns
    // void.
    for (int i = 0; i < icons; ++i) {
        auto icon = std::make_unique<TQVIcon>();
        for (int k = 0; k < images; ++k)
            EXPECT_TRUE(icon->AddImage(seededBlock(i * images + k)));
        icon->SetName("Icon " + std::to_string(i + 1));
        list.Add(std::move(icon));
    }
    return list;
}

std::string textOf(const Bytes &bytes) { return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()); }

std::uint16_t u16At(const Bytes &bytes, std::size_t offset)
{
    ByteReader in(bytes);
    std::uint16_t v = 0;
    // The results are not looked at, so the caller has to pass an offset with two bytes behind it.
    in.seek(offset), in.u16le(v);
    return v;
}

bool sameImages(const TQVIcon &a, const TQVIcon &b)
{
    return a.SameAs(b) && a.Name() == b.Name();
}

int imageCount(const TQVIconList &list)
{
    int images = 0;
    for (int i = 0; i < list.Count(); ++i)
        images += list.Icon(i)->ImageCount();
    return images;
}

// Where the bytes of a PE file's ".rsrc" section begin, read from its section table; 0 when it has none.
std::size_t resourceSectionStart(const Bytes &file)
{
    ByteReader in(file);
    std::uint32_t headers = 0;
    std::uint16_t sections = 0, optionalSize = 0;
    // Offset 60 holds the position of the PE header. The section count lies 6 bytes into that
    // header, the size of the optional header at 6 + 2 + 12 = 20, and the section table starts
    // after the 24 fixed bytes plus the optional header. A file too short for one of these reads
    // gives 0.
    if (!in.seek(60) || !in.u32le(headers) || !in.seek(std::size_t(headers) + 6) || !in.u16le(sections) ||
        !in.skip(12) || !in.u16le(optionalSize) || !in.seek(std::size_t(headers) + 24 + optionalSize))
        return 0;
    for (std::uint16_t i = 0; i < sections; ++i) {
        ByteView name;
        std::uint32_t rawPointer = 0;
        // One section entry is 40 bytes: 8 of name, 12 skipped, 4 for the file position and 16
        // skipped. The last skip is what brings the next round to the start of the next entry.
        if (!in.bytes(8, name) || !in.skip(12) || !in.u32le(rawPointer) || !in.skip(16))
            return 0;
        // Section names are padded with zero bytes to 8 characters. Both views carry their length,
        // since a comparison by C string would stop at the first zero.
        if (std::string_view(reinterpret_cast<const char *>(name.data()), name.size()) ==
            std::string_view(".rsrc\0\0\0", 8))
            return rawPointer;
    }
    return 0;
}

class IclTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In SetUp the check applies to each IclTest, including those that use seeded images
        // alone.
        REQUIRE_NSIS_ICONS();
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // folder and can reuse file names.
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
    // With one icon already in the list, the loaded ones start at index 1. That is why the
    // comparison below sets Icon(i + 1) against Icon(i), while count covers just the three that
    // were added.
    read.Add(nsisIcon("box-install.ico", "already there"));
    TQVIcl reader;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(path, read, count));
    EXPECT_EQ(count, 3);
    ASSERT_EQ(read.Count(), 4) << "a load appends";
    EXPECT_EQ(read.Icon(1)->Name(), "Box");
    // The second icon was saved without a name and got one from its place in the saved list.
    // Numbering by the list it is loaded into would give 3, as it stands third there.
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
    // A round trip would miss an error that the writer and the reader share. Comparing with a file
    // laid out independently catches it.
    EXPECT_EQ(test::readBytes(dir.file("three.icl")), test::readBytes(test::dataPath("library/three-icons.icl")));
}

TEST_F(IclTest, NamesStayWithTheirGroupsWhenAGroupIsDropped)
{
    const Bytes block = test::icoBlocks(test::readBytes(kNsisIcons + "box-install.ico")).at(0);
    const LibraryImage image{block, 16, 16, 1, 4};
    Bytes file = buildLibraryFile({{"First", {image}}, {"Second", {image}}, {"Third", {image}}}, "", 1);
    // The second group's only entry names an image id that does not exist.
    const std::size_t s = 3 + 3 + 1;
    // The headers and directories take 352 + 88 + 48 * 7 = 776 bytes, followed by the three
    // images. A group with one image is 6 + 14 = 20 bytes, so adding 20 steps over the first group
    // to the second.
    const std::size_t secondGroup = 352 + 88 + 48 * s + 3 * block.size() + 20;
    // Within a 14-byte group entry the image id lies at offset 12, behind the 6-byte group header.
    // Finding the expected id 2 there proves the computed offset before the byte is overwritten.
    // The images have ids 1 to 3, so 9 leads nowhere.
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
    // Twenty more icons make the new file far larger than the old one plus 1000 bytes, so the
    // write is sure to hit the limit set below.
    for (int i = 0; i < 20; ++i)
        list.Add(nsisIcon("orange-install.ico", "More"));
    // A file-size limit makes the kernel refuse the write half way, as a full disk would.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Lowering just the soft limit allows it to be raised again afterwards. A lowered hard limit
    // could not be restored without privileges.
    small.rlim_cur = before.size() + 1000;
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
    // with an error instead, which the save can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = writer.SaveToFile(path, list);
    // Limit and handler belong to the whole process, so they are put back before the first check:
    // a failing one prints a message, and output sent to a file would come under the limit too.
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
    // The result is empty when the build fails, and error then tells why. The library is built
    // from plain icon resources, so it holds neither names nor a catalogue.
    ASSERT_FALSE(test::buildIconLibrary(dir, "i686", {"1 ICON \"" + kNsisIcons + "box-install.ico\"", "2 ICON \"" + kNsisIcons + "llama-grey.ico\""},
                                        "Tools.dll", error).empty()) << error;
    TQVIconList list;
    // This icon takes position 1, so the two loaded ones become 002 and 003. The stem of the file
    // name supplies "Tools".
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
    // Starting from 7 shows that a failed load sets count to 0 rather than leaving it alone.
    int count = 7;
    // Every failure names the file in English, readable where no CJK font is installed.
    const std::string noResources = std::string("MZ") + std::string(58, '\0') + std::string("\x40\0\0\0", 4) +
                                    std::string("PE\0\0\x4c\x01\x01\0", 8) + std::string(12, '\0') +
                                    std::string("\xe0\0", 2) + std::string(226, '\0') + ".data" + std::string(35, '\0');
    struct Case { const char *fault; std::string bytes; std::string text; };
    const Case cases[] = {
        {"text", "just text", "The format of " + dir.file("text.icl") + " is not recognised."},
        {"a DOS header cut short", std::string("MZ\0\0", 4), dir.file("text.icl") + " is not a Win32 executable file."},
        {"no resource section", noResources, "No resources were found in " + dir.file("text.icl") + "."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::writeFile(dir.file("text.icl"), c.bytes);
        EXPECT_FALSE(reader.LoadFromFile(dir.file("text.icl"), list, count));
        EXPECT_EQ(reader.LastError, c.text);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list.Count(), 0);
    }
    {
        // The translation holds until the end of the block, so the messages after it are in
        // English again.
        const test::ScopedLanguage language("The format of %s is not recognised.=Das Format von %s ist unbekannt.\n");
        test::writeFile(dir.file("text.icl"), "just text");
        EXPECT_FALSE(reader.LoadFromFile(dir.file("text.icl"), list, count));
        EXPECT_EQ(reader.LastError, "Das Format von " + dir.file("text.icl") + " ist unbekannt.");
    }
    EXPECT_FALSE(reader.LoadFromFile(dir.file("missing.icl"), list, count));
    EXPECT_EQ(reader.LastError, "Cannot open file: " + dir.file("missing.icl")) << "readable without CJK fonts";
    {
        const test::ScopedLanguage language("Cannot open file: %s=Datei nicht lesbar: %s\n");
        EXPECT_FALSE(reader.LoadFromFile(dir.file("missing.icl"), list, count));
        EXPECT_EQ(reader.LastError, "Datei nicht lesbar: " + dir.file("missing.icl"));
    }

    // An empty library is a valid file: true and no icons.
    TQVIcl writer;
    // The list is still empty here because none of the failed loads added an icon.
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
    // The load succeeds although LastError holds the text of the first attempt. Callers must
    // therefore judge success by the return value and not by LastError being empty.
    EXPECT_TRUE(reader.LoadFromFile(font, list, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reader.LastError, font + " is not a Win32 executable file.");
}

TEST_F(IclTest, SavesIntoAMissingFolderOrOntoAFolderFail)
{
    TQVIconList list;
    list.Add(nsisIcon("box-install.ico", "Box"));
    TQVIcl writer;
    // Saving does not create missing folders, so the caller has to make them beforehand.
    EXPECT_FALSE(writer.SaveToFile(dir.file("no/such/folder/x.icl"), list));
    EXPECT_FALSE(writer.LastError.empty());
    const std::string path = dir.file("keep.icl");
    test::writeFile(path, "old library");
    std::filesystem::create_directory(dir.file("blocker.icl"));
    EXPECT_FALSE(writer.SaveToFile(dir.file("blocker.icl"), list)) << "a folder in the way";
    EXPECT_EQ(test::readFile(path), "old library");
}

TEST_F(IclTest, TenThousandIconsSavedAgainUnchangedAreByteForByteTheSame)
{
    const TQVIconList list = seededList(10000, 1);
    TQVIcl writer;
    writer.Catalogue = "\\Big";
    writer.dayCount = [] { return 739000u; };
    ASSERT_TRUE(writer.SaveToFile(dir.file("big.icl"), list)) << writer.LastError;

    TQVIconList read;
    TQVIcl library;
    // The second writer needs the same fixed day, or the two files would differ even with equal
    // icons.
    library.dayCount = writer.dayCount;
    int count = 0;
    ASSERT_TRUE(library.LoadFromFile(dir.file("big.icl"), read, count)) << library.LastError;
    ASSERT_EQ(count, 10000);
    EXPECT_FALSE(library.Damaged);
    EXPECT_TRUE(sameImages(*read.Icon(9999), *list.Icon(9999)));
    // This copy is written before big.icl is saved over, because it then serves as the reference
    // for the overwritten file.
    ASSERT_TRUE(library.SaveToFile(dir.file("again.icl"), read)) << library.LastError;
    EXPECT_EQ(test::readBytes(dir.file("again.icl")), test::readBytes(dir.file("big.icl")));
    // Saved over the very file its images were read from, the library stays the same too.
    ASSERT_TRUE(library.SaveToFile(dir.file("big.icl"), read)) << library.LastError;
    EXPECT_EQ(test::readBytes(dir.file("big.icl")), test::readBytes(dir.file("again.icl")));
}

TEST_F(IclTest, ABigLibraryWithDroppedGroupsKeepsItsOrderAndNames)
{
    // Enough groups to be made in many runs on several threads; every seventh group names a missing image.
    constexpr int kIcons = 1500;
    const TQVIconList list = seededList(kIcons, 1);
    TQVIcl library;
    ASSERT_TRUE(library.SaveToFile(dir.file("big.icl"), list)) << library.LastError;
    Bytes file = test::readBytes(dir.file("big.icl"));
    const std::size_t block = list.Icon(0)->Image(0).size();
    // Each icon brings one image and one group, and the name block adds one more resource, which
    // makes 2 * 1500 + 1 = 3001 records of 48 bytes. The groups start behind them and the 1500
    // images.
    const std::size_t groups = 352 + 88 + 48 * (2 * kIcons + 1) + kIcons * block;
    for (int g = 6; g < kIcons; g += 7) {
        // Before the change, group g names image g + 1. The check guards the offset arithmetic,
        // and 0xFFFF is far above the highest id, 1500.
        ASSERT_EQ(u16At(file, groups + 20 * std::size_t(g) + 6 + 12), g + 1);
        storeU16le(file.data() + groups + 20 * std::size_t(g) + 6 + 12, 0xFFFF);
    }
    test::writeFile(dir.file("dropped.icl"), textOf(file));

    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(library.LoadFromFile(dir.file("dropped.icl"), read, count)) << library.LastError;
    // Groups 6, 13 and so on up to 1497 are broken. That is 1500 / 7 = 214 groups, so 1286 icons
    // remain.
    ASSERT_EQ(count, kIcons - kIcons / 7);
    int at = 0;
    // at moves on for kept groups alone, so group 7 is expected as icon 6. Because the seeds
    // repeat after 256 icons, the names compared in sameImages are what reveals a shift by a
    // multiple of 256.
    for (int g = 0; g < kIcons; ++g) {
        if (g % 7 == 6)
            continue;
        ASSERT_TRUE(sameImages(*read.Icon(at), *list.Icon(g))) << "group " << g << " read as icon " << at;
        ++at;
    }
}

TEST_F(IclTest, LoadedImagesShareTheFileAndAChangeCopiesOnlyItsOwnImage)
{
    const TQVIconList list = seededList(3, 2);
    TQVIcl library;
    ASSERT_TRUE(library.SaveToFile(dir.file("three.icl"), list));
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(library.LoadFromFile(dir.file("three.icl"), read, count));
    // One buffer: the blocks lie one after another as in the file.
    const ByteView first = read.Icon(0)->Image(0), second = read.Icon(0)->Image(1), next = read.Icon(1)->Image(0);
    // The end of one image being the start of the next shows that the views point into one buffer.
    // Separate copies would not be expected to touch.
    EXPECT_EQ(first.data() + first.size(), second.data());
    EXPECT_EQ(second.data() + second.size(), next.data());

    TQVIcon copy;
    // The copy has to be made before the change, since it is there to show that images already
    // handed out do not change with the icon they came from.
    copy.Assign(*read.Icon(1));
    ASSERT_TRUE(read.Icon(1)->SetTransparentPixel(0, QPoint(0, 0)));
    EXPECT_NE(read.Icon(1)->Image(0).data(), next.data()) << "the changed image got bytes of its own";
    EXPECT_FALSE(read.Icon(1)->SameAs(*list.Icon(1)));
    EXPECT_TRUE(copy.SameAs(*list.Icon(1))) << "a copy made before the change keeps the old image";
    EXPECT_EQ(read.Icon(1)->Image(1).data(), next.data() + next.size()) << "its other image is still shared";
    for (int i : {0, 2})
        EXPECT_TRUE(sameImages(*read.Icon(i), *list.Icon(i))) << "icon " << i;

    // Saved and read back, the change is there and nothing else moved.
    ASSERT_TRUE(library.SaveToFile(dir.file("changed.icl"), read));
    TQVIconList again;
    ASSERT_TRUE(library.LoadFromFile(dir.file("changed.icl"), again, count));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameImages(*again.Icon(i), *read.Icon(i))) << "icon " << i;
}

TEST_F(IclTest, LoadingAllocatesPerIconNotPerImage)
{
#ifdef ZELICON_ALLOCATIONS_UNCOUNTED
    GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
    // 50 icons with 16 images make 800 images, and the limit is half of that, 400, or 8
    // allocations for each icon on average. A single allocation per image would already break it.
    constexpr int kIcons = 50, kImages = 16;
    const TQVIconList list = seededList(kIcons, kImages);
    TQVIcl library;
    ASSERT_TRUE(library.SaveToFile(dir.file("many.icl"), list));
    TQVIconList read;
    int count = 0;
    // The counter covers the whole program, including threads the load may start. It is read right
    // around the load so that the later checks do not count.
    const std::size_t before = g_allocations;
    ASSERT_TRUE(library.LoadFromFile(dir.file("many.icl"), read, count));
    const std::size_t made = g_allocations - before;
    ASSERT_EQ(count, kIcons);
    EXPECT_LT(made, std::size_t(kIcons * kImages / 2)) << made << " allocations for " << kIcons * kImages << " images";
}

TEST_F(IclTest, AListLoadedOnOneThreadIsUsedAndFreedOnOthers)
{
    const TQVIconList list = seededList(40, 3);
    TQVIcl writer;
    ASSERT_TRUE(writer.SaveToFile(dir.file("threads.icl"), list));
    TQVIconList handed;
    std::thread loader([&] {
        TQVIconList loaded;
        // The library object ends with the thread, while the icons live on in handed. They must
        // therefore not depend on the object that loaded them.
        TQVIcl library;
        int count = 0;
        EXPECT_TRUE(library.LoadFromFile(dir.file("threads.icl"), loaded, count));
        handed = std::move(loaded);
        EXPECT_EQ(loaded.Count(), 0) << "the list moved from is left empty";
    });
    // The join must come before handed is read, as it makes the writes of the loader visible to
    // this thread.
    loader.join();
    ASSERT_EQ(handed.Count(), 40);
    // Copies on workers read the shared bytes while this thread frees the list they were made from.
    std::vector<std::unique_ptr<TQVIcon>> copies;
    // The copies are made before any worker starts. Assigning from handed inside a worker would
    // race with the Clear below.
    for (int i = 0; i < handed.Count(); ++i) {
        copies.push_back(std::make_unique<TQVIcon>());
        copies.back()->Assign(*handed.Icon(i));
    }
    std::vector<std::thread> workers;
    std::atomic<int> same {0};
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Worker w takes icons w, w + 4, w + 8 and so on, ten each, so no copy is touched by
            // two workers. The original list is only read.
            for (int i = w; i < 40; i += 4)
                if (copies[std::size_t(i)]->SameAs(*list.Icon(i)))
                    ++same;
        });
    // Clearing runs while the workers may still be comparing. The copies have to keep the shared
    // bytes alive, and counting the users of those bytes has to work across threads.
    handed.Clear();
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(same, 40);
}

TEST_F(IclTest, ACutOrDamagedLibraryKeepsEveryGroupThatReads)
{
    const TQVIconList list = seededList(6, 2);
    TQVIcl writer;
    writer.dayCount = [] { return 739000u; };
    ASSERT_TRUE(writer.SaveToFile(dir.file("whole.icl"), list));
    const Bytes whole = test::readBytes(dir.file("whole.icl"));
    // In this file the images come first, then the group directories, then the name block, then padding.
    const std::size_t images = 352 + 88 + 48 * (6 + 12 + 1);
    const std::size_t groups = images + 12 * list.Icon(0)->ImageSize(0);
    // A group with two images takes 6 + 14 * 2 = 34 bytes, so the six groups fill 204 bytes and
    // the name block follows.
    const std::size_t names = groups + 6 * (6 + 14 * 2);
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(44);
    Bytes noise(4096);
    for (std::byte &b : noise)
        b = std::byte(random() & 0xFF);
    Bytes noisyDirectory = whole;
    noisyDirectory[352 + 14] = std::byte{0xFF};  // the root directory says it has 255 more entries than it holds
    noisyDirectory[352 + 15] = std::byte{0xFF};

    struct Case { const char *fault; Bytes bytes; bool loads; int icons; bool damaged; };
    // A group counts when its directory and its images can be read. Cutting at groups + 4 * 34
    // leaves four whole directories and thus four icons. A cut at 2,000 bytes lies behind the
    // start of the images at 1352 but before the groups, so no icon is left, yet the load
    // succeeds. At 300 bytes even the 352 bytes of headers are incomplete, and the load fails.
    const Case cases[] = {
        {"the whole file", whole, true, 6, false},
        {"cut in the padding", Bytes(whole.begin(), whole.end() - 1), true, 6, false},
        {"cut in the name block", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(names + 3)), true, 6, true},
        {"cut after the fourth group", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(groups + 4 * 34)), true, 4, true},
        {"cut at half", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)), true, 0, true},
        {"the first 2,000 bytes", Bytes(whole.begin(), whole.begin() + 2000), true, 0, true},
        {"cut in the section table", Bytes(whole.begin(), whole.begin() + 300), false, 0, false},
        {"a directory that claims more than the file holds", noisyDirectory, true, 6, true},
        {"random bytes", noise, false, 0, false},
    };
    TQVIcl reader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string path = dir.file("cut.icl");
        test::writeFile(path, textOf(c.bytes));
        TQVIconList read;
        // The value -1 shows that count is set in each case, also when the load fails.
        int count = -1;
        EXPECT_EQ(reader.LoadFromFile(path, read, count), c.loads) << reader.LastError;
        EXPECT_EQ(count, c.icons);
        EXPECT_EQ(reader.Damaged, c.damaged);
        if (c.bytes == noise) {
            EXPECT_EQ(reader.LastError, "The format of " + path + " is not recognised.") << "random bytes are no library, as before";
        }
        // Kept groups come from the front of the file, so icon i still matches the original icon
        // i. Names are left out of the comparison because some cuts destroy the name block.
        for (int i = 0; i < read.Count(); ++i)
            EXPECT_TRUE(read.Icon(i)->SameAs(*list.Icon(i))) << "icon " << i;
    }
}

TEST_F(IclTest, DamagedImagesReadFromALibraryAsTheyDoFromTheirOwnBytes)
{
    // Each image is checked from its first bytes as read from the file, not from the mapping: a damaged one
    // must still be kept byte for byte, sized 0 and drawn as nothing, exactly as when it is added itself.
    Bytes badDepth = seededBlock(1);
    // Offset 14 of a bitmap header holds the number of bits per pixel, and 3 is not a depth an
    // icon bitmap can have.
    badDepth[14] = std::byte{3};
    Bytes cutMask = qvicon::test::makeIconBlock({.width = 32, .height = 32, .bitCount = 32});
    // One byte less than the mask needs is enough to make the image incomplete, while its header
    // stays intact.
    cutMask.resize(cutMask.size() - 1);
    // The PNG signature is followed by the start of the header chunk: length 13, "IHDR", then
    // width and height as 0, 0, 1, 0, which is 256 in big-endian order. The zeros appended below
    // hold no picture, so type and size can come from the head alone.
    Bytes pngHead = {std::byte(0x89), std::byte('P'), std::byte('N'), std::byte('G'), std::byte(13), std::byte(10),
                     std::byte(26), std::byte(10), std::byte(0), std::byte(0), std::byte(0), std::byte(13),
                     std::byte('I'), std::byte('H'), std::byte('D'), std::byte('R'), std::byte(0), std::byte(0),
                     std::byte(1), std::byte(0), std::byte(0), std::byte(0), std::byte(1), std::byte(0)};
    pngHead.resize(60, std::byte{0});
    // The second and third icons have no good image at all, and ten bytes are too few even for a
    // bitmap header. They test that such groups stay in the list and keep the later icons in
    // place.
    const std::vector<std::vector<Bytes>> icons = {
        {seededBlock(0), badDepth, pngHead},
        {cutMask},
        {Bytes(10, std::byte{7})},
        {seededBlock(2)},
    };
    TQVIconList list;
    for (const std::vector<Bytes> &blocks : icons) {
        auto icon = std::make_unique<TQVIcon>();
        for (const Bytes &block : blocks)
            ASSERT_TRUE(icon->AddImage(block));
        icon->SetName("Icon " + std::to_string(list.Count() + 1));
        list.Add(std::move(icon));
    }
    TQVIcl library;
    library.dayCount = [] { return 739000u; };
    ASSERT_TRUE(library.SaveToFile(dir.file("damaged.icl"), list));
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(library.LoadFromFile(dir.file("damaged.icl"), read, count));
    EXPECT_FALSE(library.Damaged) << "a damaged image is no damage to the file";
    ASSERT_EQ(count, 4) << "a group whose images are all damaged is kept";
    for (int i = 0; i < count; ++i) {
        const TQVIcon &loaded = *read.Icon(i), &own = *list.Icon(i);
        ASSERT_TRUE(sameImages(loaded, own)) << "icon " << i;
        for (int k = 0; k < own.ImageCount(); ++k) {
            SCOPED_TRACE(testing::Message() << "icon " << i << ", image " << k);
            const qvicon::IconImageEntry &a = *loaded.Entry(k), &b = *own.Entry(k);
            EXPECT_EQ(a.Kind, b.Kind);
            EXPECT_EQ(a.Width, b.Width);
            EXPECT_EQ(a.Height, b.Height);
            EXPECT_EQ(a.BitCount, b.BitCount);
            // The two entries lie in different buffers, so their pointers cannot be compared
            // directly. The distance from the start of the image can, and -1 stands for a null
            // pointer, which no real distance yields.
            const auto offset = [](const qvicon::IconImageEntry &e, const std::byte *p) {
                return p ? p - e.ImageBits : std::ptrdiff_t(-1);
            };
            EXPECT_EQ(offset(a, a.Header), offset(b, b.Header));
            EXPECT_EQ(offset(a, a.ColorBits), offset(b, b.ColorBits));
            EXPECT_EQ(offset(a, a.MaskBits), offset(b, b.MaskBits));
        }
        // The choice of an image by size and depth must not depend on whether the icon was loaded
        // or built in memory.
        EXPECT_EQ(loaded.FindImage(32, 32, 32), own.FindImage(32, 32, 32));
    }
    EXPECT_EQ(read.Icon(0)->Entry(1)->Kind, qvicon::BlockKind::Invalid);
    EXPECT_EQ(read.Icon(0)->Entry(2)->Kind, qvicon::BlockKind::Png);
    EXPECT_EQ(read.Icon(0)->Entry(2)->Width, 256);
    EXPECT_EQ(read.Icon(1)->Entry(0)->Width, 0) << "a cut mask leaves the image without a size";
    // Saved again unchanged, the file is the same byte for byte: the directories say what the checks said.
    ASSERT_TRUE(library.SaveToFile(dir.file("again.icl"), read));
    EXPECT_EQ(test::readBytes(dir.file("again.icl")), test::readBytes(dir.file("damaged.icl")));
}

TEST_F(IclTest, WineLibrariesCutShortAreDamagedAndWholeOnesAreNot)
{
    const std::string folder = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows";
    if (!std::filesystem::exists(folder + "/shell32.dll"))
        GTEST_SKIP() << "libwine is not installed (scripts/setup-debian.sh --tests)";
    for (const char *name : {"shell32.dll", "comdlg32.dll", "user32.dll"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        TQVIconList whole;
        TQVIcl reader;
        int count = 0;
        ASSERT_TRUE(reader.LoadFromFile(path, whole, count)) << reader.LastError;
        EXPECT_FALSE(reader.Damaged);
        ASSERT_GT(count, 0);
        // Where a library keeps its resources depends on how it was linked (comdlg32's end before half of
        // the file), so the cuts are placed by the file itself: inside the root resource directory, and in
        // the middle of the first bytes of the first icon's first image, wherever they lie.
        const Bytes bytes = test::readBytes(path);
        const std::size_t directory = resourceSectionStart(bytes);
        ASSERT_NE(directory, 0u) << "no resource section";
        // This view borrows its bytes from whole, which therefore has to stay alive until the
        // search is done.
        const ByteView image = whole.Icon(0)->Image(0);
        const auto found = std::search(bytes.begin(), bytes.end(), image.begin(), image.end());
        ASSERT_NE(found, bytes.end());
        // Half the length behind the start of the image puts the cut inside it, wherever the
        // linker placed it.
        const std::size_t imageCut = std::size_t(found - bytes.begin()) + image.size() / 2;
        struct Cut { const char *where; std::size_t size; int maxKept; };
        // A resource directory starts with 16 bytes followed by entries of 8, so 20 bytes cut
        // through the first entry and no icon can be found. For the second cut the limit is the
        // full count, because other icons may lie before the cut and survive.
        const Cut cuts[] = {
            {"inside the root resource directory", directory + 20, 0},
            {"inside an image of the first icon", imageCut, count},
        };
        for (const Cut &c : cuts) {
            SCOPED_TRACE(c.where);
            test::writeFile(dir.file("cut.dll"), textOf(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.size))));
            TQVIconList cut;
            int kept = 0;
            ASSERT_TRUE(reader.LoadFromFile(dir.file("cut.dll"), cut, kept)) << "its headers are whole";
            EXPECT_TRUE(reader.Damaged);
            EXPECT_LE(kept, c.maxKept);
            // Icons are no measure here, since an icon may lose one image and stay in the list.
            // The number of images has to fall in both cases.
            EXPECT_LT(imageCount(cut), imageCount(whole)) << "the image cut through is not kept";
        }
    }
}
