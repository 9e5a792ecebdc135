// Librarian on a real X server while a big library is read (run by tests/support/run-under-xvfb.sh, no
// window manager): a library of thousands of icons, each with the four pictures a theme ships. It is read
// in tens of milliseconds on a current machine (the format holds at most 65,535 pictures), on a worker,
// while the window is being built. The order of what the window did comes from the X
// server's own events (XWindowEvents): the window maps before the library's title reaches it, and during a
// hand-over of the library a key press opens a menu. The delays are printed; only that things happen is
// asserted.

#include "LibrarianRun.h"
#include "TestSupport.h"
#include "XWindowEvents.h"

#include "IconBlocks.h"
#include "SolidIcons.h"

#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

using Event = test::XWindowEvents::Event;

constexpr int kBigIcons = 12000;
constexpr int kReadCeilingMs = 120000;

// `count` icons, each with a 16, 24, 32 and 48 pixel picture of 32 bits; every icon has its own name.
void writeBigLibrary(const std::string &path, int count)
{
    std::vector<Bytes> blocks;
    for (const int side : {16, 24, 32, 48})
        blocks.push_back(qvicon::test::makeIconBlock(
            {.width = side, .height = side, .bitCount = 32, .pixel = [side](int x, int y) { return 0xFF000000u | std::uint32_t(x * 251 + y * side); }}));
    TQVIconList list;
    for (int i = 0; i < count; ++i) {
        auto icon = std::make_unique<TQVIcon>();
        for (const Bytes &block : blocks)
            ASSERT_TRUE(icon->AddImage(block));
        icon->SetName("Big " + std::to_string(i));
        list.Add(std::move(icon));
    }
    TQVIcl writer;
    ASSERT_TRUE(writer.SaveToFile(path, list)) << writer.LastError;
}

class BigLibrary : public LibrarianRun {
protected:
    static inline std::unique_ptr<test::ScratchFolder> s_folder;
    static inline std::string s_big;
    // How long the library reader alone takes for it in this process, for the printed figures.
    static inline qint64 s_readMs = 0;

    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::ScratchFolder>();
        s_big = s_folder->file("big.icl");
        writeBigLibrary(s_big, kBigIcons);
        QElapsedTimer clock;
        clock.start();
        TQVIconList list;
        int count = 0;
        TQVIcl reader;
        ASSERT_TRUE(reader.LoadFromFile(s_big, list, count));
        s_readMs = clock.elapsed();
        ASSERT_EQ(count, kBigIcons);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    test::XWindowEvents x;

    static auto titled(const std::string &title)
    {
        return [title](const Event &e) { return e.kind == Event::Kind::Titled && e.title == title; };
    }
};

TEST_F(BigLibrary, WindowIsMappedBeforeTheReadEnds)
{
    ASSERT_TRUE(x.connected()) << "no X server";
    QProcess librarian;
    const double started = x.nowMs();
    start(librarian, s_big);
    // The title names the library only once the read has ended and the document is shown. The window's
    // title changes reach the watcher from its creation on, so a title it was mapped with comes first.
    const std::optional<std::size_t> shown = x.waitFor(titled(std::string(kTitle) + "big.icl"), kReadCeilingMs);
    ASSERT_TRUE(shown) << "the window never took the library's title after it was mapped";
    const std::uint32_t window = x.events()[*shown].window;
    const std::optional<std::size_t> mapped =
        x.waitFor([window](const Event &e) { return e.kind == Event::Kind::Mapped && e.window == window; }, kReadCeilingMs);
    ASSERT_TRUE(mapped) << "the window was never mapped";
    EXPECT_LT(*mapped, *shown) << "the window was mapped only when the read had ended";
    const Event &map = x.events()[*mapped];
    const Event &read = x.events()[*shown];
    std::printf("[ figures ] %d icons: the reader alone takes %lld ms; the window was mapped %.0f ms after the start "
                "with the title \"%s\", the library shown %.0f ms after the start\n",
                kBigIcons, static_cast<long long>(s_readMs), map.atMs - started, map.title.c_str(), read.atMs - started);
    const std::string found = waitForWindow(std::string(kTitle) + "big.icl");
    ASSERT_FALSE(found.empty());
    closeWithAltF4(librarian, found);
}

TEST_F(BigLibrary, HandOverLeavesTheWindowAnsweringKeys)
{
    ASSERT_TRUE(x.connected()) << "no X server";
    const std::string a = dir.file("a.icl");
    test::writeSolidLibrary(a, 3);
    QProcess first;
    start(first, a);
    const std::string window = waitForWindow(std::string(kTitle) + "a.icl");
    ASSERT_FALSE(window.empty()) << "no window titled after a.icl";
    // The watcher follows a window's title from when it has read the window's creation. It reads that now,
    // while the title still names a.icl: read only after a quick hand-over, it would find the library's
    // title already set and never see it change to it.
    ASSERT_TRUE(x.waitFor([](const Event &e) { return e.title == std::string(kTitle) + "a.icl"; }, kReadCeilingMs));

    QProcess second;
    const std::size_t beforeHandover = x.events().size();
    const double handedOver = x.nowMs();
    start(second, s_big);
    ASSERT_TRUE(second.waitForFinished(kReadCeilingMs)) << "the second instance did not end";
    EXPECT_EQ(second.exitCode(), 0);

    // Alt+F opens the File menu: a popup window the X server maps.
    const std::size_t beforeKey = x.events().size();
    test::runTool("xdotool", {"windowfocus", "--sync", window});
    const double pressed = x.nowMs();
    test::runTool("xdotool", {"key", "--clearmodifiers", "alt+f"});
    const std::optional<std::size_t> menu =
        x.waitFor([](const Event &e) { return e.kind == Event::Kind::Mapped && e.popup; }, kReadCeilingMs, beforeKey);
    ASSERT_TRUE(menu) << "the key press never opened the menu";
    const std::optional<std::size_t> shown = x.waitFor(titled(std::string(kTitle) + "big.icl"), kReadCeilingMs, beforeHandover);
    ASSERT_TRUE(shown) << "the handed-over library was never shown";
    const double menuMs = x.events()[*menu].atMs - pressed;
    const double shownMs = x.events()[*shown].atMs - handedOver;
    std::printf("[ figures ] hand-over of %d icons: the File menu mapped %.0f ms after the key press, %s the "
                "library was shown (%.0f ms after the second instance started)\n",
                kBigIcons, menuMs, *menu < *shown ? "before" : "after", shownMs);
    test::runTool("xdotool", {"key", "--clearmodifiers", "Escape"});
    closeWithAltF4(first, window);
}

} // namespace
} // namespace zelicon::librarian
