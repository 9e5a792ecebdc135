#include "core/library/UResourceFunction.h"

#include "IcoFile.h"
#include "TestSupport.h"

#include "base/AtomicFile.h"

#include <cstring>

#include <filesystem>
#include <fstream>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

Bytes bytesOf(const std::string &text) { return Bytes(reinterpret_cast<const std::byte *>(text.data()),
                                                     reinterpret_cast<const std::byte *>(text.data()) + text.size()); }
std::string textOf(ByteView bytes) { return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()); }

std::vector<Bytes> blocksOf(const ResourceIcon &icon) { return test::copiesOf(icon.images); }

// A fake image block of `size` bytes whose header says width × width at `bits`.
LibraryImage fakeImage(const Bytes &storage, int width, int bits)
{
    return LibraryImage{storage, width, width, 1, bits};
}

std::uint32_t u32At(const Bytes &b, std::size_t offset)
{
    ByteReader in(b);
    std::uint32_t v = 0;
    in.seek(offset), in.u32le(v);
    return v;
}

} // namespace

TEST(LibraryFile, EmptyListIsAValidSmallFile)
{
    const Bytes file = buildLibraryFile({}, "", 739000);
    ASSERT_EQ(file.size(), 352u + 144u);
    EXPECT_EQ(u32At(file, 200), 352u) << "resource directory address";
    EXPECT_EQ(u32At(file, 204), 141u) << "Raw";
    EXPECT_EQ(u32At(file, 96), 144u) << "Padded";
    EXPECT_EQ(u32At(file, 72), 739000u) << "day count as the time stamp";
    const Bytes names = buildNameBlock({}, "   ");
    EXPECT_EQ(textOf(names), std::string("\x03" "ICL" "\x00", 5));
    const auto read = readPeIcons(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->groupCount, 0u);
    EXPECT_TRUE(read->icons.empty());
}

TEST(LibraryFile, ToolsExampleHasTheExactLayout)
{
    const Bytes image(744, std::byte{0x5A});
    const std::vector<LibraryIcon> icons = {{" Tools ", {fakeImage(image, 32, 4)}}};
    const Bytes names = buildNameBlock(icons, "\\Web");
    EXPECT_EQ(textOf(names), std::string("\x03" "ICL" "\x05" "Tools" "\x07" "QRZCAT:" "\x04" "\\Web" "\x00", 24));
    const Bytes file = buildLibraryFile(icons, "\\Web", 739000);
    ASSERT_EQ(file.size(), 352u + 1024u);
    EXPECT_EQ(u32At(file, 204), 1020u);
    EXPECT_EQ(textOf(ByteView(file).last(4)), std::string(4, '\0'));
    // The group directory: 1 image, 32 × 32, 16 colours, 744 bytes, id 1.
    const std::size_t group = 352 + 88 + 48 * 3 + 744;
    EXPECT_EQ(textOf(ByteView(file).subspan(group, 20)),
              std::string("\0\0\1\0\1\0" "\x20\x20\x10\0" "\1\0\4\0" "\xE8\x02\0\0" "\1\0", 20));
}

TEST(LibraryFile, PaddingRepeatsTheLastDirectoryHeader)
{
    // A 20-byte name block gives Raw = 88 + 144 + 100 + 6 + 14 + 20 = 372, so 12 bytes of padding: long
    // enough to show the day count inside it.
    const Bytes image(100, std::byte{1});
    const std::vector<LibraryIcon> icons = {{"Abcdefghijklmn", {fakeImage(image, 16, 8)}}};
    const Bytes file = buildLibraryFile(icons, "", 0x01020304);
    const std::uint32_t raw = u32At(file, 204);
    const std::size_t pad = file.size() - 352 - raw;
    ASSERT_EQ(pad, 12u);
    const std::string expected = std::string("\0\0\0\0\x04\x03\x02\x01\0\0\0\0\0\0\x01\0", 16).substr(0, pad);
    EXPECT_EQ(textOf(ByteView(file).last(pad)), expected);
}

TEST(LibraryFile, RoundTripsIconsNamesAndCatalogue)
{
    const std::string longName(255, 'n');
    std::vector<Bytes> storage;
    for (const char *name : {"box-install.ico", "llama-grey.ico", "orange-install.ico"}) {
        if (!std::filesystem::exists(kIcons + name))
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    }
    std::vector<LibraryIcon> icons;
    std::vector<std::vector<Bytes>> sources;
    for (const char *name : {"box-install.ico", "llama-grey.ico", "orange-install.ico"})
        sources.push_back(test::icoBlocks(test::readBytes(kIcons + name)));
    const char *names[] = {"Box", "", nullptr};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        LibraryIcon icon{names[i] ? names[i] : longName, {}};
        for (const Bytes &block : sources[i])
            icon.images.push_back(LibraryImage{block, 32, 32, 1, 8});
        icons.push_back(icon);
    }
    const Bytes file = buildLibraryFile(icons, "\\Games\\Space", dayCountToday());
    const auto read = readPeIcons(file);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->icons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(blocksOf(read->icons[i]), sources[i]) << "icon " << i;
    ASSERT_TRUE(read->nameBlock);
    const NameBlock parsed = parseNameBlock(*read->nameBlock, 3);
    EXPECT_EQ(parsed.names, (std::vector<std::string>{"Box", "Icon 2", longName}));
    EXPECT_EQ(parsed.catalogue, "\\Games\\Space");
    EXPECT_EQ(countIconGroups(file), 3u);
}

TEST(LibraryFile, NameBlockDepthAndChosenGroupsReadWhatTheFullReadReads)
{
    std::vector<Bytes> storage = {bytesOf(std::string(40, 'a')), bytesOf(std::string(50, 'b')), bytesOf(std::string(60, 'c'))};
    std::vector<LibraryIcon> icons;
    for (std::size_t i = 0; i < storage.size(); ++i)
        icons.push_back(LibraryIcon{"Icon" + std::to_string(i), {fakeImage(storage[i], 16, 8)}});
    const Bytes file = buildLibraryFile(icons, "", dayCountToday());
    const auto full = readPeIcons(file);
    ASSERT_TRUE(full.ok());

    const auto names = readPeIcons(file, ReadDepth::NameBlock);
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(names->groupCount, 3u);
    EXPECT_TRUE(names->icons.empty()) << "no image is read at this depth";
    EXPECT_EQ(names->nameBlock, full->nameBlock);

    std::vector<std::size_t> asked;
    const auto chosen = readPeIcons(file, ReadDepth::Everything, [&](std::size_t index) {
        asked.push_back(index);
        return index != 1;
    });
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(chosen->icons.size(), 2u);
    EXPECT_EQ(chosen->icons[0].groupIndex, 0u);
    EXPECT_EQ(chosen->icons[1].groupIndex, 2u);
    EXPECT_EQ(blocksOf(chosen->icons[1]), blocksOf(full->icons[2]));
    EXPECT_EQ(chosen->groupCount, 3u);
}

TEST(LibraryFile, OutsideToolsReadTheWrittenFile)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    ScratchFolder dir;
    const Bytes image = test::icoBlocks(test::readBytes(kIcons + "box-install.ico")).at(2);
    const std::vector<LibraryIcon> icons = {{"A", {LibraryImage{image, 32, 32, 1, 4}}},
                                            {"B", {LibraryImage{image, 32, 32, 1, 4}}}};
    const std::string path = dir.file("two.icl");
    test::writeFile(path, textOf(buildLibraryFile(icons, "\\", 739000)));
    const auto listed = test::runTool("wrestool", {"-l", path});
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_NE(listed.output.find("--type=14 --name=2 --language=0 [type=group_icon"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("--type=3 --name=2 --language=0 [type=icon"), std::string::npos);
    EXPECT_NE(listed.output.find("--type=301 --name=1"), std::string::npos);
    const auto extracted = test::runTool("wrestool", {"-x", "--type=14", "--name=1", "-o", dir.file("one.ico"), path});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
    EXPECT_EQ(test::icoBlocks(bytesOf(test::readFile(dir.file("one.ico")))), std::vector<Bytes>{image});
    if (test::hasTool("i686-w64-mingw32-objdump")) {
        const auto dumped = test::runTool("i686-w64-mingw32-objdump", {"-x", path});
        EXPECT_NE(dumped.output.find("file format pei-i386"), std::string::npos) << dumped.output << dumped.errors;
    }
}

TEST(LibraryFile, PefileParsesTheWrittenFile)
{
    ZELICON_REQUIRE_TOOL("/usr/bin/python3");
    if (test::runTool("/usr/bin/python3", {"-c", "import pefile"}).exitCode != 0)
        GTEST_SKIP() << "python3-pefile is not installed (scripts/setup-debian.sh)";
    ScratchFolder dir;
    const Bytes image(744, std::byte{0x5A});
    const std::vector<LibraryIcon> icons = {{"A", {fakeImage(image, 32, 4)}}, {"B", {fakeImage(image, 32, 4)}}};
    const Bytes file = buildLibraryFile(icons, "\\", 739000);
    const std::string path = dir.file("two.icl");
    test::writeFile(path, textOf(file));
    const auto pe = test::runTool("/usr/bin/python3", {"-c",
        "import pefile,sys; p=pefile.PE(sys.argv[1]); "
        "print(sorted((e.id, len(e.directory.entries)) for e in p.DIRECTORY_ENTRY_RESOURCE.entries), p.OPTIONAL_HEADER.SizeOfImage)", path});
    ASSERT_EQ(pe.exitCode, 0) << pe.errors;
    EXPECT_EQ(pe.output, "[(3, 2), (14, 2), (301, 1)] " + std::to_string(file.size()) + "\n");
}

TEST(ExecutableIcons, ReadsWindresBuilt32And64BitLibraries)
{
    ZELICON_REQUIRE_WINDRES("i686");
    ZELICON_REQUIRE_WINDRES("x86_64");
    ScratchFolder dir;
    for (const std::string arch : {"i686", "x86_64"}) {
        SCOPED_TRACE(arch);
        std::string error;
        const std::string path = test::buildIconLibrary(
            dir, arch, {"1 ICON \"" + kIcons + "box-install.ico\"", "NAMED ICON \"" + kIcons + "llama-grey.ico\""}, arch + ".dll", error);
        ASSERT_FALSE(path.empty()) << error;
        const Bytes dll = test::readBytes(path);
        const auto read = readPeIcons(dll);
        ASSERT_TRUE(read.ok()) << read.failure().message;
        ASSERT_EQ(read->icons.size(), 2u);
        // Named entries come before numbered ones in a resource directory.
        EXPECT_EQ(blocksOf(read->icons[0]), test::icoBlocks(test::readBytes(kIcons + "llama-grey.ico")));
        EXPECT_EQ(blocksOf(read->icons[1]), test::icoBlocks(test::readBytes(kIcons + "box-install.ico")));
        EXPECT_FALSE(read->nameBlock);
        EXPECT_EQ(countIconGroups(dll), 2u);
    }
}

TEST(ExecutableIcons, GroupCountsAgreeWithWrestoolOnRealExecutables)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    const std::string folder = "/usr/share/nsis/Contrib/UIs";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "nsis-common is not installed";
    int checked = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".exe")
            continue;
        SCOPED_TRACE(entry.path().string());
        const auto listed = test::runTool("wrestool", {"-l", entry.path().string()});
        std::size_t groups = 0, images = 0;
        for (std::size_t at = 0; (at = listed.output.find("--type=14 ", at)) != std::string::npos; ++at)
            ++groups;
        for (std::size_t at = 0; (at = listed.output.find("--type=3 ", at)) != std::string::npos; ++at)
            ++images;
        const Bytes exe = test::readBytes(entry.path().string());
        EXPECT_EQ(countIconGroups(exe), groups);
        EXPECT_EQ(countIconGroupsInFile(entry.path().string()), groups);
        const auto read = readPeIcons(exe);
        ASSERT_TRUE(read.ok());
        std::size_t readImages = 0;
        for (const ResourceIcon &icon : read->icons)
            readImages += icon.images.size();
        EXPECT_LE(readImages, images);
        EXPECT_EQ(read->icons.size(), groups);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(ExecutableIcons, StubsGiveTheIconWrestoolExtracts)
{
    ZELICON_REQUIRE_TOOL("wrestool");
    ScratchFolder dir;
    int checked = 0;
    for (const char *stub : {"zlib-x86-unicode", "zlib-amd64-unicode", "lzma-amd64-unicode"}) {
        const std::string path = std::string("/usr/share/nsis/Stubs/") + stub;
        if (!std::filesystem::exists(path))
            continue;
        SCOPED_TRACE(stub);
        const std::string ico = dir.file(std::string(stub) + ".ico");
        const auto extracted = test::runTool("wrestool", {"-x", "-t14", "-o", ico, path});
        ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
        const Bytes file = test::readBytes(path);
        const auto read = readPeIcons(file);
        ASSERT_TRUE(read.ok());
        ASSERT_EQ(read->icons.size(), 1u);
        EXPECT_EQ(blocksOf(read->icons[0]), test::icoBlocks(test::readBytes(ico)));
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "nsis-common's stubs are not installed";
}

TEST(ExecutableIcons, SixteenBitFontFilesHaveNoIcons)
{
    const std::string font = "/usr/share/wine/fonts/coue1255.fon";
    if (!std::filesystem::exists(font))
        GTEST_SKIP() << "fonts-wine is not installed";
    const Bytes fon = test::readBytes(font);
    const auto pe = readPeIcons(fon);
    ASSERT_FALSE(pe.ok());
    EXPECT_EQ(pe.failure().message, kPeNotWin32);
    const auto ne = readNeIcons(fon);
    ASSERT_TRUE(ne.ok());
    EXPECT_EQ(ne->groupCount, 0u);
    ASSERT_TRUE(ne->nameBlock);
    EXPECT_EQ(parseNameBlock(*ne->nameBlock, 5).names.size(), 0u) << "no \"ICL\" string, so no names";
}

namespace {

// A 16-bit executable with one icon group of two images, built field by field.
Bytes buildNeFile(std::uint16_t checksumLow = 0)
{
    ByteWriter out;
    out.bytes(asBytes("MZ", 2));
    out.zeros(58);
    out.u32le(64);
    // NE header at 64: signature, …, checksum at +8, resource table at +36, resident names at +38.
    const std::size_t ne = out.size();
    out.bytes(asBytes("NE", 2));
    out.zeros(6);
    out.u32le(checksumLow);
    out.zeros(36 - 12);
    out.u16le(64);   // resource table at ne + 64
    out.u16le(136);  // resident names at ne + 136
    out.zeros(ne + 64 - out.size());
    out.u16le(4);    // alignment shift: offsets in units of 16 bytes
    out.u16le(0x8003), out.u16le(2), out.u32le(0);
    for (std::uint16_t i = 0; i < 2; ++i)
        out.u16le(static_cast<std::uint16_t>(16 + i)), out.u16le(1), out.u16le(0), out.u16le(0x8001 + i), out.u32le(0);
    out.u16le(0x800E), out.u16le(2), out.u32le(0);
    out.u16le(18), out.u16le(1), out.u16le(0), out.u16le(0x8001), out.u32le(0);
    out.u16le(21), out.u16le(1), out.u16le(0), out.u16le(0x8002), out.u32le(0);
    out.u16le(0);
    out.zeros(ne + 136 - out.size());
    for (const char *name : {"MODULE", "ICL", "First", "Dropped"}) {
        out.u8(static_cast<std::uint8_t>(std::strlen(name)));
        out.bytes(asBytes(name, std::strlen(name)));
        out.u16le(0);  // ordinal
    }
    out.u8(0);
    out.zeros(256 - out.size());
    out.bytes(asBytes(std::string(16, 'A')));       // image 1 at 16 × 16
    out.bytes(asBytes(std::string(16, 'B')));       // image 2 at 17 × 16
    out.u16le(0), out.u16le(1), out.u16le(2);       // group at 18 × 16
    for (std::uint16_t id : {2, 1})
        out.u32le(0x00102020), out.u16le(1), out.u16le(4), out.u32le(id == 1 ? 12 : 16), out.u16le(id);
    out.zeros(21 * 16 - out.size());
    out.u16le(0), out.u16le(1), out.u16le(1);       // second group at 21 × 16: its image id 7 does not exist
    out.u32le(0x00102020), out.u16le(1), out.u16le(4), out.u32le(16), out.u16le(7);
    return out.take();
}

} // namespace

TEST(ExecutableIcons, ReadsSixteenBitIconGroups)
{
    const Bytes file = buildNeFile();
    EXPECT_FALSE(readPeIcons(file).ok());
    const auto read = readNeIcons(file);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->icons.size(), 1u);
    ASSERT_EQ(read->icons[0].images.size(), 2u);
    EXPECT_EQ(textOf(read->icons[0].images[0]), std::string(16, 'B'));
    EXPECT_EQ(textOf(read->icons[0].images[1]), std::string(12, 'A')) << "bytes-in-resource decides the length";
    ASSERT_TRUE(read->nameBlock);
    EXPECT_EQ(read->groupCount, 2u);
    EXPECT_EQ(read->icons[0].groupIndex, 0u);
    EXPECT_EQ(parseNameBlock(*read->nameBlock, 2).names, (std::vector<std::string>{"First", "Dropped"}));
    EXPECT_EQ(countIconGroups(file), 2u);
    EXPECT_FALSE(readNeIcons(buildNeFile(1)).ok()) << "a non-zero checksum is refused";
}

TEST(ExecutableIcons, BrokenFilesFailWithTheirText)
{
    struct Case { const char *fault; std::string bytes; const char *text; };
    std::string noRsrc = std::string("MZ") + std::string(58, '\0') + std::string("\x40\0\0\0", 4) +
                         std::string("PE\0\0\x4c\x01\x01\0", 8) + std::string(12, '\0') + std::string("\xe0\0", 2) +
                         std::string(2, '\0') + std::string(224, '\0') + ".data" + std::string(35, '\0');
    const Case cases[] = {
        {"empty file", "", kPeNotRecognised},
        {"text file", "hello world", kPeNotRecognised},
        {"DOS header cut short", "MZ\0\0", kPeNotWin32},
        {"NT headers past the end", std::string("MZ") + std::string(58, '\0') + "\xff\xff\0\0", kPeNotWin32},
        {"no PE signature", std::string("MZ") + std::string(58, '\0') + std::string("\x40\0\0\0", 4) + "XX\0\0", kPeNotWin32},
        {"no resource section", noRsrc, kPeNoResources},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const auto read = readPeIcons(bytesOf(c.bytes));
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.failure().message, c.text);
        EXPECT_FALSE(readNeIcons(bytesOf(c.bytes)).ok());
        EXPECT_EQ(countIconGroups(bytesOf(c.bytes)), 0u);
    }
}

TEST(ExecutableIcons, CountsGroupsOfFilesOnDisk)
{
    ScratchFolder dir;
    const Bytes image(300, std::byte{7});
    const std::vector<LibraryIcon> icons = {{"A", {fakeImage(image, 16, 8)}}, {"B", {fakeImage(image, 48, 8)}}};
    std::string error;
    ASSERT_TRUE(writeFileAtomically(dir.file("two.icl"), buildLibraryFile(icons, "", 1), error)) << error;
    test::writeFile(dir.file("empty.dll"), "");
    test::writeFile(dir.file("text.exe"), "hello world");
    struct Case { const char *what; std::string path; std::size_t groups; };
    const Case cases[] = {
        {"a library", dir.file("two.icl"), 2},
        {"an empty file", dir.file("empty.dll"), 0},
        {"no executable", dir.file("text.exe"), 0},
        {"a folder", dir.path(), 0},
        {"a missing file", dir.file("missing.dll"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(countIconGroupsInFile(c.path), c.groups);
    }
}

TEST(ExecutableIcons, EveryTruncationOfAValidFileIsHandled)
{
    const Bytes image(300, std::byte{7});
    const std::vector<LibraryIcon> icons = {{"A", {fakeImage(image, 16, 8), fakeImage(image, 32, 8)}}, {"B", {fakeImage(image, 48, 8)}}};
    const Bytes file = buildLibraryFile(icons, "\\X", 1);
    for (std::size_t size = 0; size < file.size(); ++size) {
        const ByteView cut = ByteView(file).first(size);
        const auto read = readPeIcons(cut);
        if (read.ok()) {
            for (const ResourceIcon &icon : read->icons)
                for (const ByteView block : icon.images)
                    ASSERT_EQ(block.size(), 300u) << "a cut image is never returned, at size " << size;
        }
    }
    const auto neCut = buildNeFile();
    for (std::size_t size = 0; size < neCut.size(); ++size)
        (void)readNeIcons(ByteView(neCut).first(size));
}

TEST(ExecutableIcons, ACutFileIsDamagedUnlessOnlyItsPaddingWent)
{
    const Bytes image(300, std::byte{7});
    const std::vector<LibraryIcon> icons = {{"A", {fakeImage(image, 16, 8), fakeImage(image, 32, 8)}}, {"B", {fakeImage(image, 48, 8)}}};
    const Bytes file = buildLibraryFile(icons, "\\X", 1);
    const std::size_t used = 352 + u32At(file, 204);  // the rest is padding no entry refers to
    ASSERT_LT(used, file.size());
    for (std::size_t size = 0; size <= file.size(); ++size) {
        const auto read = readPeIcons(ByteView(file).first(size));
        if (read.ok())
            ASSERT_EQ(read->damaged, size < used) << "at size " << size;
    }
    const Bytes ne = buildNeFile();
    const auto whole = readNeIcons(ne);
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole->damaged) << "a group naming a missing image is no damage";
    const auto cut = readNeIcons(ByteView(ne).first(300));
    ASSERT_TRUE(cut.ok());
    EXPECT_TRUE(cut->damaged) << "the group directory at 288 is cut";
    EXPECT_TRUE(cut->icons.empty());
}

TEST(ExecutableIcons, GroupsMaySharePictures)
{
    const Bytes a(40, std::byte{1}), b(48, std::byte{2});
    Bytes file = buildLibraryFile({{"A", {fakeImage(a, 16, 8)}}, {"B", {fakeImage(b, 16, 8)}}}, "", 1);
    // The second group's directory names image 1 instead of image 2.
    const std::size_t groupTwo = 352 + 88 + 48 * 5 + 40 + 48 + 20;
    ASSERT_EQ(std::to_integer<int>(file[groupTwo + 6 + 12]), 2);
    file[groupTwo + 6 + 12] = std::byte{1};
    const auto read = readPeIcons(file);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->icons.size(), 2u) << "an image shared by two groups belongs to both";
    EXPECT_EQ(blocksOf(read->icons[1]), std::vector<Bytes>{a});
}

TEST(ExecutableIcons, ImageIdsInAnyOrderWithGapsAndRepeatsAreFound)
{
    const Bytes a(40, std::byte{1}), b(40, std::byte{2}), c(40, std::byte{3}), d(40, std::byte{4});
    Bytes file = buildLibraryFile({{"0", {fakeImage(a, 16, 8)}}, {"1", {fakeImage(b, 16, 8)}},
                                   {"2", {fakeImage(c, 16, 8)}}, {"3", {fakeImage(d, 16, 8)}}}, "", 1);
    const auto setU16 = [&file](std::size_t at, std::uint16_t v) { storeU16le(file.data() + at, v); };
    // The icon directory's entries (images a, b, c, d) get the ids 4, 1, 3, 4: out of order, 2 missing,
    // and 4 twice, where the later entry wins.
    const std::size_t iconEntries = 352 + 56;
    const std::uint16_t ids[] = {4, 1, 3, 4};
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(u32At(file, iconEntries + 8 * k), k + 1);
        setU16(iconEntries + 8 * k, ids[k]);
    }
    // The groups' single entries then name 3, 2, 4 and 1.
    const std::size_t groups = 352 + 88 + 48 * 9 + 4 * 40;
    const std::uint16_t named[] = {3, 2, 4, 1};
    for (std::size_t g = 0; g < 4; ++g)
        setU16(groups + 20 * g + 6 + 12, named[g]);
    const auto read = readPeIcons(file);
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->icons.size(), 3u) << "the group naming the missing id 2 is dropped";
    EXPECT_EQ(read->icons[0].groupIndex, 0u);
    EXPECT_EQ(blocksOf(read->icons[0]), std::vector<Bytes>{c});
    EXPECT_EQ(read->icons[1].groupIndex, 2u);
    EXPECT_EQ(blocksOf(read->icons[1]), std::vector<Bytes>{d}) << "the later of two entries with one id";
    EXPECT_EQ(read->icons[2].groupIndex, 3u);
    EXPECT_EQ(blocksOf(read->icons[2]), std::vector<Bytes>{b});
}

namespace {

// A hostile PE of about 1.4 MB: 65,535 icon groups share one group directory whose 65,535 entries all name
// one 40-byte image. Read without limits it would copy 4·10⁹ images.
Bytes buildSharedDirectoryBomb()
{
    constexpr std::uint32_t kRaw = 512, kVa = 0x1000, kGroups = 65535, kEntries = 65535;
    ByteWriter rsrc;
    const auto header = [&](std::uint16_t ids) { rsrc.u32le(0), rsrc.u32le(0), rsrc.u16le(0), rsrc.u16le(0), rsrc.u16le(0), rsrc.u16le(ids); };
    const std::uint32_t hb = 0x80000000u;
    header(2);
    rsrc.u32le(3), rsrc.u32le(hb | 32);
    rsrc.u32le(14), rsrc.u32le(hb | 96);
    header(1);                                  // 32: icons
    rsrc.u32le(1), rsrc.u32le(hb | 56);
    header(1);                                  // 56: the image's language
    rsrc.u32le(0), rsrc.u32le(80);
    const std::uint32_t langG = 112 + 8 * kGroups, dataG = langG + 24, image = dataG + 16, groupDir = image + 40;
    rsrc.u32le(kVa + image), rsrc.u32le(40), rsrc.u32le(0), rsrc.u32le(0);  // 80: the image's data entry
    header(static_cast<std::uint16_t>(kGroups));  // 96: groups, all sharing one language directory
    for (std::uint32_t g = 1; g <= kGroups; ++g)
        rsrc.u32le(g), rsrc.u32le(hb | langG);
    header(1);
    rsrc.u32le(0), rsrc.u32le(dataG);
    rsrc.u32le(kVa + groupDir), rsrc.u32le(6 + 14 * kEntries), rsrc.u32le(0), rsrc.u32le(0);
    rsrc.zeros(40);
    rsrc.u16le(0), rsrc.u16le(1), rsrc.u16le(static_cast<std::uint16_t>(kEntries));
    for (std::uint32_t e = 0; e < kEntries; ++e)
        rsrc.u32le(0x00102010), rsrc.u16le(1), rsrc.u16le(8), rsrc.u32le(40), rsrc.u16le(1);
    ByteWriter file;
    file.bytes(asBytes("MZ", 2));
    file.zeros(58);
    file.u32le(64);
    file.bytes(asBytes("PE\0\0", 4));
    file.u16le(0x14C), file.u16le(1), file.zeros(12), file.u16le(0), file.u16le(0x10F);  // no optional header
    file.bytes(asBytes(".rsrc\0\0\0", 8));
    file.u32le(static_cast<std::uint32_t>(rsrc.size())), file.u32le(kVa);
    file.u32le(static_cast<std::uint32_t>(rsrc.size())), file.u32le(kRaw);
    file.zeros(16);
    file.zeros(kRaw - file.size());
    file.bytes(rsrc.view());
    return file.take();
}

} // namespace

TEST(ExecutableIcons, SharedDirectoriesCannotMultiplyTheWork)
{
    const Bytes file = buildSharedDirectoryBomb();
    const auto read = readPeIcons(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->groupCount, 65535u);
    std::size_t images = 0;
    for (const ResourceIcon &icon : read->icons)
        images += icon.images.size();
    EXPECT_GT(images, 0u);
    EXPECT_LE(images, (std::size_t(1) << 20) + file.size() / 4) << "the group entries looked at are capped";
    EXPECT_LE(images * 40, std::size_t(64) << 20) << "the bytes taken are capped";
}

TEST(ExecutableIcons, DirectoryLoopsEnd)
{
    const Bytes image(40, std::byte{1});
    Bytes file = buildLibraryFile({{"A", {fakeImage(image, 16, 8)}}}, "", 1);
    // Point the icon type's first entry back at the root directory.
    const std::size_t iconEntry = 352 + 56;
    file[iconEntry + 4] = std::byte{0};
    file[iconEntry + 5] = std::byte{0};
    file[iconEntry + 6] = std::byte{0};
    file[iconEntry + 7] = std::byte{0x80};
    const auto read = readPeIcons(file);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->icons.empty()) << "the group's only image became unreadable";
}

TEST(NameBlock, ParsingRules)
{
    struct Case { const char *fault; std::string block; std::size_t icons; std::vector<std::string> names; std::optional<std::string> catalogue; };
    const Case cases[] = {
        {"strings before ICL are ignored", std::string("\x01" "x" "\x03" "icl" "\x01" "a" "\x00", 9), 2, {"a"}, std::nullopt},
        {"names stop with the icons", std::string("\x03" "ICL" "\x01" "a" "\x01" "b" "\x00", 9), 1, {"a"}, std::nullopt},
        {"catalogue after the tag", std::string("\x03" "ICL" "\x01" "a" "\x07" "qrzcat:" "\x02" "\\A" "\x00", 17), 5, {"a"}, "\\A"},
        {"a 0 byte ends a string early", std::string("\x03" "ICL" "\x03" "a\0b" "\x01" "c" "\x00", 11), 2, {"a", "c"}, std::nullopt},
        {"no terminator", std::string("\x03" "ICL" "\x01" "a", 6), 2, {"a"}, std::nullopt},
        {"length past the end", std::string("\x03" "ICL" "\x09" "ab", 7), 2, {}, std::nullopt},
        {"Windows-1252 name", std::string("\x03" "ICL" "\x04" "Caf\xe9" "\x00", 10), 1, {"Caf\xC3\xA9"}, std::nullopt},
        {"no ICL at all", std::string("\x01" "a" "\x00", 3), 1, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const NameBlock parsed = parseNameBlock(bytesOf(c.block), c.icons);
        EXPECT_EQ(parsed.names, c.names);
        EXPECT_EQ(parsed.catalogue, c.catalogue);
    }
}

TEST(NameBlock, LongNamesAreCutOnACharacterBoundaryAndALongCatalogueIsLeftOut)
{
    const std::string name = std::string(254, 'x') + "\xC3\xA9";
    const NameBlock parsed = parseNameBlock(buildNameBlock({{name, {}}}, std::string(300, 'c')), 1);
    ASSERT_EQ(parsed.names.size(), 1u);
    EXPECT_EQ(parsed.names[0], std::string(254, 'x'));
    EXPECT_FALSE(parsed.catalogue) << "cut, it would file the library under another folder";
    EXPECT_EQ(parseNameBlock(buildNameBlock({}, std::string(255, 'c')), 0).catalogue, std::string(255, 'c'));
}
