// The URL opener: which addresses may be opened, and what reaches xdg-open (one argument, no shell).

#include "platform/UrlOpener.h"

#include "RecordingUrlStarter.h"
#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdlib>

namespace zelicon {
namespace {

TEST(UrlOpener, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        const char *fault;
        std::string address;
        bool web;
        bool openable;
    };
    const Case cases[] = {
        {"http", "http://zelicon.example/a", true, true},
        {"https in capitals", "HTTPS://zelicon.example/", true, true},
        {"mail", "mailto:support@zelicon.example", false, true},
        {"local file", "file:///etc/passwd", false, false},
        {"a program's scheme", "javascript:alert(1)", false, false},
        {"scheme alone", "https://", false, false},
        {"blank", "", false, false},
        {"plain path", "/etc/passwd", false, false},
        {"option", "--help", false, false},
        {"line break", "http://a.example/\nfile:///x", false, false},
        {"leading blank", " http://a.example/", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(isWebAddress(c.address), c.web);
        EXPECT_EQ(isOpenableAddress(c.address), c.openable);
    }
}

TEST(UrlOpener, RefusedAddressesAndMissingFilesNeverReachTheStarter)
{
    // Takes the place of the real starter and notes what it is handed, so nothing is opened on the
    // machine running the test.
    test::RecordingUrlStarter starter;
    test::ScratchFolder dir;
    test::writeFile(dir.file("help.html"), "<p>");
    std::string error;
    EXPECT_FALSE(openAddress("file:///etc/passwd", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(openLocalFile(dir.file("missing.html"), error));
    EXPECT_FALSE(openLocalFile("", error));
    // One check after three refusals: a call that failed but had already started something would
    // show up here.
    EXPECT_TRUE(starter.started.empty());

    EXPECT_TRUE(openAddress("mailto:support@zelicon.example", error));
    EXPECT_TRUE(openLocalFile(dir.file("help.html"), error));
    EXPECT_TRUE(openLocalFile(dir.path(), error)); // a folder opens in the file manager
    // Targets arrive in call order and unchanged; local files are handed over as plain paths, not
    // as file: addresses.
    EXPECT_EQ(starter.started,
              (std::vector<std::string>{"mailto:support@zelicon.example", dir.file("help.html"), dir.path()}));
}

// The real starter against a stand-in xdg-open early on the PATH: the address arrives as one argument,
// shell characters and all.
TEST(UrlOpener, XdgOpenGetsExactlyOneArgument)
{
    test::ScratchFolder dir;
    const std::string log = dir.file("log");
    // Writes the argument count and the first argument, then renames the file into place, so that
    // the log is complete once it exists.
    test::writeFile(dir.file("xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " + log + ".part\nmv " + log +
                                              ".part " + log + "\n");
    test::runTool("chmod", {"+x", dir.file("xdg-open")});
    // The scratch folder comes first, so its xdg-open wins over an installed one. The old PATH
    // stays behind it because the script still needs to find mv.
    const std::string path = dir.path() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    test::ScopedEnv env("PATH", path.c_str());

    // A shell would split this at the blank and the semicolon and run touch.
    const std::string address = "https://zelicon.example/a b;$(touch x)&c='d'";
    std::string error;
    ASSERT_TRUE(openAddress(address, error)) << error;
    QElapsedTimer clock;
    clock.start();
    // openAddress() can return before the script has written its log, so the test waits for the
    // file up to a time limit.
    while (!QFileInfo::exists(QString::fromStdString(log)) && clock.elapsed() < test::kEventWaitMs)
        QThread::msleep(10);
    // The leading 1 is the script's argument count; a split address would give a larger number and
    // a shortened second line.
    EXPECT_EQ(test::readFile(log), "1\n" + address + "\n");
}

} // namespace
} // namespace zelicon
