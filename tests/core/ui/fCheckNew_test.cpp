// The update check offscreen: the document comes from the loopback server named in the configuration
// file, the download dialog runs in front of the check, and the check shows what the document offers.

#include "core/ui/fCheckNew.h"

#include "core/ui/UrlLabel.h"
#include "core/ui/fHttpGet.h"

#include "LoopbackHttpServer.h"
#include "RecordingUrlStarter.h"
#include "ScopedLanguage.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <optional>

namespace zelicon {
namespace {

using Server = test::LoopbackHttpServer;

// What the user can see and click in the check's result, copied out of the form, because the form
// is gone by the time the expectations run.
struct Shown {
    QString software;
    bool bold = false;
    bool softwareLink = false;
    QString softwareAddress;
    QString downloads;
    bool downloadsLink = false;
    QString downloadsAddress;
    friend bool operator==(const Shown &, const Shown &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Shown &s)
    {
        return out << s.software.toStdString() << (s.bold ? " (bold)" : "") << " link " << s.softwareLink << " "
                   << s.softwareAddress.toStdString() << " | " << s.downloads.toStdString() << " link "
                   << s.downloadsLink << " " << s.downloadsAddress.toStdString();
    }
};

// isVisibleTo asks whether a link would show along with the form, so hiding the link itself is
// what counts. The initializers follow the member order of Shown.
Shown shown(const TfrmCheckNew &form)
{
    return {form.lbSoftware->text(),    form.lbSoftware->font().bold(), form.urlSoftware->isVisibleTo(&form),
            form.urlSoftware->address(), form.lbDown->text(),          form.urlDown->isVisibleTo(&form),
            form.urlDown->address()};
}

// A configuration file that points the update check at the loopback server, and the checks run on it.
class UpdateCheck : public ::testing::Test {
protected:
    UpdateCheck()
    {
        // Runs after the members are built, so the server already has its port and the scratch
        // folder exists when the address is written.
        test::writeFile(m_home.file("zeliconpro.ini"), "[Update]\nURL=" + m_server.url(kPath).toStdString() + "\n");
    }

    void serve(const std::string &document) { m_server.script(kPath, Server::ok(QByteArray::fromStdString(document))); }

    // Runs ShowCheckNew; what the check showed, or nothing when it closed by itself. `look` runs on the
    // form while it shows its result.
    std::optional<Shown> runCheck(const std::function<void(TfrmCheckNew &)> &look = {})
    {
        // ShowCheckNew blocks, so a timer that fires in its event loop does the user's part. It
        // ignores the form until isChecked, which covers the time the download takes. If the form
        // closes by itself, the timer never gets that far and the result stays empty.
        std::optional<Shown> result;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = test::findTopLevel<TfrmCheckNew>();
            if (!form || !form->isChecked())
                return;
            // Taken before look runs, so whatever look does to the form cannot alter the result.
            result = shown(*form);
            if (look)
                look(*form);
            // Closes the form, which lets ShowCheckNew return.
            form->btnOk->click();
        });
        poll.start();
        ShowCheckNew();
        return result;
    }

    static constexpr const char *kPath = "/update/zeliconpro.ini";
    Server m_server;
    // The folder must stay declared before the environment override, which takes its path; the
    // override in turn leads the program to the configuration file written above.
    test::ScratchFolder m_home;
    test::ScopedEnv m_env{"ZELICON_HOME", m_home.path().c_str()};
    test::ScriptedDialogHook m_hook;
    ScopedDialogHook m_installed{m_hook};
};

TEST_F(UpdateCheck, ShowsWhatTheDocumentOffers)
{
    struct Case {
        const char *fault;
        std::string document;
        Shown expected;
    };
    // The minor number gets a 0 appended when it is below 10 and not zero: 1 is shown as 10, 12
    // and 0 stay, and -2147483648 becomes -21474836480. A missing IconCount leaves a gap before
    // "icons", and a LibCount too large for an integer counts as 0. The junk text needs its
    // explicit length because it starts with a zero byte; 30 bytes also cut the last key to
    // Version_Ma.
    const Case cases[] = {
        {"5.1 is newer, shown as 5.10",
         "[English]\nVersion_Major=5\nVersion_Minor=1\nLibCount=40\nIconCount=12345\nDownURL=http://a.example/new\n"
         "IconDownURL=https://a.example/icons\n",
         {"ZelIcon Pro 5.10 is now available", true, true, "http://a.example/new", "40 icon libraries, 12,345 icons",
          true, "https://a.example/icons"}},
        {"5.12", "[English]\nVersion_Major=5\nVersion_Minor=12\n",
         {"ZelIcon Pro 5.12 is now available", true, true, "", "0 icon libraries,  icons", false, ""}},
        {"5.0 is this version", "[English]\nVersion_Major=5\nVersion_Minor=0\nIconDownURL=http://a.example/i\n",
         {"You have the latest version of ZelIcon Pro", false, false, "", "0 icon libraries,  icons", true,
          "http://a.example/i"}},
        {"4.x is older", "[English]\nVersion_Major=4\nVersion_Minor=95\n",
         {"You have the latest version of ZelIcon Pro", false, false, "", "0 icon libraries,  icons", false, ""}},
        {"6.0 is newer", "[English]\nVersion_Major=6\nVersion_Minor=0\nDownURL=\n",
         {"ZelIcon Pro 6.0 is now available", true, true, "", "0 icon libraries,  icons", false, ""}},
        {"no section gives the defaults", "[de]\nVersion_Major=9\n",
         {"You have the latest version of ZelIcon Pro", false, false, "", "0 icon libraries,  icons", false, ""}},
        {"binary junk gives the defaults", std::string("\x00\xff[English\n\x01=\x02\r\n[\xfe]\nVersion_Major", 30),
         {"You have the latest version of ZelIcon Pro", false, false, "", "0 icon libraries,  icons", false, ""}},
        {"absurd numbers", "[English]\nVersion_Major=6\nVersion_Minor=-2147483648\nLibCount=99999999999\n"
                           "IconCount=2147483647\n",
         {"ZelIcon Pro 6.-21474836480 is now available", true, true, "", "0 icon libraries, 2,147,483,647 icons",
          false, ""}},
        {"local files are shown inert", "[English]\nVersion_Major=6\nDownURL=file:///etc/passwd\nIconDownURL=file:///etc/passwd\n",
         {"ZelIcon Pro 6.0 is now available", true, true, "", "0 icon libraries,  icons", true, ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        serve(c.document);
        // In the expected values the software link appears whenever the version is newer, even
        // without an address, while the downloads link appears when the document names an address.
        // A file address leaves the link visible but its address empty.
        EXPECT_EQ(runCheck(), c.expected);
        EXPECT_TRUE(m_hook.messages.empty());
    }
    // One request for each case: a check neither repeats its download nor skips it.
    ASSERT_EQ(m_server.requests().size(), qsizetype(std::size(cases)));
    EXPECT_EQ(m_server.requests().front().header("Accept"), "text/html, */*");
    EXPECT_EQ(m_server.requests().front().header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
}

TEST_F(UpdateCheck, SectionOfTheLanguage)
{
    serve("[English]\nVersion_Major=6\n[de]\nVersion_Major=7\n");
    // A check that closed by itself yields an empty Shown, so the comparison fails with a readable
    // text instead of reading an empty optional.
    const auto software = [this] { return runCheck().value_or(Shown{}).software; };
    {
        // Each language lives in its own block and is gone before the next one starts. An empty
        // LangCode leads to the [English] section with version 6, and de leads to [de] with
        // version 7.
        test::ScopedLanguage language("", "LangCode=\n");
        EXPECT_EQ(software(), "ZelIcon Pro 6.0 is now available");
    }
    {
        test::ScopedLanguage language("ZelIcon Pro %d.%d is now available=ZelIcon Pro %d.%d ist da\n", "LangCode=de\n");
        EXPECT_EQ(software(), "ZelIcon Pro 7.0 ist da");
    }
}

TEST_F(UpdateCheck, TextsOfTheDialog)
{
    serve("[English]\nVersion_Major=6\nDownURL=file:///etc/passwd\n");
    test::RecordingUrlStarter starter;
    QStringList texts;
    runCheck([&](TfrmCheckNew &form) {
        texts << form.windowTitle() << form.GroupBox1->title() << form.GroupBox2->title() << form.btnOk->text()
              << form.urlSoftware->text();
        // A click on the inert link reaches no opener.
        const QPointF at(2, 2);
        // Press and release are both sent, so the link would have to react to either one for an
        // opener to be called.
        QMouseEvent press(QEvent::MouseButtonPress, at, form.urlSoftware->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, form.urlSoftware->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the click has been handled before runCheck closes the
        // form.
        QApplication::sendEvent(form.urlSoftware, &press);
        QApplication::sendEvent(form.urlSoftware, &release);
    });
    EXPECT_EQ(texts, (QStringList{"Check for a New Version...", "ZelIcon Pro", "ZelIcon Pro Downloads area", "&OK",
                                  "Download"}));
    EXPECT_TRUE(starter.started.empty());
}

TEST_F(UpdateCheck, LiveLinkOpensItsAddress)
{
    serve("[English]\nVersion_Major=6\nDownURL=https://a.example/new\n");
    test::RecordingUrlStarter starter;
    runCheck([](TfrmCheckNew &form) {
        const QPointF at(2, 2);
        // The release alone is enough to open the link. The button state is NoButton because the
        // left button is already up when a release arrives.
        QMouseEvent release(QEvent::MouseButtonRelease, at, form.urlSoftware->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.urlSoftware, &release);
    });
    // Comparing the whole list also proves that the address was opened once.
    EXPECT_EQ(starter.started, std::vector<std::string>{"https://a.example/new"});
}

// A failed download: the download dialog shows one message, then both dialogs are gone.
TEST_F(UpdateCheck, FailedDownloadClosesBothDialogs)
{
    // Port 0 lets the system pick a free port. It is read while the server still listens, and
    // closing the server then leaves an address that refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + kPath;
    closed.close();
    // One fault and the message it must lead to; refused swaps the configured address, and cancel
    // starts the timer that presses the button.
    struct Case {
        const char *fault;
        Server::Reply reply;
        QString message;  // empty: any text the client gives
        bool refused = false;
        bool cancel = false;
    };
    // The oversized reply has 70 * 1024 = 71,680 bytes, above the limit of 65,536. The dripped
    // document has 26 bytes, so pieces of 2 sent 50 ms apart take over half a second, which leaves
    // time to cancel.
    const Case cases[] = {
        {"refused port", Server::ok("[English]\n"), {}, true},
        {"404", Server::status(404, "Not Found"), "404 Not Found"},
        {"not HTTP", Server::garbage("\x16\x03\x01 no HTTP here\r\n\r\n"), {}},
        {"cut body", Server::cut("[English]\nVersion_Major=6\n", 12), {}},
        {"stall", Server::stall("[English]\nVersion_Major=6\n", 12), "Connection timed out"},
        {"larger than an update document may be", Server::ok(QByteArray(70 * 1024, 'x')),
         "The download is larger than 65,536 bytes."},
        {"cancel mid-drip", Server::drip("[English]\nVersion_Major=6\n", 2, 50), "Operation canceled", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Only the stalled server is waited out, and only briefly; a busy machine may hold the others' pieces
        // back for longer than that.
        TfrmHttpGet::setStallTimeoutForTesting(std::string_view(c.fault) == "stall" ? 400 : 0);
        // The hook lives as long as the test, so the list is emptied to make the count of one hold
        // for this case alone.
        m_hook.messages.clear();
        m_server.script(kPath, c.reply);
        // Written anew for each case, since the refused port needs another address and the next
        // case needs the server's again.
        test::writeFile(m_home.file("zeliconpro.ini"),
                        "[Update]\nURL=" + (c.refused ? refused : m_server.url(kPath).toStdString()) + "\n");
        QTimer cancel;
        if (c.cancel) {
            cancel.setInterval(5);
            // Polls because the download dialog opens inside runCheck. Waiting for this status
            // text makes the cancel land in the middle of the transfer, not before it.
            QObject::connect(&cancel, &QTimer::timeout, [] {
                auto *download = test::findTopLevel<TfrmHttpGet>();
                if (download && download->lbMsg->text() == "Downloading...")
                    download->btnCancel->click();
            });
            cancel.start();
        }
        // Empty means that the check never reached a result and closed without anyone pressing its
        // button.
        EXPECT_EQ(runCheck(), std::nullopt);
        ASSERT_EQ(m_hook.messages.size(), 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(m_hook.messages[0].text, c.message);
        }
        EXPECT_EQ(test::findTopLevel<TfrmCheckNew>(), nullptr);
        EXPECT_EQ(test::findTopLevel<TfrmHttpGet>(), nullptr);
    }
    // The timeout is a static setting and would carry over into the tests that run later in the
    // same process.
    TfrmHttpGet::setStallTimeoutForTesting(0);
}

} // namespace
} // namespace zelicon
