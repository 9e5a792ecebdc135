/*
 * Checks the zoom cursors at three points: the shipped bytes, the reader that turns them into a
 * picture with a hot spot, and the view that sets them on its image area. The reader is first
 * compared with what icotool lists, then fed copies of ZoomIn.cur with one thing damaged, each
 * paired with the error it must give. Those copies are built in memory, so the files on disk stay
 * as they are. The last test changes the program folder, a process-wide setting, and has to put it
 * back for the tests that run after it.
 */
#include "convertor/CursorFile.h"

#include "convertor/GraphView.h"
#include "base/AppPaths.h"

#include "TestSupport.h"

#include <QCursor>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zelicon::convertor {
namespace {

const std::string kSourceCursors = ZELICON_SOURCE_DIR "/convertor/Cursor/";
const std::string kShippedCursors = ZELICON_PROGRAM_DIR "/Cursor/";
const char *const kNames[] = {"ZoomIn.cur", "ZoomOut.cur"};

TEST(CursorFile, ShippedFilesAre32By32CursorsWithTheirHotSpots)
{
    ZELICON_REQUIRE_TOOL("icotool");
    for (const char *name : kNames) {
        SCOPED_TRACE(name);
        const std::string path = kShippedCursors + name;
        // The program loads the shipped copy, while the tests below start from the source file;
        // equal bytes make their results hold for both.
        EXPECT_EQ(test::readFile(path), test::readFile(kSourceCursors + name));
        const test::ToolResult listed = test::runTool("icotool", {"-l", path});
        ASSERT_EQ(listed.exitCode, 0) << listed.output;
        // icotool reads the hot spot on its own, and the two captured numbers become the expected
        // value for LoadCursorFile.
        const QRegularExpression line(
            "--cursor --index=1 --width=32 --height=32 --bit-depth=1 --palette-size=2 "
            "--hotspot-x=(\\d+) --hotspot-y=(\\d+)");
        const QRegularExpressionMatch match = line.match(QString::fromStdString(listed.output));
        ASSERT_TRUE(match.hasMatch()) << listed.output;

        const std::optional<QCursor> cursor = LoadCursorFile(path);
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->hotSpot(), QPoint(match.captured(1).toInt(), match.captured(2).toInt()));
        EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
    }
}

TEST(CursorFile, BrokenFilesGiveNoCursor)
{
    const std::string good = test::readFile(kSourceCursors + "ZoomIn.cur");
    // Overwrites bytes in a copy, starting at offset `at`. The index is not checked, so the patch
    // must end inside the file.
    const auto patched = [&good](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        std::string copy = good;
        std::size_t i = at;
        for (std::uint8_t b : bytes)
            copy[i++] = char(b);
        return copy;
    };
    struct Case { const char *fault; std::string bytes; ReadError expected; };
    // Offsets follow the little-endian .cur layout: type at 2, count at 4, then one 16-byte entry
    // from 6 to 21 with the hot spot at 10 and the block size at 14; the block starts at 22. So
    // {32, 0} at 10 asks for column 32 when the last one is 31, and substr(0, 12) stops inside the
    // entry.
    const Case cases[] = {
        {"empty file", "", ReadError::Truncated},
        {"icon, not cursor", patched(2, {1, 0}), ReadError::NotThisFormat},
        {"no entries", patched(4, {0, 0}), ReadError::Corrupt},
        {"entry cut short", good.substr(0, 12), ReadError::Truncated},
        {"block past the end", patched(14, {0xFF, 0xFF, 0, 0}), ReadError::Truncated},
        {"block not a bitmap", patched(22, {7, 0, 0, 0}), ReadError::Corrupt},
        {"hot spot off the picture", patched(10, {32, 0}), ReadError::Corrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(readCursorFile(asBytes(c.bytes)).error(), c.expected);
    }
    const ReadResult<CursorPicture> read = readCursorFile(asBytes(good));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hotSpot, QPoint(11, 11));
    EXPECT_EQ(qAlpha(read->image.pixel(0, 31)), 0);     // outside the magnifier: transparent
    EXPECT_EQ(read->image.pixel(11, 11), 0xFF000000u);  // the plus in the lens
    EXPECT_FALSE(LoadCursorFile(kSourceCursors + "Missing.cur"));
}

TEST(CursorFile, AnEntryThatDoesNotReadGivesWayToTheNextOne)
{
    // The shipped cursor with a second entry before its own: one past the end, or one that does not draw.
    const std::string good = test::readFile(kSourceCursors + "ZoomIn.cur");
    // Builds a file with two entries: a copy of the real one with its size and offset replaced,
    // then the real one. Size and offset sit at bytes 8 and 12 of an entry, low byte first.
    const auto withEntryBefore = [&good](std::uint32_t size, std::uint32_t offset) {
        std::string entry = good.substr(6, 16);
        for (int i = 0; i < 4; ++i) {
            entry[8 + i] = char((size >> (8 * i)) & 0xFF);
            entry[12 + i] = char((offset >> (8 * i)) & 0xFF);
        }
        std::string own = good.substr(6, 16);
        // The inserted entry pushes the block from 22 to 38, so the real entry must point there or
        // it would fail as well.
        const std::uint32_t moved = 22 + 16;  // the block, 16 bytes further on
        for (int i = 0; i < 4; ++i)
            own[12 + i] = char((moved >> (8 * i)) & 0xFF);
        // The count field is now 2. The explicit length 2 is needed because the text holds a zero
        // byte, where a plain literal would end.
        return good.substr(0, 4) + std::string("\2\0", 2) + entry + own + good.substr(22);
    };
    const struct { const char *fault; std::uint32_t size, offset; } cases[] = {
        {"past the end", 326, 0x7FFFFF00u},
        {"the file's own first bytes, no picture", 8, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        const ReadResult<CursorPicture> read = readCursorFile(asBytes(withEntryBefore(c.size, c.offset)));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->hotSpot, QPoint(11, 11));
        // An equal image shows that the second entry was drawn, not some remnant of the first.
        EXPECT_EQ(read->image, readCursorFile(asBytes(good))->image);
    }
}

TEST(CursorFile, ViewTakesTheZoomCursorsFromTheProgramFolder)
{
    // Declared first, so it is destroyed last, after the views and the scratch folder, and also
    // when an ASSERT leaves the test early.
    struct Restore { ~Restore() { AppPaths::setProgramFolderForTesting({}); } } restore;
    AppPaths::setProgramFolderForTesting(ZELICON_PROGRAM_DIR);
    {
        WorkingImage image;
        GraphView view(image);
        const QCursor zoomIn = view.imageMain->viewport()->cursor();
        EXPECT_EQ(zoomIn.shape(), Qt::BitmapCursor);
        EXPECT_EQ(zoomIn.hotSpot(), QPoint(11, 11));
        view.tbtnToolClick(kToolZoomOut);
        EXPECT_EQ(view.imageMain->viewport()->cursor().shape(), Qt::BitmapCursor);
        // Both zoom cursors have the shape BitmapCursor, so only their pixels can tell them apart.
        EXPECT_NE(view.imageMain->viewport()->cursor().pixmap().toImage(), zoomIn.pixmap().toImage());
        view.tbtnToolClick(kToolMarqueeRandom);
        EXPECT_EQ(view.imageMain->viewport()->cursor().shape(), Qt::CrossCursor);
        view.tbtnToolClick(kToolMarqueeFixed);
        EXPECT_EQ(view.imageMain->viewport()->cursor().shape(), Qt::ArrowCursor);
    }
    // With no cursor files in the program folder both zoom tools fall back to the arrow.
    test::ScratchFolder empty;
    AppPaths::setProgramFolderForTesting(empty.path());
    WorkingImage image;
    GraphView view(image);
    EXPECT_EQ(view.imageMain->viewport()->cursor().shape(), Qt::ArrowCursor);
    view.tbtnToolClick(kToolZoomOut);
    EXPECT_EQ(view.imageMain->viewport()->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace zelicon::convertor
