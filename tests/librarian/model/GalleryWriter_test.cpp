// The gallery writer without widgets: names, images, pages, the HTML as browsers read it, failures and stop.

#include "librarian/model/GalleryWriter.h"

#include "base/TextUtil.h"
#include "core/formats/ISee.h"
#include "librarian/dialogs/uHTMLGenThread.h"
#include "librarian/views/uIconView2.h"

#include "GalleryIcons.h"

#include <atomic>
#include <csignal>
#include <sstream>

#include <sys/resource.h>

namespace zelicon::librarian {
namespace {

using test::ScratchFolder;

// Four columns by five rows give 20 icons to a page, the figure the paging test counts on. The
// page names take "Colours" from the library's file name, without its folder and extension.
GallerySettings settingsFor(const std::string &folder, const std::string &ext = "png", int cols = 4, int rows = 5)
{
    GallerySettings settings;
    settings.folder = folder;
    settings.width = 48;
    settings.height = 48;
    settings.cols = cols;
    settings.rows = rows;
    settings.libraryName = "/libraries/Colours.icl";
    settings.title = "My Icons";
    settings.ext = ext;
    settings.defaultDepth = kDepthIndex24 + 1;
    return settings;
}

// The outcome of one run: what run returned, and the progress reports as message, step and total
// in the order they arrived.
struct WriterRun {
    bool ok = false;
    std::vector<std::tuple<std::string, int, int>> reports;
};

// The default stop flag is a temporary that lives until the end of the caller's full expression.
// That is long enough, because the flag is needed only while run is working.
WriterRun runWriter(GalleryWriter &writer, const std::atomic<bool> &stop = std::atomic<bool>{false})
{
    WriterRun run;
    std::mutex mutex;
    run.ok = writer.run(stop, [&](const std::string &message, int step, int total) {
        // The lock lets the callback be entered from more than one thread without damage to the
        // vector.
        std::lock_guard lock(mutex);
        run.reports.emplace_back(message, step, total);
    });
    return run;
}

// Matches are counted without overlap, because the search resumes behind the last one. The text
// searched for must not be empty, or the search would never move forward.
int count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The page is compared byte for byte with a stored one, so a change to the HTML that is meant to
// happen needs a new golden file too.
TEST(GalleryWriter, ThreeIconPageEqualsTheGoldenFile)
{
    ScratchFolder dir;
    GalleryWriter writer(settingsFor(dir.path()), test::solidItems(3, {"Red", "Green", "Blue"}));
    ASSERT_TRUE(runWriter(writer).ok) << writer.error();
    ASSERT_EQ(writer.pages(), std::vector<std::string>{dir.file("Colours_1.htm")});
    // Pages contain absolute paths and the scratch folder differs between runs, so the golden file
    // holds a placeholder that is filled in here.
    const std::string golden = replaceAll(test::readFile(test::dataPath("gallery/three-icons.htm")), "@FOLDER@", dir.path());
    EXPECT_EQ(test::readFile(dir.file("Colours_1.htm")), golden);
    // Equal counts mean that no LF stands without a CR before it. Checking the golden text is
    // enough, since the page was just found equal to it.
    EXPECT_EQ(count(golden, "\r\n"), count(golden, "\n")) << "every line ends CR LF";
}

TEST(GalleryWriter, PagesRowsAndLinks)
{
    struct Case {
        int icons;
        std::vector<int> imagesPerPage;
        std::vector<int> rowsPerPage;
    };
    // 40 icons fill two pages exactly and must not open an empty third. 41 put one icon in one row
    // on a third page. Three icons fit in a single row, with no empty rows written below it.
    const Case cases[] = {
        {40, {20, 20}, {5, 5}},
        {41, {20, 20, 1}, {5, 5, 1}},
        {3, {3}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icons);
        ScratchFolder dir;
        GalleryWriter writer(settingsFor(dir.path()), test::solidItems(c.icons, {}, 16));
        const WriterRun run = runWriter(writer);
        ASSERT_TRUE(run.ok) << writer.error();
        const int pages = int(c.imagesPerPage.size());
        ASSERT_EQ(int(writer.pages().size()), pages);
        // Each icon and each page is one step: 41 icons on 3 pages make 44. The closing "Finished"
        // repeats the last step, so 45 reports arrive in all.
        EXPECT_EQ(writer.stepTotal(), c.icons + pages);
        EXPECT_EQ(run.reports.back(), std::make_tuple(std::string("Finished"), c.icons + pages, c.icons + pages));
        EXPECT_EQ(int(run.reports.size()), c.icons + pages + 1);
        for (int p = 0; p < pages; ++p) {
            SCOPED_TRACE(p);
            const std::string &file = writer.pages()[std::size_t(p)];
            EXPECT_EQ(file, dir.file("Colours_" + std::to_string(p + 1) + ".htm"));
            const std::string page = test::readFile(file);
            EXPECT_EQ(count(page, "<IMG SRC="), c.imagesPerPage[std::size_t(p)]);
            EXPECT_EQ(count(page, "\r\n<TR>\r\n"), c.rowsPerPage[std::size_t(p)]);
            // The page list: this page's number in bold, every other one a link to its page.
            for (int q = 0; q < pages; ++q) {
                const std::string n = std::to_string(q + 1);
                // The FONT tag makes this text match the numbered page list alone. The Prev and
                // Next links may point to the same file but have no such tag, so they do not raise
                // the count.
                const std::string link = "<A HREF=\"" + writer.pages()[std::size_t(q)] +
                                         "\"><FONT face=\"Verdana, Arial, Helvetica, Sans-Serif\">" + n + "</FONT></A>";
                EXPECT_EQ(count(page, link), q == p ? 0 : 1) << "page list entry " << n;
                EXPECT_EQ(count(page, "<B>" + n + "</B>"), q == p ? 1 : 0);
            }
            const bool prev = p > 0, next = p < pages - 1;
            // The flag serves as the expected count, 1 or 0. On the first page the text searched
            // for has an empty address and must not occur; the plain word Prev stands there
            // instead. Next is handled the same way on the last page.
            EXPECT_EQ(count(page, "\r\n<A HREF=\"" + (prev ? writer.pages()[std::size_t(p - 1)] : "") + "\">Prev</A>\r\n"), prev);
            EXPECT_EQ(count(page, "\r\nPrev\r\n"), !prev);
            EXPECT_EQ(count(page, "\r\n<A HREF=\"" + (next ? writer.pages()[std::size_t(p + 1)] : "") + "\">Next</A>\r\n"), next);
            EXPECT_EQ(count(page, "\r\nNext\r\n"), !next);
        }
    }
}

// The gallery asks for 128 x 128 while the icon holds nothing but a 48 x 48 image. The file must
// come out at 48, not enlarged.
TEST(GalleryWriter, AnImageKeepsItsOwnSize)
{
    ZELICON_REQUIRE_TOOL("identify");
    ScratchFolder dir;
    GallerySettings settings = settingsFor(dir.path());
    settings.width = settings.height = 128;
    GalleryWriter writer(settings, test::solidItems(1, {"only 48"}, 48));
    ASSERT_TRUE(runWriter(writer).ok) << writer.error();
    // The pixel is read along with the size, so that a blank picture of the right size does not
    // pass.
    const auto info = test::runTool("identify", {"-format", "%w %h %[pixel:p{10,10}]", writer.images()[0]});
    EXPECT_EQ(info.output, "48 48 srgb(255,0,0)") << info.errors;
}

TEST(GalleryWriter, ImageNamesFollowTheViewAndSkipTakenNames)
{
    ScratchFolder dir;
    // The selected entries 2 and 7 of a view of ten.
    TQVIconList list;
    // The blanks around the names are there on purpose, for the trimming check below.
    for (int i = 0; i < 10; ++i)
        list.Add(test::solidIcon("  icon " + std::to_string(i) + "  ", test::colourOf(i), {16}));
    TVNIconList2 view;
    view.SetIconList(&list);
    view.SetSelected(2, true);
    view.SetSelected(7, true);
    std::vector<GalleryItem> items = galleryItems(view, ExportRange::Selected);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "icon 7") << "names are trimmed";
    // The pointers must differ: an icon handed to the writer must not be the object that the list
    // still holds.
    EXPECT_NE(items[0].icon.get(), list.Icon(2)) << "the worker gets copies";
    EXPECT_EQ(galleryItems(view, ExportRange::Unselected).size(), 8u);
    EXPECT_EQ(galleryItems(view, ExportRange::All).size(), 10u);
    // The items are moved into the writer, so all checks on them have to come before this line.
    GalleryWriter writer(settingsFor(dir.path(), "jpg"), std::move(items));
    ASSERT_TRUE(runWriter(writer).ok) << writer.error();
    // The file numbers are the icons' positions in the view, 2 and 7, not a running count of the
    // exported icons.
    EXPECT_EQ(writer.images(), (std::vector<std::string>{dir.file("Icon2.jpg"), dir.file("Icon7.jpg")}));

    // Taken names: on disk, or chosen earlier in the run.
    test::writeFile(dir.file("Icon5.jpg"), "old");
    test::writeFile(dir.file("Icon51.jpg"), "old");
    // A taken name gets a number appended, starting from 1. For the first 5, Icon5 and Icon51
    // exist, so Icon52 is chosen. The second 5 finds that one used in this run and takes Icon53.
    // For 51, Icon51 exists and Icon511 is free.
    EXPECT_EQ(galleryImageNames(dir.path(), {5, 5, 51}, "jpg"),
              (std::vector<std::string>{dir.file("Icon52.jpg"), dir.file("Icon53.jpg"), dir.file("Icon511.jpg")}));
    test::writeFile(dir.file("Colours_1.htm"), "old");
    test::writeFile(dir.file("Colours_3.htm"), "old");
    // Page names move on to the next number instead of growing a suffix: 1 and 3 are taken, so
    // three pages get 2, 4 and 5.
    EXPECT_EQ(galleryPageNames(dir.path(), "Colours", 3),
              (std::vector<std::string>{dir.file("Colours_2.htm"), dir.file("Colours_4.htm"), dir.file("Colours_5.htm")}));
}

TEST(GalleryWriter, EachFormatWritesItsDefaultDepth)
{
    ZELICON_REQUIRE_TOOL("identify");
    ZELICON_REQUIRE_TOOL("file");
    // The pixel format of each default depth index, and BMP written at each, as `file` reads it.
    struct Depth { int index; PixelFormat format; const char *bmp; };
    // The index is not ordered by bit depth, and three of them, 1, 5 and 6, lead to 24 bits.
    const Depth depths[] = {
        {0, PixelFormat::Bits1, "x 1"}, {1, PixelFormat::Bits24, "x 24"}, {2, PixelFormat::Bits4, "x 4"},
        {3, PixelFormat::Bits8, "x 8"}, {4, PixelFormat::Bits16, "x 16"}, {5, PixelFormat::Bits24, "x 24"},
        {6, PixelFormat::Bits24, "x 24"},
    };
    ScratchFolder dir;
    const auto icon = test::solidIcon("red", 0xFF0000, {32});
    for (const Depth &d : depths) {
        SCOPED_TRACE(d.index);
        EXPECT_EQ(galleryPixelFormat(d.index), d.format);
        TISeeBitmap bmp;
        const TBitmap image = galleryImage(*icon, 32, 32, d.index);
        bmp.Assign(&image);
        const std::string file = dir.file("depth" + std::to_string(d.index) + ".bmp");
        ASSERT_TRUE(bmp.SaveToFile("bmp", file)) << bmp.LastError();
        EXPECT_NE(test::runTool("file", {"-b", file}).output.find(std::string("32 x 32 ") + d.bmp), std::string::npos)
            << test::runTool("file", {"-b", file}).output;
    }
    // Every saving format of the table, through a gallery run: ImageMagick reads the size and the depth.
    TISeeBitmap table;
    for (int row = 0; row < table.FormatCount(); ++row) {
        const TISeeImageIO &format = table.Format(row);
        // Formats without a save function cannot be the target of a gallery, so they are passed
        // over.
        if (!format.Save)
            continue;
        SCOPED_TRACE(format.Ext);
        ScratchFolder out;
        GallerySettings settings = settingsFor(out.path(), lowerAscii(format.Ext));
        settings.defaultDepth = format.DefaultDepth;
        GalleryWriter writer(settings, test::solidItems(1, {"red"}, 32));
        ASSERT_TRUE(runWriter(writer).ok) << writer.error();
        const auto info = test::runTool("identify", {"-format", "%w %h %r %[type]\n", writer.images()[0]});
        if (info.exitCode != 0 || info.output.empty())
            continue;  // ImageMagick does not read PIC, PIX and RLA: the format library's own tests cover them
        // The last part describes the colours found in the picture and not the way it is stored. A
        // plain red image has so few that even a true-colour file is reported as Palette;
        // DirectClass is what tells it from an 8-bit one.
        const std::string expected = format.DefaultDepth == kDepthIndex1   ? "32 32 PseudoClass Gray Bilevel"
                                     : format.DefaultDepth == kDepthIndex8 ? "32 32 PseudoClass sRGB Palette"
                                                                           : "32 32 DirectClass sRGB Palette";
        // The first output line is split into words and joined again with single spaces, so extra
        // blanks between the fields do not matter.
        std::istringstream words(info.output.substr(0, info.output.find('\n')));
        std::string word, read;
        while (words >> word)
            read += (read.empty() ? "" : " ") + word;
        EXPECT_EQ(read, expected);
    }
}

TEST(GalleryWriter, PagesReadAsBrowsersReadThem)
{
    ZELICON_REQUIRE_HTML5LIB();
    ScratchFolder dir;
    // Space, number sign and percent sign each change the meaning of a link if they are written as
    // they are, so the folder name contains all three.
    const std::string folder = dir.file("out #1 100%");
    // The names try markup, quotes, characters outside ASCII, link syntax and a blank name. The
    // third literal is split because the "c" of "code" would otherwise be read as one more hex
    // digit of the escape before it.
    const std::vector<std::string> names = {"<script>alert(1)</script>", "a&b \"c\"", "\xC3\x9Cn\xC3\xAF" "code",
                                            "plain", "x?y=1#z", " "};
    GallerySettings settings = settingsFor(folder, "png", 2, 1);
    settings.title = "Title <b>bold</b> & \"q\" \xC3\xA9";
    std::filesystem::create_directories(folder);
    GalleryWriter writer(settings, test::solidItems(int(names.size()), names, 16));
    ASSERT_TRUE(runWriter(writer).ok) << writer.error();
    // Two columns by one row hold two icons, so six names need three pages.
    ASSERT_EQ(writer.pages().size(), 3u);
    EXPECT_EQ(test::checkPages(writer, names, 2, dir.path()), "OK");
    const std::string page = test::readFile(writer.pages()[0]);
    // The two UTF-8 bytes C3 A9 must come out as the one character 233, not as two separate
    // numbers.
    EXPECT_NE(page.find("<TITLE>Title &lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot; &#233;</TITLE>"), std::string::npos);
    // The address is percent-encoded, with space as %20, # as %23 and % as %25, while the ALT text
    // below shows the same path as it is on disk.
    EXPECT_NE(page.find("SRC=\"" + dir.path() + "/out%20%231%20100%25/Icon0.png\""), std::string::npos);
    EXPECT_NE(page.find("ALT=\"" + folder + "/Icon0.png\""), std::string::npos);
    EXPECT_EQ(htmlEscape("\x01\t\x7F"), "&#1;&#9;&#127;");
}

TEST(GalleryWriter, AFailedOrStoppedRunLeavesOnlyOlderFiles)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped at the third icon" : "third save fails");
        ScratchFolder dir;
        // This name and the page name below are ones the run would like to use itself, so cleaning
        // up by name pattern instead of by the files it created would destroy them.
        test::writeFile(dir.file("Icon1.png"), "older icon");
        test::writeFile(dir.file("Colours_1.htm"), "older page");
        const auto before = test::folderContent(dir.path());
        GalleryWriter writer(settingsFor(dir.path(), "png", 2, 2), test::solidItems(12, {}, 16));
        // Both values are atomic because the saver may be called from several threads. Adding and
        // comparing in one step makes exactly one call see the number 3.
        std::atomic<int> saves{0};
        std::atomic<bool> stop{false};
        writer.setSaver([&](const TBitmap &bitmap, const std::string &ext, const std::string &path, std::string &error) {
            if (++saves == 3) {
                if (stopped) {
                    // The stopping case still saves its third picture and reports success, so the
                    // run has to notice the flag by itself and then remove that file as well.
                    stop = true;
                } else {
                    error = "Disk full";
                    return false;
                }
            }
            TISeeBitmap picture;
            picture.Assign(&bitmap);
            const bool ok = picture.SaveToFile(ext, path);
            error = picture.LastError();
            return ok;
        });
        std::mutex mutex;
        std::string last;
        // The two start values differ, so the comparison below fails if no report ever arrives.
        int lastStep = 0, lastTotal = -1;
        EXPECT_FALSE(writer.run(stop, [&](const std::string &message, int step, int total) {
            std::lock_guard lock(mutex);
            last = message;
            lastStep = step;
            lastTotal = total;
        }));
        EXPECT_EQ(writer.stopped(), stopped);
        // A stop is not an error: the text stays empty and stopped() tells the two endings apart.
        // The last progress message carries the same text, with the step at its total.
        EXPECT_EQ(writer.error(), stopped ? "" : "Disk full");
        EXPECT_EQ(last, writer.error());
        EXPECT_EQ(lastStep, lastTotal);
        EXPECT_EQ(test::folderContent(dir.path()), before);
        EXPECT_LT(saves.load(), 12 + 1) << "the run stops early";
    }
}

TEST(GalleryWriter, AnUnwritableFolderIsNamedWithTheSystemsReason)
{
    // The folder belongs to the kernel's process file system, where no ordinary file can be
    // created, not even by root. A folder with its write permission removed would not stop root.
    GalleryWriter writer(settingsFor("/proc/1", "png"), test::solidItems(2, {}, 48));
    writer.setThreads(1);
    EXPECT_FALSE(runWriter(writer).ok);
    EXPECT_EQ(writer.error(), "Cannot write into the folder /proc/1: No such file or directory");
}

// The save is made to break off inside a real write, in place of the replaced saver used above.
TEST(GalleryWriter, AFileSizeLimitFailsTheRunCleanly)
{
    ScratchFolder dir;
    // The older file has 4000 bytes, which fits under the limit set below.
    test::writeFile(dir.file("Icon0.jpg"), std::string(4000, 'x'));
    const auto before = test::folderContent(dir.path());
    GalleryWriter writer(settingsFor(dir.path(), "bmp"), test::solidItems(4, {}, 48));
    writer.setThreads(1);
    // The limit applies to the whole process, so the old values are kept and put back after the
    // run.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // The pixels alone take 48 * 48 * 3 = 6912 bytes, well above 4096. Only the soft limit is
    // lowered, which lets a process without privileges raise it again.
    small.rlim_cur = 4096;  // a 48 x 48 BMP at 24 bits is larger
    // By default this signal ends the process. Once it is ignored, the write that passes the limit
    // returns an error, so this has to happen before the limit is set.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored and checked after the limit is back, because a failure message might
    // itself go to a file that the limit would cut off.
    const bool ok = runWriter(writer).ok;
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(writer.error().empty());
    EXPECT_EQ(test::folderContent(dir.path()), before);
}

} // namespace
} // namespace zelicon::librarian
