/*
 * Tests mapping files into memory for reading. It covers which kinds of path are accepted, what
 * the object holds after a failure, a move or an unmap, and what happens to a mapping when its
 * path is given to another file.
 */
#include "base/MappedFile.h"

#include "TestSupport.h"

#include <cstdio>
#include <sys/stat.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

std::string textOf(ByteView bytes) { return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()); }

} // namespace

TEST(MappedFile, MapsRegularFilesAndRefusesTheRest)
{
    ScratchFolder dir;
    test::writeFile(dir.file("abc"), "abc");
    test::writeFile(dir.file("empty"), "");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case { const char *what; std::string path; bool mapped; std::string content; };
    const Case cases[] = {
        {"a file", dir.file("abc"), true, "abc"},
        {"an empty file maps as nothing", dir.file("empty"), true, ""},
        {"a folder", dir.path(), false, ""},
        {"a named pipe, refused at once", dir.file("pipe"), false, ""},
        {"a device", "/dev/zero", false, ""},
        {"a missing file", dir.file("missing"), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MappedFile file;
        std::string error;
        // Mapping "abc" first gives the object something to lose, so old content left behind by a
        // failed second map would show.
        ASSERT_TRUE(file.map(dir.file("abc"), error));
        EXPECT_EQ(file.map(c.path, error), c.mapped) << error;
        EXPECT_EQ(textOf(file.bytes()), c.content) << "a failed map leaves nothing of the earlier one";
        EXPECT_EQ(error.empty(), c.mapped);
    }
    MappedFile file;
    std::string error;
    // The last argument limits the size: the file has 3 bytes and the limit is 2.
    EXPECT_FALSE(file.map(dir.file("abc"), error, 2));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

TEST(MappedFile, AFileReplacedWhileMappedStaysAsItWas)
{
    ScratchFolder dir;
    const std::string path = dir.file("lib.dll");
    test::writeFile(path, std::string(10000, 'o'));
    MappedFile file;
    std::string error;
    ASSERT_TRUE(file.map(path, error)) << error;
    test::writeFile(dir.file("new"), "n");
    // Renaming over the path changes which file the name leads to. The mapping keeps the old
    // file's data alive, so all 10000 bytes remain readable.
    ASSERT_EQ(std::rename(dir.file("new").c_str(), path.c_str()), 0);
    EXPECT_EQ(textOf(file.bytes()), std::string(10000, 'o'));

    // The move hands over the mapping, so its bytes are then reached and released through the new
    // object.
    MappedFile moved(std::move(file));
    EXPECT_TRUE(file.bytes().empty()) << "a moved-from mapping holds nothing";
    EXPECT_EQ(moved.bytes().size(), 10000u);
    moved.unmap();
    EXPECT_TRUE(moved.bytes().empty());
}
