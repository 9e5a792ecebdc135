// The collection of a page's images without a web engine: the test plays the engine's part (the listing,
// the copy written where the collection asks) and checks each state the run passes through, the steps
// refused out of turn, the files found for a command and for a hand-over, and the ways a run ends early.

#include "netpick/PageCollection.h"
#include "netpick/views/uImgFileList.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMetaEnum>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

namespace zelicon::netpick {
namespace {

using State = PageCollection::State;

// Encodes a picture of one colour in memory. The default of 6 × 4 is not square, so a swap of
// width and height would show in the tests.
std::string pngOf(QColor colour, QSize size = {6, 4})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A saved page as the engine writes one: the document, then each image part under its address.
std::string mhtmlOf(const std::vector<std::pair<std::string, std::string>> &images)
{
    // The header names the boundary as it stands here; in the body each use of it gets two more
    // dashes in front, and the last one two more behind.
    const std::string boundary = "----MultipartBoundary--t----";
    std::string out = "MIME-Version: 1.0\r\nContent-Type: multipart/related; type=\"text/html\"; boundary=\"" + boundary
                    + "\"\r\n\r\n--" + boundary + "\r\nContent-Type: text/html\r\nContent-Location: http://p.example/\r\n\r\n"
                    + "<html></html>\r\n";
    // Each part is found by its Content-Location, so the address given here must be the one the
    // page lists. With no images the result is still a valid message that holds the document
    // alone.
    for (const auto &[address, bytes] : images)
        out += "--" + boundary + "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: "
             + address + "\r\n\r\n" + QByteArray::fromStdString(bytes).toBase64().toStdString() + "\r\n";
    return out + "--" + boundary + "--\r\n";
}

// Drives one collection by hand and records what it signals. A test starts a run, reports the
// listing, writes the copy at the path asked for, then waits for the dialog's state.
class Collection : public ::testing::Test {
protected:
    Collection()
    {
        // The slots run inside the call that emits, so a test can read `copy` or `states` as soon
        // as a step returns.
        QObject::connect(&pages, &PageCollection::stateChanged, [this](State state) { states.push_back(state); });
        QObject::connect(&pages, &PageCollection::copyWanted, [this](const QString &path, bool) { copy = path; });
        QObject::connect(&pages, &PageCollection::failed, [this](const QString &message) { failures.push_back(message); });
        QObject::connect(&pages, &PageCollection::imagesReady, [this](const QString &title) { shown.push_back(title); });
    }

    // The engine's part: the copy is written where the collection asked, and reported.
    bool saveCopy(const std::string &bytes, const QString &pageAddress = QStringLiteral("http://p.example/"))
    {
        // The file has to be there before the report, because the collection reads it afterwards.
        // `copy` is filled only once a copy was asked for, so this comes after listed() or
        // pageLoadEnded().
        test::writeFile(copy.toStdString(), bytes);
        return pages.copySaved(copy, true, {}, pageAddress);
    }
    // Lets events run until the split's result has arrived and the images are loaded; false when
    // that does not happen in time.
    bool waitForTheDialog() { return test::waitUntil([&] { return pages.state() == State::ShowingDialog; }); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &item : list.Items)
            out.push_back(item->Name);
        return out;
    }
    static PageCollection::ListedPage page(std::vector<PageCollection::PageImage> images, bool isImagePage = false)
    {
        return {QStringLiteral("Page"), isImagePage, std::move(images)};
    }

    // Declared before `pages`, which is built on it and fills it during a run; members go in
    // reverse order, so the list also outlives the collection.
    TQVImageFileList list;
    PageCollection pages {list};
    std::vector<State> states;
    QString copy;
    std::vector<QString> failures;
    std::vector<QString> shown;
};

TEST_F(Collection, ACommandRunsThroughEveryStateAndKeepsEachDecodedPicture)
{
    // An entry from before the run, to show that starting a command empties the list at once and
    // not only when new images come.
    list.Add(test::dataPath("mhtml/red.png"), "left over");
    ASSERT_EQ(list.Items.size(), 1u);
    ASSERT_TRUE(pages.startPage());
    EXPECT_TRUE(list.Items.empty());
    // Four entries end as two images: an empty first address gives way to the second, "#frag" is
    // ignored when the copy is searched, gone.png is not in the copy and drops out, and the second
    // a.png is a repeat.
    ASSERT_TRUE(pages.listed(page({{"http://p.example/a.png", "http://p.example/a.png"},
                                   {"", "http://p.example/b.png#frag"},
                                   {"http://p.example/gone.png", ""},
                                   {"http://p.example/a.png", ""}}),
                             false));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(pages.copyPath(), copy);
    // Different sizes and colours, so that a picture stored under the wrong address fails the
    // checks of width, height and byte count.
    const std::string red = pngOf(Qt::red), blue = pngOf(Qt::blue, {3, 5});
    ASSERT_TRUE(saveCopy(mhtmlOf({{"http://p.example/a.png", red}, {"http://p.example/b.png", blue}})));
    // The split runs beside the window: nothing of it has happened when the copy's report returns.
    EXPECT_EQ(pages.state(), State::SplittingCopy);
    EXPECT_TRUE(list.Items.empty());
    ASSERT_TRUE(waitForTheDialog());
    EXPECT_EQ(shown, std::vector<QString> {QStringLiteral("Page")});
    // In document order, each image once, named after the address, known by it; each item keeps its
    // picture, decoded from the copy's bytes.
    EXPECT_EQ(names(), (std::vector<std::string> {"a", "b"}));
    // The expected sizes are those of the encoded PNG bytes, not of the decoded pixels.
    const struct {
        std::string path;
        std::size_t fileSize;
        int width, height;
    } expected[] = {{"http://p.example/a.png", red.size(), 6, 4}, {"http://p.example/b.png", blue.size(), 3, 5}};
    for (std::size_t i = 0; i < list.Items.size(); ++i) {
        const TQVImageFileItem &item = *list.Items[i];
        SCOPED_TRACE(item.Name);
        // The path is the image's web address, as there is no file on disk to point to.
        EXPECT_EQ(item.Path, expected[i].path);
        EXPECT_EQ(item.Ext, "png");
        EXPECT_EQ(item.FileSize, std::int64_t(expected[i].fileSize));
        EXPECT_EQ(item.Picture.width(), expected[i].width);
        EXPECT_EQ(item.Picture.height(), expected[i].height);
    }
    // The images never reach the disk, and the copy goes with its folder once it is split.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copy.toStdString()).parent_path()));

    EXPECT_TRUE(pages.dialogClosed());
    // Only changes are signalled, so the Idle at the start is missing. LoadingImages needs no call
    // from outside: the collection passes through it by itself between the split and the dialog.
    EXPECT_EQ(states, (std::vector<State> {State::Listing, State::SavingPage, State::SplittingCopy, State::LoadingImages,
                                           State::ShowingDialog, State::Idle}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(Collection, StepsOutOfTurnAreRefusedAndChangeNothing)
{
    // A step returns whether it was taken. It is given the path of the wanted copy, so that in
    // SplittingCopy a second report with the right path is refused for the state alone.
    struct Step {
        const char *name;
        std::function<bool(PageCollection &, const QString &copy)> take;
    };
    const Step steps[] = {
        {"start a command", [](PageCollection &p, const QString &) { return p.startPage(); }},
        {"start a hand-over", [](PageCollection &p, const QString &) { return p.startHandover({QStringLiteral("T"), {}}); }},
        {"listed", [](PageCollection &p, const QString &) { return p.listed({}, false); }},
        {"not HTML", [](PageCollection &p, const QString &) { return p.notHtml(); }},
        {"load ended", [](PageCollection &p, const QString &) { return p.pageLoadEnded(); }},
        {"copy saved", [](PageCollection &p, const QString &c) { return p.copySaved(c, false, QStringLiteral("x"), {}); }},
        {"dialog closed", [](PageCollection &p, const QString &) { return p.dialogClosed(); }},
        {"cancel", [](PageCollection &p, const QString &) { return p.cancel(); }},
    };
    // Which steps each state takes.
    const struct {
        // The steps a state accepts; all others must be refused. Eight steps in five states make
        // 40 pairs, 10 of them allowed, so 30 refusals are checked.
        State state;
        std::set<std::string> allowed;
    } cases[] = {
        {State::Idle, {"start a command", "start a hand-over"}},
        {State::Listing, {"listed", "not HTML", "cancel"}},
        {State::WaitingForLoad, {"load ended", "cancel"}},
        {State::SavingPage, {"copy saved", "cancel"}},
        {State::SplittingCopy, {"cancel"}},
    };
    for (const auto &c : cases) {
        for (const Step &step : steps) {
            if (c.allowed.count(step.name))
                continue;
            SCOPED_TRACE(std::string(QMetaEnum::fromType<State>().valueToKey(int(c.state))) + ": " + step.name);
            // Each pair gets its own collection, brought to the state by the shortest way, so no
            // earlier step can influence the answer.
            PageCollection fresh(list);
            QString wanted;
            QObject::connect(&fresh, &PageCollection::copyWanted, [&](const QString &path, bool) { wanted = path; });
            if (c.state != State::Idle) {
                ASSERT_TRUE(fresh.startPage());
            }
            // The second argument of listed() says whether the page is still loading: true leads
            // to WaitingForLoad, false straight to SavingPage.
            if (c.state == State::WaitingForLoad || c.state == State::SavingPage || c.state == State::SplittingCopy) {
                ASSERT_TRUE(fresh.listed({}, c.state == State::WaitingForLoad));
            }
            if (c.state == State::SplittingCopy) {
                // A message without images is enough here. No events run between this report and
                // the step under test, so the state is still SplittingCopy when the step is tried.
                test::writeFile(wanted.toStdString(), mhtmlOf({}));
                ASSERT_TRUE(fresh.copySaved(wanted, true, {}, {}));
            }
            ASSERT_EQ(fresh.state(), c.state);
            // The run's number must stay too: a refused step may neither begin a new run nor end
            // the current one.
            const std::uint64_t run = fresh.run();
            EXPECT_FALSE(step.take(fresh, wanted));
            EXPECT_EQ(fresh.state(), c.state);
            EXPECT_EQ(fresh.run(), run);
        }
    }
    // A copy other than the one asked for is no answer either.
    ASSERT_TRUE(pages.startPage());
    ASSERT_TRUE(pages.listed({}, false));
    // The state would accept a report, but the path differs by its suffix. The run goes on
    // waiting, so the real copy can still be reported.
    EXPECT_FALSE(pages.copySaved(copy + QStringLiteral(".other"), true, {}, {}));
    EXPECT_EQ(pages.state(), State::SavingPage);
}

TEST_F(Collection, APageStillLoadingIsSavedOnceItsLoadHasEnded)
{
    ASSERT_TRUE(pages.startPage());
    // Listing a page that still loads keeps its images for later: after the load ends the run
    // saves at once, without a second listing.
    ASSERT_TRUE(pages.listed(page({{"", "http://p.example/a.png"}}), true));
    EXPECT_EQ(pages.state(), State::WaitingForLoad);
    EXPECT_TRUE(copy.isEmpty()) << "saving would stop the load";
    // There is no path before a copy is wanted, neither by the signal nor by the getter.
    EXPECT_TRUE(pages.copyPath().isEmpty());
    ASSERT_TRUE(pages.pageLoadEnded());
    EXPECT_EQ(pages.state(), State::SavingPage);
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(saveCopy(mhtmlOf({{"http://p.example/a.png", pngOf(Qt::green)}})));
    ASSERT_TRUE(waitForTheDialog());
    EXPECT_EQ(names(), std::vector<std::string> {"a"});
}

TEST_F(Collection, ARunEndsEarlyOnlyBeforeItsImagesLoad)
{
    const QString prefix = QStringLiteral("The images of this page could not be collected: ");
    struct Case {
        const char *fault;
        State at;
        std::function<void(PageCollection &, const QString &copy)> end;
        QString message;  // how the failure's message begins; empty: cancelled without a word
    };
    // Each row names the state to reach and the way to end the run there. Cancelling is silent,
    // while the other endings report one failure.
    const Case cases[] = {
        {"cancelled while listing", State::Listing, [](PageCollection &p, const QString &) { p.cancel(); }, {}},
        {"cancelled while the page loads", State::WaitingForLoad, [](PageCollection &p, const QString &) { p.cancel(); }, {}},
        {"cancelled while the copy is written", State::SavingPage, [](PageCollection &p, const QString &) { p.cancel(); }, {}},
        {"cancelled while the copy is split", State::SplittingCopy, [](PageCollection &p, const QString &) { p.cancel(); }, {}},
        {"no HTML document", State::Listing, [](PageCollection &p, const QString &) { p.notHtml(); },
         QStringLiteral("The page is not an HTML document.")},
        {"the copy failed", State::SavingPage,
         [](PageCollection &p, const QString &copy) { p.copySaved(copy, false, QStringLiteral("disk full"), {}); },
         prefix + QStringLiteral("disk full")},
        {"the copy is no message", State::SavingPage,
         [](PageCollection &p, const QString &copy) {
             // The file exists and the report says success, so the fault is found only by the
             // split, which runs beside the window. The row therefore has to wait for the run to
             // end.
             test::writeFile(copy.toStdString(), "<html>no parts</html>");
             p.copySaved(copy, true, {}, {});
             ASSERT_TRUE(test::waitUntil([&] { return !p.isCollecting(); }));
         },
         prefix},
        {"the time ran out", State::WaitingForLoad,
         [](PageCollection &p, const QString &) { ASSERT_TRUE(test::waitUntil([&] { return !p.isCollecting(); })); },
         prefix + QStringLiteral("the page was not saved in time")},
    };
    // One collection serves all rows, which also shows that a new run can start after each kind of
    // ending.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The records are cleared for each row, or a failure or path from the row before would be
        // counted again.
        failures.clear();
        shown.clear();
        copy.clear();
        // One millisecond lets the run expire while it waits for the load. The other rows get the
        // default back, so that none of them ends by the clock.
        pages.setTimeoutMs(std::string(c.fault) == "the time ran out" ? 1 : PageCollection::kDefaultTimeoutMs);
        ASSERT_TRUE(pages.startPage());
        if (c.at != State::Listing) {
            ASSERT_TRUE(pages.listed(page({{"", "http://p.example/a.png"}}), c.at == State::WaitingForLoad));
        }
        if (c.at == State::SplittingCopy) {
            ASSERT_TRUE(saveCopy(mhtmlOf({{"http://p.example/a.png", pngOf(Qt::red)}})));
        }
        ASSERT_EQ(pages.state(), c.at);
        // Keeps the path for the late report below; it is empty for rows that end before a copy
        // was asked for.
        const QString asked = copy;
        c.end(pages, copy);
        EXPECT_EQ(pages.state(), State::Idle);
        // What a split of the run that ended finds arrives after it, and is dropped.
        ASSERT_TRUE(test::waitUntil([&] { return !pages.isSplitting(); }));
        // Hands over a result the finished split may have left in the event queue. The list and
        // the state are checked after it, because that is when a stale result could still fill
        // them.
        QCoreApplication::processEvents();
        EXPECT_EQ(pages.state(), State::Idle);
        EXPECT_TRUE(list.Items.empty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(failures.empty());
        } else {
            // Exactly one message for each failed run; the check also guards the index in the next
            // line.
            ASSERT_EQ(failures.size(), 1u);
            // Only the beginning is compared, since a row may give just the common prefix and
            // leave the reason behind it open.
            EXPECT_TRUE(failures[0].startsWith(c.message)) << failures[0].toStdString();
        }
        // A late answer of the run that ended is refused, and no dialog follows.
        if (!asked.isEmpty()) {
            // The path is the right one and success is claimed, yet the run it belonged to is
            // over, so the report must not revive it.
            EXPECT_FALSE(pages.copySaved(asked, true, {}, {}));
        }
        EXPECT_FALSE(pages.pageLoadEnded());
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(Collection, AHandOverTakesItsAddressesThePageHeldUnderItsNamesAndTitle)
{
    // The addresses stand in another order than the page would give, and one lies outside the
    // page, so that order and filtering can both be told from the result.
    const PokedImages request {QStringLiteral("Poked"),
                               {{QStringLiteral("http://p.example/b.png"), QStringLiteral("Bee")},
                                {QStringLiteral("http://elsewhere.example/x.png"), QStringLiteral("Off")},
                                {QStringLiteral("http://p.example/a.png"), QStringLiteral("Ay")}}};
    ASSERT_TRUE(pages.startHandover(request));
    // The page lists only one of them; the copy holds both the hand-over names on the page.
    ASSERT_TRUE(pages.listed(page({{"", "http://p.example/a.png"}}), false));
    // The listing lacks b.png and the copy has it: for a hand-over the copy decides what is found,
    // not the listing.
    ASSERT_TRUE(saveCopy(mhtmlOf({{"http://p.example/a.png", pngOf(Qt::red)}, {"http://p.example/b.png", pngOf(Qt::blue)}})));
    ASSERT_TRUE(waitForTheDialog());
    EXPECT_EQ(shown, std::vector<QString> {QStringLiteral("Poked")});
    // Order and names follow the request: "Bee" comes before "Ay", and "Off" is left out because
    // the copy does not hold its address. The title is the request's too, not the listed "Page".
    EXPECT_EQ(names(), (std::vector<std::string> {"Bee", "Ay"}));
    ASSERT_TRUE(pages.dialogClosed());

    // With no page on display, the files of the last run are not found: the dialog opens on no images.
    ASSERT_TRUE(pages.startHandoverWithoutPage(request));
    // With nothing to list, save or split, the dialog's state is reached within the call, and no
    // wait is needed.
    EXPECT_EQ(pages.state(), State::ShowingDialog);
    EXPECT_TRUE(list.Items.empty());
    EXPECT_EQ(shown.back(), QStringLiteral("Poked"));
    EXPECT_FALSE(pages.startPage()) << "the dialog is still open";
    EXPECT_TRUE(pages.dialogClosed());
}

TEST_F(Collection, APageThatIsItselfAnImageIsItsOwnImage)
{
    bool askedForImage = false;
    // A second slot beside the fixture's, which ignores the flag. Both run, so `copy` is still
    // filled for saveCopy().
    QObject::connect(&pages, &PageCollection::copyWanted, [&](const QString &, bool isImage) { askedForImage = isImage; });
    const std::string png = pngOf(Qt::yellow);
    ASSERT_TRUE(pages.startPage());
    ASSERT_TRUE(pages.listed(page({{"", "http://p.example/only.png"}}, true), false));
    EXPECT_TRUE(askedForImage);
    // For such a page the copy is the bare PNG and no message with parts, so the image's address
    // comes from the page address reported with it.
    ASSERT_TRUE(saveCopy(png, QStringLiteral("http://p.example/only.png")));
    ASSERT_TRUE(waitForTheDialog());
    ASSERT_EQ(list.Items.size(), 1u);
    EXPECT_EQ(list.Items[0]->Name, "only");
    EXPECT_EQ(list.Items[0]->Ext, "png");
    EXPECT_EQ(list.Items[0]->Path, "http://p.example/only.png");
    // The size equals the bytes written, which shows that the copy was taken whole and not
    // searched for parts.
    EXPECT_EQ(list.Items[0]->FileSize, std::int64_t(png.size()));
    EXPECT_EQ(list.Items[0]->Picture.width(), 6);
    // The copy is gone although the picture above still has its width: the item holds the decoded
    // image and does not need the file.
    EXPECT_FALSE(std::filesystem::exists(copy.toStdString()));
}

} // namespace
} // namespace zelicon::netpick
