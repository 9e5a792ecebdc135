// The catalogue folder read from a library's last 512 bytes: over libraries written by the library writer,
// and over hand-made tails that put the tag where the read must or must not see it.

#include "core/library/LibraryCategory.h"

#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include "IconBlocks.h"
#include "TestSupport.h"

#include <filesystem>
#include <memory>

using namespace zelicon;

namespace {

// A library of `count` small icons written by the library writer under the catalogue text.
std::string writeLibrary(const test::ScratchFolder &dir, const std::string &name, const std::string &catalogue, int count)
{
    const Bytes block = qvicon::test::makeIconBlock({.width = 16, .height = 16, .bitCount = 4});
    TQVIconList list;
    for (int i = 0; i < count; ++i) {
        auto icon = std::make_unique<TQVIcon>();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(icon->AddImage(block));
        icon->SetName("icon " + std::to_string(i));
        list.Add(std::move(icon));
    }
    TQVIcl writer;
    writer.Catalogue = catalogue;
    const std::string path = dir.file(name);
    EXPECT_TRUE(writer.SaveToFile(path, list)) << writer.LastError;
    return path;
}

// The stored form of a catalogue: the marker, one length byte, then the text. "\Edge" gives 7 + 1
// + 5 = 13 bytes. The length has to fit in one byte, so texts stay at 255 bytes or fewer.
std::string tag(const std::string &text) { return "QRZCAT:" + std::string(1, static_cast<char>(text.size())) + text; }

} // namespace

TEST(ReadLibraryCategory, FindsTheCatalogueTheWriterStored)
{
    test::ScratchFolder dir;
    struct Case {
        const char *fault;
        std::string catalogue;
        int icons;
        std::string expected;
    };
    const Case cases[] = {
        {"one folder", "\\Games", 3, "\\Games"},
        {"two folders", "\\Games\\Old", 3, "\\Games\\Old"},
        {"no catalogue", "", 3, "\\"},
        {"10,000 icons: the names come before the tag", "\\Games", 10000, "\\Games"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string path = writeLibrary(dir, "lib.icl", c.catalogue, c.icons);
        // A starting value no case expects, so a call that left the output untouched would show,
        // also where the fallback "\" is due.
        std::string category = "unset";
        std::uint64_t size = 0;
        ReadLibraryCategory(path, category, size);
        EXPECT_EQ(category, c.expected);
        EXPECT_EQ(size, std::filesystem::file_size(path));
    }
}

TEST(ReadLibraryCategory, ReadsOnlyATagWhoseTextLiesInTheLast512Bytes)
{
    test::ScratchFolder dir;
    struct Case {
        const char *fault;
        std::string bytes;
        std::string expected;
    };
    // Longer than the 512 bytes searched: put in front, it keeps the search window away from the
    // file's start; put behind, it pushes a tag out of the window.
    const std::string filler(600, 'x');
    // The two edge cases differ by one byte: 13 + 499 = 512 puts the tag's first byte on the first
    // byte searched, while 13 + 500 leaves its Q outside. The length bytes 0x20 and 0x7F claim 32
    // and 127 bytes where 6 and 15 follow; the second also shows that a bad first tag is not
    // skipped in favour of a good one behind it. An empty text gives "", which differs from the
    // "\" given when no usable tag is found.
    const Case cases[] = {
        {"tag near the end", filler + tag("\\Near") + "tail", "\\Near"},
        {"tag more than 512 bytes from the end", tag("\\Far") + filler, "\\"},
        {"tag starting exactly 512 bytes from the end", filler + tag("\\Edge") + std::string(512 - 13, 'y'), "\\Edge"},
        {"tag starting 513 bytes from the end", filler + tag("\\Edge") + std::string(512 - 12, 'y'), "\\"},
        {"text running past the end", filler + "QRZCAT:" + std::string(1, '\x20') + "\\short", "\\"},
        {"the first tag ends the search", filler + "QRZCAT:" + std::string(1, '\x7F') + tag("\\Second"), "\\"},
        {"length byte past the end", filler + "QRZCAT:", "\\"},
        {"NUL inside the text", filler + tag(std::string("\\A\0B", 4)), "\\A"},
        {"Windows-1252 text", filler + tag("\\Caf\xE9"), "\\Caf\xC3\xA9"},
        {"UTF-8 text", filler + tag("\\Caf\xC3\xA9"), "\\Caf\xC3\xA9"},
        {"short file", tag("\\Tiny"), "\\Tiny"},
        {"empty text", filler + tag(""), ""},
        {"empty file", "", "\\"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string path = dir.file("hand.icl");
        test::writeFile(path, c.bytes);
        std::string category;
        std::uint64_t size = 99;
        ReadLibraryCategory(path, category, size);
        EXPECT_EQ(category, c.expected);
        EXPECT_EQ(size, c.bytes.size());
    }
}

TEST(ReadLibraryCategory, UnreadableFilesGiveTheTopFolder)
{
    test::ScratchFolder dir;
    // A folder with a library's name exists but has no bytes to read, so it must end like the
    // missing file: top folder and size 0.
    std::filesystem::create_directories(dir.file("folder.icl"));
    for (const std::string &path : {dir.file("missing.icl"), dir.file("folder.icl")}) {
        SCOPED_TRACE(path);
        std::string category = "unset";
        std::uint64_t size = 99;
        ReadLibraryCategory(path, category, size);
        EXPECT_EQ(category, "\\");
        EXPECT_EQ(size, 0u);
    }
}
