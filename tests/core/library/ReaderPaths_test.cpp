// Paths of the executable and legacy library readers that the other tests' files never take: resource
// types other readers also pass over, and legacy headers cut at every byte.
#include "core/library/UResourceFunction.h"
#include "core/library/uQVIlb.h"

#include "IcoFile.h"
#include "TestSupport.h"

#include "core/icon/uIconList.h"

#include <filesystem>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

std::size_t countListed(const std::string &listing, const std::string &type)
{
    std::size_t found = 0;
    for (std::size_t at = 0; (at = listing.find("--type=" + type + " ", at)) != std::string::npos; ++at)
        ++found;
    return found;
}

} // namespace

// A named resource type and a plain data resource sit beside the icons: the reader passes over them and
// finds the groups and images wrestool lists.
TEST(ExecutableReaderPaths, NamedAndDataResourceTypesArePassedOverAsWrestoolDoes)
{
    ZELICON_REQUIRE_WINDRES("x86_64");
    ZELICON_REQUIRE_TOOL("wrestool");
    if (!std::filesystem::exists(kIcons + "box-install.ico"))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    ScratchFolder dir;
    std::string error;
    const std::string ico = kIcons + "box-install.ico";
    const std::string path = test::buildIconLibrary(
        dir, "x86_64", {"1 ICON \"" + ico + "\"", "2 PICTURES \"" + ico + "\"", "3 RCDATA \"" + ico + "\""}, "mixed.dll",
        error);
    ASSERT_FALSE(path.empty()) << error;
    const test::ToolResult listed = test::runTool("wrestool", {"-l", path});
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    ASSERT_NE(listed.output.find("--type='PICTURES'"), std::string::npos) << listed.output;
    const Bytes dll = test::readBytes(path);
    const auto read = readPeIcons(dll);
    ASSERT_TRUE(read.ok()) << read.failure().message;
    ASSERT_EQ(read->icons.size(), countListed(listed.output, "14"));
    EXPECT_EQ(test::copiesOf(read->icons[0].images), test::icoBlocks(test::readBytes(ico)));
    EXPECT_EQ(read->icons[0].images.size(), countListed(listed.output, "3"));
}

// A 16-bit executable whose header names no resident-name table: no name block, so its icons keep the
// names the caller gives them.
TEST(ExecutableReaderPaths, SixteenBitFileWithoutResidentNamesHasNoNameBlock)
{
    ByteWriter out;
    out.bytes(asBytes("MZ", 2));
    out.zeros(58);
    out.u32le(64);
    out.bytes(asBytes("NE", 2));  // at 64: checksum at +8, resource table at +36, resident names at +38
    out.zeros(34);
    out.u16le(64);
    out.u16le(0);
    out.zeros(24);
    out.u16le(4);  // the resource table: alignment shift, then the end of its types
    out.u16le(0);
    const Bytes file = out.take();
    const auto read = readNeIcons(file);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->groupCount, 0u);
    EXPECT_FALSE(read->nameBlock);
}

namespace {

// A legacy library's header: signature, version, five string lengths, icon count, the strings and, from
// version 2, the lock block.
Bytes legacyHeader(std::uint16_t version)
{
    ByteWriter out;
    out.bytes(asBytes("QVSOFT_GLYPHWORK_LIBRARY\0", 25));
    out.u8(0);
    out.u16le(version);
    out.u16le(0);
    const std::string strings[5] = {"Author", "Title", "", "x", "A fifth string"};
    for (const std::string &s : strings)
        out.u16le(static_cast<std::uint16_t>(s.size()));
    out.u16le(0);
    for (const std::string &s : strings)
        out.bytes(asBytes(s));
    if (version >= 2) {
        out.u8(1);
        out.u8(4);
        out.bytes(asBytes(std::string("lock")));
    }
    return out.take();
}

} // namespace

// Every cut inside the header (its fields, its strings, the lock block) is refused with the reader's own
// text; the whole header is a library of no icons.
TEST(LegacyReaderPaths, AHeaderCutAtAnyByteIsRefused)
{
    for (const std::uint16_t version : {1, 2}) {
        const Bytes header = legacyHeader(version);
        for (std::size_t size = 0; size <= header.size(); ++size) {
            SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(size) + " bytes");
            TQVIconList list;
            TQVIlb ilb;
            int count = -1;
            const bool loaded = ilb.LoadFromMemory(ByteView(header).first(size), list, count);
            EXPECT_EQ(loaded, size == header.size());
            EXPECT_EQ(count, 0);
            if (!loaded) {
                EXPECT_EQ(ilb.LastError, "The file is not icon library");
            }
        }
    }
}
