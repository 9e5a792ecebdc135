/*
 * Drives the browser window on the real web engine through its keys, actions and address box, with
 * pages from a scratch folder or a loopback server. IconBrow owns the window, and Harvest adds the
 * steps for collecting images: load, wait for the images, press Create icons, read the list. The
 * free functions build image files, from plain pictures to ones beyond the limits, and Shown
 * brings a collected item and a raw file to one comparable form. Message boxes, printing and the
 * desktop's opener are replaced by recorders, set before the action that needs them. Likewise a
 * signal spy is made before the step it watches, and updateActions() runs before enabled states
 * are read.
 */
#include "netpick/PagePrinter.h"
#include "netpick/fIconBrow.h"
#include "netpick/fImpWebPage.h"

#include "LoopbackHttpServer.h"
#include "RecordingUrlStarter.h"
#include "ScopedLanguage.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"
#include "core/app/HandoverGate.h"
#include "core/app/IdleUpdater.h"
#include "platform/HandoverClient.h"
#include "platform/HandoverServer.h"
#include "platform/HandoverWire.h"
#include "netpick/harvest/MhtmlSplitter.h"
#include "netpick/views/ImageFileLoader.h"
#include "netpick/views/uImgFileList.h"

#include <QBuffer>
#include <QImage>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace zelicon::netpick {
namespace {

using test::ScratchFolder;
using test::waitUntil;
using test::writeFile;

// Gives each test its own shown window, an empty address history and a scratch folder for its
// pages.
class IconBrow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration outlives the window, and a closing window stores its history there.
        // The count is cleared before the window is constructed, so that addresses left by an
        // earlier test do not appear in this one.
        Config().SetInt("ImportWeb", "HistURLCount", 0);
        m_window = std::make_unique<TfrmIconBrow>();
        m_window->show();
    }
    // Also right for tests that have already closed the window themselves, as resetting an empty
    // pointer does nothing. After such a reset w() must not be called.
    void TearDown() override { m_window.reset(); }

    TfrmIconBrow &w() { return *m_window; }

    // Types the address into the box and presses Enter, as a user does; waits for the page.
    bool typeAndLoad(const QString &address)
    {
        // True needs both a load that ended in time and the engine's success flag. front() is
        // reached only when the wait succeeded, so the spy is not empty there.
        QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
        w().ui().combHist->lineEdit()->setText(address);
        QTest::keyClick(w().ui().combHist, Qt::Key_Return);
        return waitUntil([&] { return !loaded.isEmpty(); }) && loaded.front().front().toBool();
    }

    std::string redPage()
    {
        // The blank and the "#" in the name are deliberate: the file can be reached only if its
        // path is turned into an address properly. Callers therefore build the expected address
        // with QUrl::fromLocalFile. The find and print tests rely on the words in the body.
        const std::string path = m_folder.file("red #1.html");
        writeFile(path, "<html><head><title>Red page</title></head><body style='margin:0'>"
                        "<div style='width:32px;height:32px;background:#f00'></div><p>Netpick prints this</p></body></html>");
        return path;
    }

    // Declared before the window, so it is destroyed after it and the pages stay on disk for as
    // long as the window may read them.
    ScratchFolder m_folder;
    std::unique_ptr<TfrmIconBrow> m_window;
};

// A renderer that dies (here killed, as the system does when memory runs out) leaves a page that says so,
// and the next address typed loads at the first try.
TEST_F(IconBrow, APageWhoseRendererDiesSaysSoAndTheNextAddressLoads)
{
    // In place before the renderer is killed, so that the message is recorded and no modal box
    // blocks the test.
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    writeFile(m_folder.file("next.html"), "<html><head><title>Next page</title></head><body>Next</body></html>");
    const QString first = QUrl::fromLocalFile(QString::fromStdString(redPage())).toString();
    const QString next = QUrl::fromLocalFile(QString::fromStdString(m_folder.file("next.html"))).toString();
    ASSERT_TRUE(typeAndLoad(first));
    const qint64 renderer = w().ui().WebBrowser1->page()->renderProcessPid();
    // Guards the kill below: a process id of 0 would send SIGKILL to the test's own process group.
    ASSERT_GT(renderer, 0);

    QSignalSpy ended(w().ui().WebBrowser1->page(), &QWebEnginePage::renderProcessTerminated);
    ASSERT_EQ(::kill(pid_t(renderer), SIGKILL), 0);
    // Waits for the signal and the message together, since the window may handle the signal after
    // the spy has seen it.
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty() && !hook.messages.empty(); }));
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(hook.messages[0].text.toStdString(),
              "The page " + first.toStdString() + " has stopped: its renderer was killed, perhaps for want of memory.");
    EXPECT_EQ(w().ui().StatusPanel0->text(), QStringLiteral("The page has stopped"));
    // No command works on a page that has gone.
    w().updateActions();
    EXPECT_FALSE(w().ui().atExtract_Icon->isEnabled());
    EXPECT_FALSE(w().ui().atFile_Preview->isEnabled());

    ASSERT_TRUE(typeAndLoad(next)) << "the first address typed after the renderer died";
    EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Next page"));
    EXPECT_EQ(w().ui().StatusPanel0->text(), QString());
    // Still the one message from the kill: loading the next page reported nothing more.
    EXPECT_EQ(hook.messages.size(), 1u);
    w().updateActions();
    EXPECT_TRUE(w().ui().atExtract_Icon->isEnabled());
}

TEST_F(IconBrow, ActionsMatchTheirTable)
{
    // A row names its action by a pointer to member, which is applied to the window's widgets in
    // the loop. An empty key sequence means that the action must have no shortcut.
    struct Row {
        QAction *TfrmIconBrowWidgets::*action;
        const char *caption;
        const char *hint;
        QKeySequence shortcut;
    };
    const Row rows[] = {
        {&TfrmIconBrowWidgets::atExtract_Icon, "Create icons", "Extract icons from current web page and then add into current icon library", QKeySequence(Qt::Key_F2)},
        {&TfrmIconBrowWidgets::atBack, "Back", "Back", QKeySequence(Qt::ALT | Qt::Key_Left)},
        {&TfrmIconBrowWidgets::atForward, "Forward", "Forward", QKeySequence(Qt::ALT | Qt::Key_Right)},
        {&TfrmIconBrowWidgets::atStop, "Stop", "Stop", QKeySequence(Qt::Key_Escape)},
        {&TfrmIconBrowWidgets::atRefresh, "Refresh", "Refresh", QKeySequence(Qt::Key_F5)},
        {&TfrmIconBrowWidgets::atHome, "Home", "Home", QKeySequence(Qt::ALT | Qt::Key_Home)},
        {&TfrmIconBrowWidgets::atFavorites, "Favorites", "Favorites", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {&TfrmIconBrowWidgets::atExit, "Exit", "Quits Web Icon Extractor", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {&TfrmIconBrowWidgets::atFile_Open, "&Open...", "Opens a document in this window", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {&TfrmIconBrowWidgets::atFile_Save, "&Save", "Saves changes", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {&TfrmIconBrowWidgets::atFile_Saveas, "Save &As...", "Saves this document as a file", {}},
        {&TfrmIconBrowWidgets::atFile_PageSetup, "Page Set&up...", "Changes paper, headers and footers, orientation, and margins for this page", {}},
        {&TfrmIconBrowWidgets::atFile_Print, "&Print...", "Prints this page", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {&TfrmIconBrowWidgets::atFile_Preview, "Print Pre&view...", "Previews how this document will print", {}},
        {&TfrmIconBrowWidgets::atFile_Properties, "P&roperties", "Displays the properties of this document", {}},
        {&TfrmIconBrowWidgets::atEdit_Cut, "Cu&t", "Removes the current selection and copies it onto the Clipboard", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {&TfrmIconBrowWidgets::atEdit_Copy, "&Copy", "Copies the current selection onto the Clipboard", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {&TfrmIconBrowWidgets::atEdit_Paste, "&Paste", "Inserts the items you have copied or cut into the selected location", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {&TfrmIconBrowWidgets::atEdit_SelectAll, "Select &All", "Selects all items on this page", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {&TfrmIconBrowWidgets::atEdit_Find, "&Find (on This Page)...", "Searches for text on this page", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {&TfrmIconBrowWidgets::atView_Source, "Sour&ce", "Displays the source (HTML) for this page", {}},
        {&TfrmIconBrowWidgets::atFile_Options, "Internet &Options...", "Enables you to change settings", {}},
        {&TfrmIconBrowWidgets::atView_Toolbar, "&Toolbar", "Showes or hides toolbar", {}},
        {&TfrmIconBrowWidgets::atView_StatusBar, "Status &Bar", "Shows or hides status bar", {}},
        {&TfrmIconBrowWidgets::atFav_Add, "&Add to Favorites... ", "Adds the current page to your Favorite list.", {}},
        {&TfrmIconBrowWidgets::atFav_Organize, "&Organize Favorites...", "Opens the Favorites folder.", {}},
        {&TfrmIconBrowWidgets::atHelp_Help, "&Help", "Displays the Help Topics dialog box", QKeySequence(Qt::Key_F1)},
        {&TfrmIconBrowWidgets::atHelp_CheckNew, "Check for a &New Version...", "Check for the newest version", {}},
        {&TfrmIconBrowWidgets::atHelp_SendEmail, "Send &E-mail to Author...", "Send an email to author", {}},
        {&TfrmIconBrowWidgets::atHelp_Home, "ZelIcon Pro &Home Page", "Go to https://www.zelicon.example/", {}},
        {&TfrmIconBrowWidgets::atHelp_About, "&About...", "Displays program information, version number and copyright", {}},
    };
    for (const Row &row : rows) {
        const QAction *action = w().ui().*(row.action);
        // Names the row in a failure, which the shared EXPECT lines below could not do by
        // themselves.
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(action->text(), QString::fromLatin1(row.caption));
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(row.hint));
        EXPECT_EQ(action->shortcut(), row.shortcut);
    }
}

TEST_F(IconBrow, PageCommandsWaitForTheFirstPage)
{
    // These are off until a page has loaded and on afterwards, so they are checked twice. The
    // other two lists are checked only once the page is there.
    const std::vector<QAction *> documentActions = {
        w().ui().atExtract_Icon, w().ui().atFile_Save, w().ui().atFile_Saveas, w().ui().atFile_PageSetup, w().ui().atFile_Print,
        w().ui().atFile_Preview, w().ui().atFile_Properties, w().ui().atEdit_Cut, w().ui().atEdit_Copy, w().ui().atEdit_Paste,
        w().ui().atEdit_SelectAll, w().ui().atEdit_Find, w().ui().atView_Source, w().ui().atRefresh};
    // Stay disabled even with a page open.
    const std::vector<QAction *> never = {w().ui().atFile_Options, w().ui().atView_Toolbar, w().ui().atView_StatusBar};
    const std::vector<QAction *> always = {w().ui().atHome, w().ui().atFavorites, w().ui().atExit, w().ui().atFile_Open, w().ui().atFav_Add,
                                           w().ui().atFav_Organize, w().ui().atHelp_Help, w().ui().atHelp_About};
    w().updateActions();
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zel Web Icon Extractor 5"));
    for (QAction *action : documentActions)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QAction *action : {w().ui().atBack, w().ui().atForward, w().ui().atStop})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    ASSERT_TRUE(typeAndLoad(QString::fromStdString(redPage())));
    w().updateActions();
    for (QAction *action : documentActions)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    for (QAction *action : never)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QAction *action : always)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    // The first page has nothing before it to go back to, and its load has ended, so there is
    // nothing to stop either.
    EXPECT_FALSE(w().ui().atBack->isEnabled());
    EXPECT_FALSE(w().ui().atStop->isEnabled());
}

TEST_F(IconBrow, ATypedPathLoadsTheFileItNamesAndJoinsTheHistory)
{
    // "#" in a file name: the path must not be read as an address with a fragment.
    const std::string page = redPage();
    ASSERT_TRUE(typeAndLoad(QString::fromStdString(page)));
    w().updateActions();
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zel Web Icon Extractor 5 - Red page"));
    // In the address the "#" of the file name is written as %23, giving "red %231.html" at the
    // end. History and address box hold this form and not the path that was typed.
    const QString address = QUrl::fromLocalFile(QString::fromStdString(page)).toString();
    EXPECT_EQ(w().historyEntries(), QStringList{address});
    EXPECT_EQ(w().ui().combHist->currentText(), address);

    // A second page goes on top; the first moves up again when visited ignoring case.
    const std::string other = m_folder.file("other.html");
    writeFile(other, "<title>Other</title>");
    ASSERT_TRUE(typeAndLoad(QString::fromStdString(other)));
    // The newest address is at the front, so the list is now other, first.
    EXPECT_EQ(w().historyEntries().front(), QUrl::fromLocalFile(QString::fromStdString(other)).toString());
    w().updateActions();
    EXPECT_TRUE(w().ui().atBack->isEnabled());
    // Made after both typed loads, so it counts only the one that Back starts.
    QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
    w().ui().atBack->trigger();
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }));
    // Going back moves the first page's address to the front and adds no second copy: other, first
    // becomes first, other.
    EXPECT_EQ(w().historyEntries(), (QStringList{address, QUrl::fromLocalFile(QString::fromStdString(other)).toString()}));

    // Blank text navigates nowhere.
    loaded.clear();
    // The spy was cleared just above, so any entry in it after the wait would come from this blank
    // text.
    w().ui().combHist->lineEdit()->setText(QStringLiteral("   "));
    QTest::keyClick(w().ui().combHist, Qt::Key_Return);
    // That nothing happens cannot be waited for, so events run for a fixed time before the check.
    QTest::qWait(300);
    EXPECT_TRUE(loaded.isEmpty());

    // Closing the window is what stores the history, so the configuration is read only after this.
    // Entry 0 is the most recent address.
    m_window.reset();
    EXPECT_EQ(Config().GetInt("ImportWeb", "HistURLCount"), 2);
    EXPECT_EQ(Config().GetString("ImportWeb", "HistURL0"), address.toStdString());
}

TEST_F(IconBrow, ScriptPopUpsAreRefusedAndNewWindowLinksStayInTheView)
{
    const std::string target = m_folder.file("target.html");
    writeFile(target, "<title>Target</title>");
    const std::string page = m_folder.file("popup.html");
    // The script calls window.open while the page loads, without any click. The link is a block of
    // 100 by 100 pixels, so a click at (30, 30) hits it even with the default margin of the body.
    writeFile(page, "<title>Opener</title><a id='l' target='_blank' href='target.html' style='display:block;"
                    "width:100px;height:100px'>link</a><script>window.open('target.html', '_blank');</script>");
    ASSERT_TRUE(typeAndLoad(QString::fromStdString(page)));
    QTest::qWait(500);
    // The script's window.open without a click opened nothing (a new window would have come to this view).
    EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Opener"));
    // A click on a link for a new window loads it in this view.
    QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
    // The engine takes its input through a child widget that the view names as its focus proxy. A
    // click sent to the view itself might not reach the page.
    QWidget *surface = w().ui().WebBrowser1->focusProxy() ? w().ui().WebBrowser1->focusProxy() : w().ui().WebBrowser1;
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(waitUntil([&] { return w().ui().WebBrowser1->title() == QStringLiteral("Target"); }))
        << w().ui().WebBrowser1->title().toStdString();
}

TEST_F(IconBrow, OpenTakesTheChosenFileByItsPath)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    // Read as an address, "?" would begin a query, "%41" would become "A" and "#" would begin a
    // fragment. The file opens only if its name is treated as a path from end to end.
    const std::string page = m_folder.file("a?b%41#c.html");
    writeFile(page, "<title>Odd name</title>");
    // Queued before the trigger, because the hook has to answer while the action is still running.
    hook.fileAnswers.push_back({{QString::fromStdString(page)}, 0});
    QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
    w().ui().atFile_Open->trigger();
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }));
    ASSERT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_EQ(hook.fileRequests[0].caption, QStringLiteral("Open"));
    // Turned back into a path, the loaded address must give exactly the chosen name, with "%41"
    // undecoded.
    EXPECT_EQ(w().ui().WebBrowser1->url().toLocalFile(), QString::fromStdString(page));
    EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Odd name"));
}

// One plain colour per image lets the tests tell files apart by their pixels. The buffer writes
// into the array that is returned, so nothing has to be copied out of it.
QByteArray encoded(const QColor &colour, const char *format, QSize size = {8, 8})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 3-frame GIF, made by hand: GIF89a, a 2-colour table, three 1 × 1 frames.
QByteArray threeFrameGif()
{
    // The length is passed because the data contains zero bytes, at which a QByteArray made from a
    // plain C string would end. The same holds for the two pieces added per frame; a changed piece
    // needs its count changed too.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff", 19);
    for (int frame = 0; frame < 3; ++frame) {
        gif += QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
        gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15);
    }
    return gif + ";";
}

// The CRC that a PNG chunk ends with, computed bit by bit without a table. Empty input gives 0, as
// the start value is inverted again at the end.
std::uint32_t crc32Of(const QByteArray &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
        // polynomial is applied exactly when a one is shifted out, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Builds a chunk as length, type, data and CRC. Type must be the four letters of the chunk's name;
// data may be empty, as for IEND, and then the length is 0.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    // Most significant byte first, as PNG wants it: 20000 is 0x4E20 and becomes 00 00 4E 20.
    const auto u32 = [&chunk](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((v >> shift) & 0xFF);
    };
    // The length counts the data alone, while the CRC further down covers type and data together.
    // Mixing up the two would make a decoder reject the file.
    u32(std::uint32_t(data.size()));
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    u32(crc32Of(body));
    return chunk;
}

// A black 1-bit PNG of 20000 × 20000: a few tens of kilobytes that would be 400 million pixels.
QByteArray hugeBlackPng()
{
    QByteArray header;
    // Width and height, four bytes each; with the five bytes after them the header has the 13
    // bytes that IHDR needs.
    for (const std::uint32_t v : {20000u, 20000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((v >> shift) & 0xFF);
    header += QByteArray("\x01\x00\x00\x00\x00", 5); // 1 bit, grey, deflate, no filter, no interlace
    // A row is one filter byte and 20000 / 8 = 2500 bytes of pixels, so 20000 rows make 50,020,000
    // zero bytes. Such uniform data compresses to a tiny part of that.
    const QByteArray rows(20000 * (1 + 2500), '\0');
    const QByteArray compressed = qCompress(rows, 9).mid(4); // the zlib stream without Qt's length
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
         + pngChunk("IEND", {});
}

// A PNG file of `size` bytes, above the cap of 32 MiB per image: an 8 × 8 picture in `colour` followed by
// zeros after its end, which decoders never read. Only its size is big: the engine and the image layer
// would decode it at once, so only the cap keeps it out.
QByteArray oversizePng(const QColor &colour, qsizetype size)
{
    // The size must be larger than the encoded picture, otherwise resize() would cut the picture
    // off instead of padding it.
    QByteArray bytes = encoded(colour, "PNG");
    bytes.resize(size, '\0');
    return bytes;
}

// The peak resident size of this process, in bytes.
std::int64_t peakResidentBytes()
{
    // VmHWM is a high-water mark in kilobytes: it does not fall when memory is freed, so a later
    // reading minus an earlier one tells how far the peak rose. The text after the six characters
    // of "VmHWM:" starts with blanks, which stoll skips, and it stops at the unit. Without that
    // line the result is 0.
    const std::string status = test::readFile("/proc/self/status");
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::stoll(status.substr(at + 6)) * 1024;
}

// Counts exact matches of the path. Tests use it to prove that collecting the images did not ask
// the server a second time.
int requestsFor(const test::LoopbackHttpServer &server, const QByteArray &path)
{
    int count = 0;
    for (const auto &request : server.requests())
        count += request.path == path;
    return count;
}

TEST_F(IconBrow, FavoritesFillTheLinksBarTheMenuAndThePane)
{
    namespace fs = std::filesystem;
    const std::string root = AppPaths::dataFile("Favorites");
    // The folder lies in the program's data folder and not in this test's scratch folder, so
    // leftovers of another test are cleared first.
    fs::remove_all(root);
    // No Links folder: no Links bar.
    fs::create_directories(root);
    w().ReloadFavorites();
    EXPECT_TRUE(w().ui().ToolBar2->isHidden());

    fs::create_directories(root + "/Links");
    // Makes A.url to Y.url. The loop over the buttons expects a file for each of them, so
    // kLinkButtons may not grow beyond 25 without more files here.
    for (int i = 0; i < 25; ++i)
        writeFile(root + "/Links/" + std::string(1, char('A' + i)) + ".url",
                  "[InternetShortcut]\nURL=http://link" + std::to_string(i) + ".example/\n");
    const std::string page = redPage();
    fs::create_directories(root + "/One/Two");
    writeFile(root + "/One/Two/Deep.url", "[InternetShortcut]\nURL=" + QUrl::fromLocalFile(QString::fromStdString(page)).toString().toStdString() + "\n");
    w().ReloadFavorites();
    EXPECT_FALSE(w().ui().ToolBar2->isHidden());
    // The bar's entries: the band's label, then the buttons (a narrow window folds some into the bar's
    // extension, so the entries say what is shown).
    const QList<QAction *> entries = w().ui().ToolBar2->actions();
    // An ASSERT, because the loop below reads entries[i + 1] up to the last button and would run
    // past a shorter list.
    ASSERT_EQ(entries.size(), 1 + TfrmIconBrow::kLinkButtons);
    for (int i = 0; i < TfrmIconBrow::kLinkButtons; ++i) {
        EXPECT_EQ(w().ui().LinkButtons[std::size_t(i)]->text(), QString(QChar('A' + i)));
        EXPECT_TRUE(entries[i + 1]->isVisible());
    }

    // Favorites > One > Two > Deep navigates to its address.
    QMenu *one = nullptr;
    for (QAction *entry : w().ui().mFavorites->actions())
        if (entry->text() == QStringLiteral("One"))
            one = entry->menu();
    ASSERT_TRUE(one);
    // value(0) gives a null pointer for an empty menu, where [0] would be out of range. A missing
    // level then ends in the ASSERT below and not in a crash.
    QMenu *two = one->actions().value(0) ? one->actions()[0]->menu() : nullptr;
    ASSERT_TRUE(two);
    ASSERT_EQ(two->actions().size(), 1);
    EXPECT_EQ(two->actions()[0]->text(), QStringLiteral("Deep"));
    QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
    // Triggering the entry itself avoids opening three levels of menus on the screen.
    two->actions()[0]->trigger();
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }));
    EXPECT_EQ(w().ui().WebBrowser1->url().toLocalFile(), QString::fromStdString(page));
    // A failed ASSERT leaves the test before this line, which is another reason for clearing the
    // folder at the start.
    fs::remove_all(root);
}

TEST_F(IconBrow, HelpHomeAndMailReachTheOpenerAndHomeLoadsTheWebPageOnly)
{
    // Takes the place of the desktop's opener while it is in scope, so that no mail program or
    // browser starts. It records the addresses in the order in which they were asked for.
    test::RecordingUrlStarter opener;
    w().ui().atHelp_SendEmail->trigger();
    w().ui().atHelp_Home->trigger();
    EXPECT_EQ(opener.started, (std::vector<std::string>{"mailto:support@zelicon.example?subject=About%20ZelIcon%20Pro%205",
                                                        "https://www.zelicon.example/"}));
    EXPECT_EQ(w().ui().WebBrowser1->url(), QUrl()); // the page's Help link opens in the desktop's browser
    // Home in the browser: the product's page as the language names it, when it is a web address.
    test::LoopbackHttpServer web;
    web.script("/", test::LoopbackHttpServer::typed("<title>Home</title>", "text/html"));
    {
        // The language text maps the product's address to the loopback server, so Home loads a
        // page without any network. The mapping lasts until the end of this block, and the next
        // block sets its own.
        test::ScopedLanguage language("", "[URLs]\nhttps://www.zelicon.example/=" + web.url("/").toStdString() + "\n");
        QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
        w().ui().atHome->trigger();
        ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }));
        EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Home"));
    }
    {
        test::ScopedLanguage language("", "[URLs]\nhttps://www.zelicon.example/=javascript:document.title='x'\n");
        // Spies on loadStarted and not on loadFinished, since a script address must not even begin
        // a load. The title staying "Home" shows that the script did not run in the open page
        // either.
        QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadStarted);
        w().ui().atHome->trigger();
        QTest::qWait(300);
        EXPECT_TRUE(loaded.isEmpty());
        EXPECT_EQ(w().ui().WebBrowser1->title(), QStringLiteral("Home"));
    }
}

TEST_F(IconBrow, FindSourceAndPropertiesWorkOnThePage)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    const std::string page = redPage();
    ASSERT_TRUE(typeAndLoad(QString::fromStdString(page)));
    w().updateActions();

    w().ui().atEdit_Find->trigger();
    EXPECT_TRUE(w().ui().FindBar->isVisible());
    w().ui().edFind->setText(QStringLiteral("prints"));
    // Made before Enter is pressed, since the search answers through this signal and not by a
    // return value.
    QSignalSpy found(w().ui().WebBrowser1->page(), &QWebEnginePage::findTextFinished);
    QTest::keyClick(w().ui().edFind, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    // "prints" stands once in the page, in "Netpick prints this".
    EXPECT_EQ(found.front().front().value<QWebEngineFindTextResult>().numberOfMatches(), 1);

    w().ui().atView_Source->trigger();
    ASSERT_TRUE(w().sourceView());
    EXPECT_TRUE(w().sourceView()->isWindow());
    // The engine shows a page's source under the page's own address with "view-source:" in front.
    const QString source = QStringLiteral("view-source:") + QUrl::fromLocalFile(QString::fromStdString(page)).toString();
    EXPECT_TRUE(waitUntil([&] { return w().sourceView()->url().toString() == source; }))
        << w().sourceView()->url().toString().toStdString();

    w().ui().atFile_Properties->trigger();
    // The properties need an answer from the page, which comes some time after the trigger, so the
    // message has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !hook.messages.empty(); }));
    const QString text = hook.messages.front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Red page"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QUrl::fromLocalFile(QString::fromStdString(page)).toString())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("text/html"))) << text.toStdString();

    // A window closed before the page answered shows nothing: the engine answers with no value as it goes.
    hook.messages.clear();
    // No event runs between the trigger and the reset, so the page's answer is still outstanding
    // when the window goes. The hook was made in this test and outlives the window, so a late
    // message would still be recorded.
    w().ui().atFile_Properties->trigger();
    m_window.reset();
    EXPECT_TRUE(hook.messages.empty()) << hook.messages.front().text.toStdString();
}

// Prints to a PDF file instead of a printer, through the engine's own PDF writer (which keeps the text),
// and records the setup and preview asked of it.
class PdfPrinter final : public PagePrinter {
public:
    explicit PdfPrinter(std::string file) : m_file(std::move(file)) {}
    void pageSetup(QWidget *) override { ++setups; }
    // Returns before the file is written. A caller has to wait for the page's pdfPrintingFinished
    // signal before it reads the file.
    void print(QWebEngineView *view) override { view->page()->printToPdf(QString::fromStdString(m_file)); }
    void preview(QWebEngineView *) override { ++previews; }
    int setups = 0;
    int previews = 0;

private:
    std::string m_file;
};

TEST_F(IconBrow, PrintingGoesThroughTheSeam)
{
    ZELICON_REQUIRE_TOOL("pdftotext");
    const std::string pdf = m_folder.file("page.pdf");
    auto printer = std::make_unique<PdfPrinter>(pdf);
    // The window takes ownership of the printer in the next line. The plain pointer is kept to
    // read the counters and is valid only while the window keeps this printer.
    PdfPrinter *seam = printer.get();
    w().setPagePrinter(std::move(printer));
    ASSERT_TRUE(typeAndLoad(QString::fromStdString(redPage())));
    w().updateActions();
    QSignalSpy printed(w().ui().WebBrowser1->page(), &QWebEnginePage::pdfPrintingFinished);
    w().ui().atFile_Print->trigger();
    ASSERT_TRUE(waitUntil([&] { return !printed.isEmpty(); }));
    // The signal carries the file's path first and then whether writing it succeeded.
    EXPECT_TRUE(printed.front().at(1).toBool());
    const test::ToolResult text = test::runTool("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.errors;
    // Finding the words shows that the page was printed as text, since pdftotext cannot read words
    // out of a picture.
    EXPECT_NE(text.output.find("Netpick prints this"), std::string::npos) << text.output;
    w().ui().atFile_PageSetup->trigger();
    w().ui().atFile_Preview->trigger();
    EXPECT_EQ(seam->setups, 1);
    EXPECT_EQ(seam->previews, 1);
}

// What the image list shows of an image: its file's size, format and frames. A file's bytes give the
// same when they are the image collected.
struct Shown {
    std::int64_t fileSize = 0;
    std::string ext;
    std::vector<QImage> frames;
    // Compares the frames as well, and QImage compares them by their pixels. Two files of equal
    // size and format but different colour are therefore unequal.
    bool operator==(const Shown &) const = default;
};
// Lets a failed comparison print sizes and frame counts instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Shown &shown)
{
    return out << shown.fileSize << " bytes of " << shown.ext << ", " << shown.frames.size() << " frames";
}
Shown shownOf(const TQVImageFileItem &item) { return {item.FileSize, item.Ext, item.Thumbnail}; }
Shown shownOf(const QByteArray &file)
{
    // The expected value is made by the item class's own loader with its thumbnail limits, so the
    // test repeats no decoding or scaling. This matters for JPEG, whose decoded pixels need not be
    // exactly the colour that was put in. The names passed are arbitrary, because Shown leaves
    // them out.
    const auto bytes = std::make_shared<const Bytes>(asBytes(file.constData(), std::size_t(file.size())).begin(),
                                                     asBytes(file.constData(), std::size_t(file.size())).end());
    TQVImageFileItem item;
    EXPECT_TRUE(item.LoadFromBytes(bytes, std::string(imageExtensionOf(*bytes)), "x", "x", kThumbMaxWidth, kThumbMaxHeight));
    return shownOf(item);
}

// Adds to IconBrow the steps around Create icons. A test loads a page, calls waitForImages() where
// the page has images to fetch, then createIcons(), which returns what the list holds.
class Harvest : public IconBrow {
protected:
    void SetUp() override
    {
        IconBrow::SetUp();
        // The limit is a member of the window, so it can be set only after the base class has made
        // one.
        w().collectTimeoutMs = test::kEventWaitMs;
    }
    bool load(const QString &address)
    {
        // Unlike typeAndLoad(), this hands the address to Navigate() and reports only that a load
        // ended, not that it succeeded.
        QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
        w().Navigate(QUrl(address));
        return waitUntil([&] { return !loaded.isEmpty(); });
    }
    // Waits until every image of the page has arrived or failed, except those the page defers while they
    // are out of view, so that the copy of the page holds all it shows.
    bool waitForImages()
    {
        // The answer may come after a round of the wait has ended, so it goes to a flag that outlives them all.
        const auto done = std::make_shared<bool>(false);
        // Asks the page again in every round until one answer is true; once set, the flag stays
        // set. A failed image counts as complete, so a missing file does not hold the wait up, and
        // a page without images is ready at once.
        return waitUntil([&] {
            w().ui().WebBrowser1->page()->runJavaScript(
                QStringLiteral("Array.from(document.images).every(i => i.complete || i.loading == 'lazy')"),
                [done](const QVariant &v) { *done = *done || v.toBool(); });
            // Runs the events that deliver the script's answer and keeps the rounds 50 ms apart.
            QTest::qWait(50);
            return *done;
        });
    }
    // Presses F2 (or triggers the action) and waits until the dialog would open; what the list shows of the
    // collected images, by display name.
    std::map<std::string, Shown> createIcons(bool expectDialog = true, bool byKey = true)
    {
        bool shown = false;
        // The connection is kept because its function refers to the local variable above. Without
        // the disconnect below, a second call in the same test would make the first function write
        // to a variable that is gone.
        const QMetaObject::Connection collected =
            QObject::connect(&w(), &TfrmIconBrow::imagesCollected, &w(), [&](const QString &title) {
                shown = true;
                m_title = title;
            });
        // F2 and trigger() do nothing while the action is disabled, and its state is brought up to
        // date here and not by the load itself.
        w().updateActions();
        if (byKey)
            QTest::keyClick(&w(), Qt::Key_F2);
        else
            w().ui().atExtract_Icon->trigger();
        // Collecting has to begin within the key press itself; only its end is waited for.
        EXPECT_TRUE(w().isCollecting());
        // Ends in either of two ways: the images are announced, or collecting stops without them,
        // as for a page that is no HTML. The caller's expectDialog says which one is right.
        EXPECT_TRUE(waitUntil([&] { return shown || !w().isCollecting(); }));
        QObject::disconnect(collected);
        EXPECT_EQ(shown, expectDialog);
        std::map<std::string, Shown> images;
        // Items of the same name fall together in the map, so a test that counts the result needs
        // different names on its page.
        for (const auto &item : w().imageList().Items)
            images[item->Name] = shownOf(*item);
        return images;
    }
    QString m_title;
};

TEST_F(Harvest, F2CollectsWhatThePageHoldsWithoutAskingAgain)
{
    // Two servers, so that far.png comes from another origin than the page.
    test::LoopbackHttpServer server, other;
    ASSERT_TRUE(server.isListening() && other.isListening());
    // Each file has its own colour, size or format, so an image listed under the wrong name fails
    // the comparison.
    const QByteArray png = encoded(Qt::red, "PNG"), jpeg = encoded(Qt::green, "JPEG"), gif = threeFrameGif();
    const QByteArray plainPng = encoded(Qt::blue, "PNG"), bare = encoded(Qt::yellow, "PNG"), far = encoded(Qt::cyan, "PNG");
    const QByteArray small = encoded(Qt::black, "PNG", {4, 4}), wide = encoded(Qt::gray, "PNG", {16, 8});
    // The huge picture is fetched and kept in the copy but never laid out, so the engine does not spend
    // minutes painting its 400 million pixels; the copy still holds it for the image layer to refuse.
    const QByteArray page = "<html><head><title>Images</title></head><body>"
                            "<img src='a.png'><img src='a.png'><img src='a.png#x'>"
                            "<img src='" + other.url("/far.png").toLatin1() + "'>"
                            "<img src='bare'><img src='plain.png'><img src='photo.jpg'><img src='fake.png'>"
                            "<img src='missing.png'><img src='anim.gif'><img src='vector.svg'>"
                            "<img src='data:image/png;base64," + png.toBase64() + "'>"
                            "<img srcset='small.png 1x, wide.png 2x' src='small.png'>"
                            "<img src='nostore.png'>"
                            "<picture><source srcset='pic.png' type='image/png'><img src='fallback.png'></picture>"
                            "<img src='huge.png' style='display:none'><img src='big.png'>"
                            "<div style='height:4000px'></div><img loading='lazy' src='lazy.png'>"
                            "</body></html>";
    server.script("/", test::LoopbackHttpServer::typed(page, "text/html"));
    server.script("/a.png", test::LoopbackHttpServer::typed(png, "image/png"));
    other.script("/far.png", test::LoopbackHttpServer::typed(far, "image/png"));
    server.script("/bare", test::LoopbackHttpServer::typed(bare, "image/png"));
    server.script("/plain.png", test::LoopbackHttpServer::typed(plainPng, "text/plain"));
    server.script("/photo.jpg", test::LoopbackHttpServer::typed(jpeg, "image/jpeg"));
    // The opposite of plain.png: the type says PNG but the content is text, so it must not be
    // listed.
    server.script("/fake.png", test::LoopbackHttpServer::typed("<html>not an image</html>", "image/png"));
    server.script("/anim.gif", test::LoopbackHttpServer::typed(gif, "image/gif"));
    server.script("/vector.svg", test::LoopbackHttpServer::typed("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>", "image/svg+xml"));
    server.script("/small.png", test::LoopbackHttpServer::typed(small, "image/png"));
    server.script("/wide.png", test::LoopbackHttpServer::typed(wide, "image/png"));
    const QByteArray noStore = encoded(Qt::darkRed, "PNG"), pic = encoded(Qt::darkGreen, "PNG");
    auto noStoreReply = test::LoopbackHttpServer::typed(noStore, "image/png");
    // An image that may not be stored would have to be fetched again by anything that asks for it
    // after the load. The request count of 1 further down rules that out.
    noStoreReply.extraHeaders = "Cache-Control: no-store\r\n";
    server.script("/nostore.png", noStoreReply);
    server.script("/pic.png", test::LoopbackHttpServer::typed(pic, "image/png"));
    server.script("/fallback.png", test::LoopbackHttpServer::typed(encoded(Qt::darkBlue, "PNG"), "image/png"));
    server.script("/lazy.png", test::LoopbackHttpServer::typed(encoded(Qt::darkCyan, "PNG"), "image/png"));
    // The big one has 41,943,041 bytes, well over the 32 MiB allowed per image.
    const QByteArray huge = hugeBlackPng(), big = oversizePng(Qt::magenta, 40 * 1024 * 1024 + 1);
    // Keeps the point of the picture: little to transfer, much to decode.
    ASSERT_LT(huge.size(), 100 * 1024);
    server.script("/huge.png", test::LoopbackHttpServer::typed(huge, "image/png"));
    server.script("/big.png", test::LoopbackHttpServer::typed(big, "image/png"));
    ASSERT_TRUE(load(server.url("/")));
    ASSERT_TRUE(waitForImages());

    // Read after the page has loaded, so that only the rise during collecting counts. The huge
    // picture decoded at four bytes per pixel would take 1.6 GB and break the limit of 256 MiB.
    const std::int64_t peakBefore = peakResidentBytes();
    const std::map<std::string, Shown> files = createIcons();
    // The huge picture is refused by the image layer, the big one by the split's cap per image.
    EXPECT_LT(peakResidentBytes() - peakBefore, std::int64_t(256) * 1024 * 1024);
    EXPECT_EQ(m_title, QStringLiteral("Images"));
    // The uses of a.png, with and without "#x", come under one name. The fake, the missing, the
    // vector, the huge and the big image are absent here and so must not be listed.
    std::map<std::string, QByteArray> expected = {{"a", png},         {"far", far},       {"bare", bare},
                                                  {"photo", jpeg},     {"anim", gif},      {"small", small},
                                                  {"nostore", noStore}, {"pic", pic}};
    // The plain-text PNG is an image only when the engine showed it; it is listed exactly then, byte-equal.
    if (files.count("plain"))
        expected["plain"] = plainPng;
    // With equal sizes, finding every expected name below also proves that there is no unexpected
    // one.
    ASSERT_EQ(files.size(), expected.size());
    for (const auto &[name, bytes] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files.count(name));
        EXPECT_EQ(files.at(name), shownOf(bytes));
    }
    // One request each comes from showing the page, so the collected bytes cannot have been asked
    // for anew.
    for (const QByteArray path : {"/", "/a.png", "/bare", "/photo.jpg", "/anim.gif", "/small.png", "/nostore.png", "/pic.png",
                                  "/huge.png", "/big.png"})
        EXPECT_EQ(requestsFor(server, path), 1) << path.constData();
    // What the page never showed is not fetched for the copy either.
    for (const QByteArray path : {"/fallback.png", "/lazy.png", "/wide.png"})
        EXPECT_EQ(requestsFor(server, path), 0) << path.constData();
    EXPECT_EQ(requestsFor(other, "/far.png"), 1);
    for (const auto &item : w().imageList().Items)
        EXPECT_EQ(item->Ext == "jpg" || item->Ext == "png" || item->Ext == "gif", true) << item->Path;
}

TEST_F(Harvest, APageOf5000ImagesGivesTheFirst4096)
{
    // One pixel each keeps 5000 files quick to write and load; they differ only in name, which is
    // all this test looks at.
    const QByteArray png = encoded(Qt::red, "PNG", {1, 1});
    std::string html = "<title>Many</title>";
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "i" + std::to_string(i) + ".png";
        writeFile(m_folder.file(name), png.toStdString());
        html += "<img src='" + name + "'>";
    }
    writeFile(m_folder.file("many.html"), html);
    ASSERT_TRUE(load(QUrl::fromLocalFile(QString::fromStdString(m_folder.file("many.html"))).toString()));
    ASSERT_TRUE(waitForImages());
    createIcons(true, false);
    ASSERT_EQ(w().imageList().Items.size(), 4096u);
    // The first and last names show that the list keeps the page's order and was cut at its end:
    // i0 to i4095 are 4096 images, and the 904 from i4096 on are left out.
    EXPECT_EQ(w().imageList().Items.front()->Name, "i0");
    EXPECT_EQ(w().imageList().Items.back()->Name, "i4095");
}

TEST_F(Harvest, F2OpensTheCreateIconsDialogOnTheImages)
{
    test::LoopbackHttpServer server;
    server.script("/", test::LoopbackHttpServer::typed("<title>Two</title><img src='a.png'><img src='b.gif'>", "text/html"));
    server.script("/a.png", test::LoopbackHttpServer::typed(encoded(Qt::red, "PNG"), "image/png"));
    server.script("/b.gif", test::LoopbackHttpServer::typed(threeFrameGif(), "image/gif"));
    ASSERT_TRUE(load(server.url("/")));
    ASSERT_TRUE(waitForImages());
    QString title;
    std::size_t listed = 0;
    // The program's opener, with the dialog answered once it shows.
    QObject::connect(&w(), &TfrmIconBrow::imagesCollected, &w(), [&](const QString &pageTitle) {
        // Registered before the dialog is opened, since ShowImpWebPage() runs it modally and the
        // test gets no other chance to act. The close stands outside the type check, so a
        // different dialog is closed too and does not hang the test; the title then stays empty
        // and the wait fails.
        test::onNextModal([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<TfrmImpWebPage *>(modal)) {
                title = dialog->PageTitle;
                // Counted while the dialog is open, which is when it needs the images.
                listed = w().imageList().Items.size();
            }
            modal->close();
        });
        ShowImpWebPage(pageTitle, w().imageList(), &w());
    });
    w().updateActions();
    w().ui().atExtract_Icon->trigger();
    ASSERT_TRUE(waitUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, QStringLiteral("Two"));
    EXPECT_EQ(listed, 2u);
}

TEST_F(Harvest, PokesAreAcknowledgedAfterTheirDialogAndWaitForTheOneOpen)
{
    test::LoopbackHttpServer web;
    const QByteArray png = encoded(Qt::red, "PNG"), gif = threeFrameGif();
    web.script("/", test::LoopbackHttpServer::typed("<title>P</title><img src='a.png'><img src='b.gif'>", "text/html"));
    web.script("/a.png", test::LoopbackHttpServer::typed(png, "image/png"));
    web.script("/b.gif", test::LoopbackHttpServer::typed(gif, "image/gif"));
    ASSERT_TRUE(load(web.url("/")));
    ASSERT_TRUE(waitForImages());

    ::mkdir(m_folder.file("run").c_str(), 0700);
    HandoverServer server(QStringLiteral("Netpick"), {QStringLiteral("ddeServer")});
    ASSERT_TRUE(server.listenIn(m_folder.file("run")));
    HandoverGate gate;
    // The server listens and is attached to the gate before the window starts serving; only then
    // may a client connect.
    gate.attach(server);
    w().serveHandovers(gate);

    // A program that pokes the window, run on its own thread: waiting for the acknowledgement
    // blocks, while the test's thread has to go on running the window's events. The flags are
    // atomic because both threads use them.
    struct Client {
        std::atomic<bool> done = false, acknowledged = false;
        std::thread thread;
        void start(const std::string &socket, std::vector<std::string> lines)
        {
            // Socket and lines are captured by copy, as the arguments of start() are gone before
            // the thread is done with them.
            thread = std::thread([this, socket, lines] {
                HandoverClient client;
                // Each step runs only if the one before succeeded. The result is stored before
                // done is set, so whoever sees done as true also reads the final result.
                acknowledged = client.openSocket(socket, "netpick", "DDESERVER")
                            && client.poke("ddeServerItem", handover::joinTextLines(lines))
                            && client.waitForAcknowledgement(60000);
                done = true;
            });
        }
        // Destroying a thread that has not been joined would end the program. Both clients are
        // declared after the server, so even when an ASSERT leaves the test early they are joined
        // before it goes.
        ~Client()
        {
            if (thread.joinable())
                thread.join();
        }
    } first, second;

    std::vector<std::pair<QString, std::vector<std::string>>> dialogs;
    QObject::connect(&w(), &TfrmIconBrow::imagesCollected, &w(), [&](const QString &title) {
        std::vector<std::string> names;
        for (const auto &item : w().imageList().Items)
            names.push_back(item->Name);
        dialogs.emplace_back(title, names);
        // Only the first announcement starts the second client; doing it each time would assign to
        // a thread that is still joinable.
        if (dialogs.size() == 1) {
            // While the first dialog is open: the second poke comes and waits, the first is unanswered.
            second.start(server.socketPath(), {"Second", web.url("/b.gif").toStdString(), "Gif"});
            // Staying in this handler plays the part of an open dialog. Events keep running
            // meanwhile, so the second poke can arrive and would show up in dialogs if it were not
            // held back.
            QTest::qWait(700);
            EXPECT_EQ(dialogs.size(), 1u);
            EXPECT_FALSE(first.done);
        }
    });
    // A title comes first, then pairs of address and name. The second pair names an image that is
    // not on the page, so only "Name" is listed.
    first.start(server.socketPath(), {"First", web.url("/a.png").toStdString(), "Name", web.url("/off-page.png").toStdString(),
                                      "Off"});
    ASSERT_TRUE(waitUntil([&] { return first.done && second.done; }));
    EXPECT_TRUE(first.acknowledged);
    EXPECT_TRUE(second.acknowledged);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].first, QStringLiteral("First"));
    EXPECT_EQ(dialogs[0].second, std::vector<std::string>{"Name"});
    EXPECT_EQ(dialogs[1].first, QStringLiteral("Second"));
    EXPECT_EQ(dialogs[1].second, std::vector<std::string>{"Gif"});
    // The one request came from loading the page; serving the poke made none, and the address off
    // the page was not fetched at all.
    EXPECT_EQ(requestsFor(web, "/a.png"), 1);
    EXPECT_EQ(requestsFor(web, "/off-page.png"), 0);
}

TEST_F(Harvest, AnSvgDocumentIsNoHtmlAndAnImagePageIsItsOwnImage)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    test::LoopbackHttpServer server;
    const QByteArray png = encoded(Qt::red, "PNG");
    server.script("/doc.svg", test::LoopbackHttpServer::typed(
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><title>S</title></svg>",
                                  "image/svg+xml"));
    server.script("/only.png", test::LoopbackHttpServer::typed(png, "image/png"));
    ASSERT_TRUE(load(server.url("/doc.svg")));
    // Collecting begins here too and ends without an announcement; the message is what the user
    // gets instead.
    createIcons(false);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].text, QStringLiteral("The page is not an HTML document."));

    ASSERT_TRUE(load(server.url("/only.png")));
    // The page is the PNG itself, so the list holds one image that equals the file served.
    const std::map<std::string, Shown> files = createIcons(true, false);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->second, shownOf(png));
}

TEST_F(Harvest, AnImagePageOverTheCapPerImageIsLeftOutLikeAnImageOfAPage)
{
    constexpr qsizetype kCap = 32 * 1024 * 1024;
    test::LoopbackHttpServer server;
    // The limit is inclusive: 33,554,432 bytes are listed and one byte more is not.
    const struct {
        const char *path;
        qsizetype size;
        bool listed;
    } cases[] = {{"/at-cap.png", kCap, true}, {"/over-cap.png", kCap + 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray png = oversizePng(Qt::red, c.size);
        server.script(c.path, test::LoopbackHttpServer::typed(png, "image/png"));
        ASSERT_TRUE(load(server.url(c.path)));
        // The dialog is expected in both cases. An image over the limit gives an empty list and
        // not a failed collection.
        const std::map<std::string, Shown> files = createIcons(true, false);
        ASSERT_EQ(files.size(), c.listed ? 1u : 0u);
        if (c.listed)
            EXPECT_EQ(files.begin()->second, shownOf(png));
    }
}

TEST_F(Harvest, APokeTakesTheAddressesOnThePageUnderItsNames)
{
    test::LoopbackHttpServer server;
    const QByteArray png = encoded(Qt::red, "PNG");
    server.script("/", test::LoopbackHttpServer::typed("<title>P</title><img src='a.png'>", "text/html"));
    server.script("/a.png", test::LoopbackHttpServer::typed(png, "image/png"));
    ASSERT_TRUE(load(server.url("/")));
    ASSERT_TRUE(waitForImages());
    bool shown = false;
    QObject::connect(&w(), &TfrmIconBrow::imagesCollected, &w(), [&](const QString &title) {
        shown = true;
        m_title = title;
    });
    // The last address has no name after it and is not on the page, so the list ends up with the
    // one image, under the poked name instead of "a".
    w().ImportPokedLines({"Title", server.url("/a.png"), "Name", server.url("/elsewhere.png")});
    ASSERT_TRUE(waitUntil([&] { return shown; }));
    EXPECT_EQ(m_title, QStringLiteral("Title"));
    ASSERT_EQ(w().imageList().Items.size(), 1u);
    EXPECT_EQ(w().imageList().Items[0]->Name, "Name");
    EXPECT_EQ(shownOf(*w().imageList().Items[0]), shownOf(png));
    EXPECT_EQ(requestsFor(server, "/a.png"), 1);
    EXPECT_EQ(requestsFor(server, "/elsewhere.png"), 0);
    // No lines at all: nothing happens.
    shown = false;
    // The flag was set back just above, so it can become true again only through this call.
    w().ImportPokedLines({});
    QTest::qWait(200);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace zelicon::netpick
