// The download dialog against the scripted loopback server and Python's own HTTP server: what arrives,
// what the dialog shows, and that every failure is shown once and leaves the target as it was.

#include "core/ui/fHttpGet.h"

#include "LoopbackHttpServer.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QDir>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <filesystem>
#include <set>

namespace zelicon {
namespace {

using Server = test::LoopbackHttpServer;

// Byte i is i * 7 + i / 251, cut to 8 bits. The first term alone would repeat after 256 bytes; the
// second shifts it, so byte 256 is 1 where byte 0 is 0. Lost, doubled or swapped pieces therefore
// change the content.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Every (status text, percent) pair the dialog showed while it ran, sampled from its event loop.
class ProgressLog {
public:
    ProgressLog()
    {
        m_timer.setInterval(2);
        // The download runs its own event loop, in which this timer fires. The form is looked up
        // at each tick because it exists only while DownloadFile runs.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *form = test::findTopLevel<TfrmHttpGet>())
                seen.insert({form->lbMsg->text(), form->meterProgress->value()});
        });
        m_timer.start();
    }
    // A set keeps each pair once and sorts by text, so it tells which states were seen but not in
    // what order.
    std::set<std::pair<QString, int>> seen;

private:
    QTimer m_timer;
};

// Runs DownloadFile staying open, samples the dialog until its button reads "&Close", then closes it.
bool downloadStayingOpen(const QString &address, const std::string &target, ProgressLog &log)
{
    // The handler has to be in place before DownloadFile, which with a dialog that stays open
    // returns only after the click below.
    test::onNextModal([&log](QWidget *modal) {
        auto *form = qobject_cast<TfrmHttpGet *>(modal);
        ASSERT_TRUE(form);
        EXPECT_TRUE(test::waitUntil([form] { return form->btnCancel->text() == "&Close"; }));
        // Records the final state by hand, as the dialog may be closed before the sampling timer
        // fires again.
        log.seen.insert({form->lbMsg->text(), form->meterProgress->value()});
        form->btnCancel->click();
    });
    return DownloadFile(address, QString::fromStdString(target), true);
}

// Lists what is in the folder, so that a leftover partial file would show. The order of
// directory_iterator is unspecified, hence the sort.
std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(fHttpGet, BodiesOfEveryFramingArriveWhole)
{
    Server server;
    ASSERT_TRUE(server.isListening());
    const QByteArray body = pattern(200000);
    // Four ways for a body to end: by its announced length, by the last chunk, by the closing
    // connection, and with no bytes at all.
    server.script("/known", Server::ok(body));
    server.script("/chunked", Server::chunked(body, 7000));
    server.script("/close", Server::closeDelimited(body));
    server.script("/empty", Server::ok({}));
    test::ScratchFolder dir;
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    for (const char *path : {"/known", "/chunked", "/close", "/empty"}) {
        SCOPED_TRACE(path);
        // Skips the leading slash, so "/known" becomes "known.bin".
        const std::string target = dir.file(std::string(path + 1) + ".bin");
        // The target already exists, so success has to replace its content. For the empty body
        // this means that the file ends up empty and does not keep the old text.
        test::writeFile(target, "old content");
        EXPECT_TRUE(DownloadFile(server.url(path), QString::fromStdString(target), false));
        // The view makes this a comparison of characters; comparing the two char pointers would
        // compare addresses.
        EXPECT_EQ(QByteArray::fromStdString(test::readFile(target)), std::string_view(path) == "/empty" ? QByteArray() : body);
    }
    EXPECT_TRUE(hook.messages.empty());
    // Four targets and nothing else: no partial file stays behind after a success.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"chunked.bin", "close.bin", "empty.bin", "known.bin"}));
    EXPECT_EQ(test::findTopLevel<TfrmHttpGet>(), nullptr);
}

TEST(fHttpGet, RequestHeadersAndCaption)
{
    Server server;
    server.script("/doc", Server::drip("abc", 1, 500));  // slow enough to look at the dialog first
    test::ScratchFolder dir;
    QString caption, button;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmHttpGet *>(modal);
        ASSERT_TRUE(form);
        // Read while the transfer is still running, because the button changes to "&Close" when it
        // ends.
        caption = form->windowTitle();
        button = form->btnCancel->text();
        EXPECT_TRUE(test::waitUntil([form] { return form->btnCancel->text() == "&Close"; }));
        form->btnCancel->click();
    });
    EXPECT_TRUE(DownloadFile(server.url("/doc"), QString::fromStdString(dir.file("doc")), true));
    EXPECT_EQ(caption, "Downloading [" + server.url("/doc") + "]");
    EXPECT_EQ(button, "&Cancel");
    ASSERT_EQ(server.requests().size(), 1);
    const Server::Request &request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/doc");
    EXPECT_EQ(request.header("Accept"), "text/html, */*");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

TEST(fHttpGet, NoProxyEvenWhenTheEnvironmentNamesOne)
{
    // The proxy is a second server that is never given a reply. It is there to record a request
    // that reaches it by mistake.
    Server proxy, server;
    server.script("/doc", Server::ok("through"));
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    // An outer no_proxy that exempts the loopback address would let the test pass without proving
    // anything, so that name is overridden too.
    test::ScopedEnv http("http_proxy", proxyUrl.c_str()), upper("HTTP_PROXY", proxyUrl.c_str()),
        all("all_proxy", proxyUrl.c_str()), none("no_proxy", nullptr);
    // Tells Qt to take proxies from the system settings for the whole process. It therefore has to
    // be switched off again below, before other tests run.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    test::ScratchFolder dir;
    EXPECT_TRUE(DownloadFile(server.url("/doc"), QString::fromStdString(dir.file("doc")), false));
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    EXPECT_EQ(test::readFile(dir.file("doc")), "through");
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(proxy.requests().isEmpty());
}

TEST(fHttpGet, TwoRedirectsAreFollowedThreeAreNot)
{
    Server server;
    // The first chain is a2, b2, doc: two redirects, one with a relative target and one with a
    // full address. The second is a3, b3, c3, doc and fails at its third redirect.
    server.script("/a2", Server::redirect("/b2"));
    server.script("/b2", Server::redirect(server.url("/doc").toLatin1()));
    server.script("/a3", Server::redirect("/b3"));
    server.script("/b3", Server::redirect("/c3"));
    server.script("/c3", Server::redirect("/doc"));
    server.script("/doc", Server::ok("arrived"));
    test::ScratchFolder dir;
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    EXPECT_TRUE(DownloadFile(server.url("/a2"), QString::fromStdString(dir.file("two")), false));
    EXPECT_EQ(test::readFile(dir.file("two")), "arrived");
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_FALSE(DownloadFile(server.url("/a3"), QString::fromStdString(dir.file("three")), false));
    // The failed download must not even leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("three")));
    EXPECT_EQ(hook.messages.size(), 1u);
}

TEST(fHttpGet, EveryFailureIsShownOnceAndLeavesTheTargetAsItWas)
{
    Server server;
    const QByteArray body = pattern(2500);  // below the limit of 3000 bytes
    server.script("/404", Server::status(404, "Not Found"));
    // The error page has 100,000 bytes, far above the limit of 3000, yet the expected message is
    // the status: a failed status outranks the size.
    server.script("/500", Server::status(500, "Internal Server Error", pattern(100000)));
    server.script("/garbage", Server::garbage("\x01\x02 this is no HTTP \xff\xfe\r\n\r\n"));
    server.script("/cut", Server::cut(body, 1000));
    server.script("/stall", Server::stall(body, 1000));
    // Announces 2,000,000 bytes for a body of 2500. The body itself would fit, so the refusal has
    // to come from the announced length.
    server.script("/announced", Server::announcing(body, 2000000));
    // Chunks carry no total, so the bytes have to be counted as they come: six chunks of 500 make
    // exactly 3000, and the seventh goes over the limit.
    server.script("/counted", Server::chunked(pattern(5000), 500));
    // 2500 bytes in pieces of 100 sent 20 ms apart last about half a second, long enough to cancel
    // in between.
    server.script("/drip", Server::drip(body, 100, 20));
    server.script("/noLocation", Server::redirect({}));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port is read before closing, while the server still has one. Afterwards nothing listens
    // there and a connection is refused.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/doc").arg(closed.serverPort());
    closed.close();

    // The last member defaults to None, so rows that do not cancel can leave it out.
    struct Case {
        const char *fault;
        QString address;
        QString message;  // empty: any text the client gives
        enum { None, Button, Escape } cancel = None;
    };
    const Case cases[] = {
        {"refused port", refused, {}},
        {"404", server.url("/404"), "404 Not Found"},
        {"500 with a body", server.url("/500"), "500 Internal Server Error"},
        {"redirect without a target", server.url("/noLocation"), "302 Found"},
        {"not HTTP", server.url("/garbage"), {}},
        {"cut body", server.url("/cut"), {}},
        {"stall", server.url("/stall"), "Connection timed out"},
        {"announced oversize", server.url("/announced"), "The download is larger than 3,000 bytes."},
        {"counted oversize", server.url("/counted"), "The download is larger than 3,000 bytes."},
        {"cancel mid-drip", server.url("/drip"), "Operation canceled", Case::Button},
        {"escape mid-drip", server.url("/drip"), "Operation canceled", Case::Escape},
        {"a local file", "file:///etc/hostname", "Protocol \"file\" is unknown"},
    };
    test::ScratchFolder dir;
    const std::string existing = dir.file("existing.bin");
    const std::string fresh = dir.file("fresh.bin");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Only the stalled server is waited out, and only briefly; a busy machine may hold the others' pieces
        // back for longer than that.
        TfrmHttpGet::setStallTimeoutForTesting(c.address == server.url("/stall") ? 400 : 0);
        // Each fault runs against a target that exists and one that does not. The old content is
        // written again each time, so one round cannot hide the damage of another.
        for (const std::string &target : {existing, fresh}) {
            test::writeFile(existing, "the old content");
            test::ScriptedDialogHook hook;
            ScopedDialogHook installed(hook);
            // Declared outside the handler, which captures it by reference. A QPointer turns null
            // when the dialog is destroyed.
            QPointer<TfrmHttpGet> form;
            if (c.cancel != Case::None) {
                test::onNextModal([&](QWidget *modal) {
                    form = qobject_cast<TfrmHttpGet *>(modal);
                    ASSERT_TRUE(form);
                    // Cancelling before this text appears would test a download that has not begun
                    // to receive anything.
                    ASSERT_TRUE(test::waitUntil([&] { return form->lbMsg->text() == "Downloading..."; }));
                    if (c.cancel == Case::Button)
                        form->btnCancel->click();
                    else
                        test::sendKey(form, Qt::Key_Escape);
                });
            }
            // The last argument is the limit of 3000 bytes that the oversize rows depend on.
            EXPECT_FALSE(DownloadFile(c.address, QString::fromStdString(target), false, 3000));
            ASSERT_EQ(hook.messages.size(), 1u);
            EXPECT_EQ(hook.messages[0].kind, MessageKind::Error);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(hook.messages[0].text, c.message);
            }
            // Covers the rows without a fixed text: the message may vary but must not be blank.
            EXPECT_FALSE(hook.messages[0].text.trimmed().isEmpty());
            EXPECT_EQ(test::findTopLevel<TfrmHttpGet>(), nullptr);
            EXPECT_EQ(test::readFile(existing), "the old content");
            // This one listing checks two things: the fresh target was not created, and no partial
            // file was left beside the existing one.
            EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"existing.bin"});
        }
    }
    TfrmHttpGet::setStallTimeoutForTesting(0);
}

TEST(fHttpGet, UnknownLengthShowsNoPercentUntilTheEnd)
{
    Server server;
    // Ten chunks of 300 bytes sent 15 ms apart, slow enough for the 2 ms sampling to catch the
    // state in between.
    Server::Reply drip = Server::chunked(pattern(3000), 300);
    drip.intervalMs = 15;
    server.script("/drip", drip);
    test::ScratchFolder dir;
    ProgressLog log;
    EXPECT_TRUE(downloadStayingOpen(server.url("/drip"), dir.file("drip"), log));
    // Compared as a whole set, so any percentage between 0 and 100 would fail. Without a known
    // length the meter has nothing to divide by until the end.
    const std::set<std::pair<QString, int>> expected{
        {"Start downloading...", 0}, {"Downloading...", 0}, {"Download complete", 100}};
    EXPECT_EQ(log.seen, expected);
}

TEST(fHttpGet, KnownLengthCountsUp)
{
    Server server;
    // 4000 bytes in pieces of 400 move the meter by 10 percent at a time.
    server.script("/drip", Server::drip(pattern(4000), 400, 15));
    test::ScratchFolder dir;
    ProgressLog log;
    EXPECT_TRUE(downloadStayingOpen(server.url("/drip"), dir.file("drip"), log));
    std::set<int> downloading;
    for (const auto &[text, percent] : log.seen) {
        if (text == "Downloading...")
            downloading.insert(percent);
    }
    // Asks for three different values and not all of them, since sampling can miss some. Those
    // that were seen must be multiples of ten, matching the pieces.
    EXPECT_GE(downloading.size(), 3u);
    EXPECT_TRUE(std::all_of(downloading.begin(), downloading.end(), [](int p) { return p % 10 == 0 && p <= 100; }));
    EXPECT_TRUE(log.seen.count({"Download complete", 100}));
}

// Python's own server as the other end: a 3 MB file arrives byte for byte (cmp says so), and a dialog
// that stays open ends at 100 % with its button reading "&Close".
TEST(fHttpGet, PythonServerThreeMegabytesStayingOpen)
{
    ZELICON_REQUIRE_TOOL("python3");
    ZELICON_REQUIRE_TOOL("cmp");
    test::ScratchFolder served, dir;
    const QByteArray body = pattern(3 * 1000 * 1000);
    test::writeFile(served.file("big.bin"), body.toStdString());
    QProcess python;
    python.setWorkingDirectory(QString::fromStdString(served.path()));
    // Merges the two output channels, so the line with the port is found whichever one Python
    // writes it to.
    python.setProcessChannelMode(QProcess::MergedChannels);
    // -u turns off buffering, without which the line could stay inside Python. Port 0 lets the
    // system choose a free port.
    python.start("python3", {"-u", "-m", "http.server", "--bind", "127.0.0.1", "0"});
    ASSERT_TRUE(python.waitForStarted());
    QString port;
    ASSERT_TRUE(test::waitUntil([&] {
        // peek leaves the bytes in the buffer, so each attempt searches the output from its
        // beginning even when it arrives in parts.
        const auto match = QRegularExpression("port (\\d+)").match(QString::fromLatin1(python.peek(4096)));
        port = match.captured(1);
        return match.hasMatch();
    }));
    const QString address = "http://127.0.0.1:" + port + "/big.bin";

    QString message, button;
    int percent = -1;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmHttpGet *>(modal);
        ASSERT_TRUE(form);
        ASSERT_TRUE(test::waitUntil([&] { return form->btnCancel->text() == "&Close"; }));
        // The values are copied out before the click, since the form does not outlive
        // DownloadFile.
        message = form->lbMsg->text();
        percent = form->meterProgress->value();
        button = form->btnCancel->text();
        form->btnCancel->click();
    });
    const bool success = DownloadFile(address, QString::fromStdString(dir.file("big.bin")), true);
    // The server is stopped before the checks, and waiting for its end keeps the QProcess from
    // being destroyed while the process still runs.
    python.kill();
    python.waitForFinished();
    EXPECT_TRUE(success);
    EXPECT_EQ(message, "Download complete");
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(button, "&Close");
    // cmp exits with 0 only when the two files are identical.
    EXPECT_EQ(test::runTool("cmp", {served.file("big.bin"), dir.file("big.bin")}).exitCode, 0);
}

} // namespace
} // namespace zelicon
