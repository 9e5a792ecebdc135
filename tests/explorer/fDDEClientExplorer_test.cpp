// The hand-over of paths to Librarian between real processes: the hand-over stand-in (tests/support/
// HandoverPeer.cpp) copied as "Librarian" plays the running Librarian; a program folder's "Librarian"
// script plays one that is started by the hand-over.

#include "explorer/fDDEClientExplorer.h"

#include "PeerProcess.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <csignal>
#include <sys/stat.h>

namespace zelicon::explorer {
namespace {

namespace fs = std::filesystem;
using test::Peer;
using test::ScratchFolder;

// A scratch program folder with a runtime folder of its own, put in force for the test.
class HandOver : public ::testing::Test {
protected:
    ScratchFolder scratch;
    std::string runtime = makeFolder("run", 0700);
    std::string programs = makeFolder("bin", 0755);
    test::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.c_str()};
    test::ScopedProgramFolder programFolder{programs};
    test::ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    QWidget owner;

    std::string makeFolder(const std::string &name, int mode)
    {
        const std::string path = scratch.file(name);
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // The stand-in as "Librarian" in `folder`.
    std::string standIn(const std::string &folder)
    {
        const std::string path = folder + "/Librarian";
        fs::copy_file(HANDOVER_PEER, path, fs::copy_options::overwrite_existing);
        return path;
    }
    // The program folder's "Librarian": a script that notes each start in a marker file, then runs `body`.
    std::string startedScript(const std::string &body)
    {
        const std::string path = programs + "/Librarian";
        test::writeFile(path, "#!/bin/sh\necho started >> '" + marker() + "'\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string marker() const { return scratch.file("marker"); }
    std::size_t starts() const { return fs::exists(marker()) ? test::splitLines(test::readFile(marker())).size() : 0; }

    // Sends through a hand-over form and waits for its end; whether it sent.
    bool send(const QStringList &lines)
    {
        auto *form = new TfrmDDEClientExplorer(&owner);
        std::optional<bool> sent;
        QObject::connect(form, &TfrmDDEClientExplorer::finished, [&sent](bool ok) { sent = ok; });
        form->SendToLibrarian(lines);
        EXPECT_TRUE(test::waitUntil([&] { return sent.has_value(); }));
        return sent.value_or(false);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const MessageRequest &m : hook.messages)
            texts.push_back(m.text.toStdString());
        return texts;
    }
};

std::vector<std::string> pokesOf(const std::vector<std::string> &lines)
{
    std::vector<std::string> pokes;
    for (const std::string &line : lines) {
        if (line.rfind("poke ", 0) == 0)
            pokes.push_back(line);
    }
    return pokes;
}

TEST_F(HandOver, ARunningLibrarianGetsTheLinesAsOnePoke)
{
    Peer server(standIn(makeFolder("running", 0755)), {"--peer-serve"}, runtime);
    ASSERT_TRUE(server.waitForLine("listening"));

    EXPECT_TRUE(send({"/a b/1.ico", "/c.png"}));
    ASSERT_TRUE(server.waitForLine("poke"));
    EXPECT_TRUE(send({"/a b/folder"}));
    ASSERT_TRUE(test::waitUntil([&] { return pokesOf(server.lines()).size() == 2; }));

    // The data as the stand-in prints it, CR, LF and NUL escaped; format 1 is CF_TEXT.
    EXPECT_EQ(pokesOf(server.lines()), (std::vector<std::string>{
                                           "poke ddeServer ddeServerItem 1 /a b/1.ico\\r\\n/c.png\\r\\n\\0",
                                           "poke ddeServer ddeServerItem 1 /a b/folder\\r\\n\\0"}));
    EXPECT_EQ(starts(), 0u);
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(HandOver, NamesThatAreNotUtf8CrossByteForByte)
{
    Peer server(standIn(makeFolder("running", 0755)), {"--peer-serve"}, runtime);
    ASSERT_TRUE(server.waitForLine("listening"));

    // As the folder scan gives the name to the list.
    EXPECT_TRUE(send({pathFromNative("/x/bad\xFFname.exe"), pathFromNative("/x/caf\xE9.ico")}));
    ASSERT_TRUE(server.waitForLine("poke"));
    EXPECT_EQ(pokesOf(server.lines()),
              std::vector<std::string>{"poke ddeServer ddeServerItem 1 /x/bad\xFFname.exe\\r\\n/x/caf\xE9.ico\\r\\n\\0"});
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(HandOver, ALibrarianStartedByTheHandOverGetsTheLinesOnceItServes)
{
    const std::string served = scratch.file("served");
    const std::string peer = standIn(makeFolder("peer", 0755));
    // exec keeps the script's process id, which it leaves for the test to end the stand-in by.
    const std::string pidFile = scratch.file("pid");
    startedScript("echo $$ > '" + pidFile + "'\nexec '" + peer + "' --peer-serve --listen-after 2000 > '" + served + "'");

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(send({"/x/1.ico", "/x/2.ico"}));
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_EQ(starts(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return !pokesOf(test::splitLines(test::readFile(served))).empty(); }));
    EXPECT_EQ(pokesOf(test::splitLines(test::readFile(served))),
              std::vector<std::string>{"poke ddeServer ddeServerItem 1 /x/1.ico\\r\\n/x/2.ico\\r\\n\\0"});
    EXPECT_TRUE(hook.messages.empty());
    ::kill(std::stoi(test::readFile(pidFile)), SIGTERM);
}

TEST_F(HandOver, AWindowThatGoesMeanwhileWaitsForTheSendAndTellsNobody)
{
    const std::string served = scratch.file("served");
    const std::string peer = standIn(makeFolder("peer", 0755));
    const std::string pidFile = scratch.file("pid");
    startedScript("echo $$ > '" + pidFile + "'\nexec '" + peer + "' --peer-serve --listen-after 2000 > '" + served + "'");

    bool told = false;
    QElapsedTimer timer;
    timer.start();
    {
        QWidget window;
        auto *form = new TfrmDDEClientExplorer(&window);
        QObject::connect(form, &TfrmDDEClientExplorer::finished, [&told] { told = true; });
        form->SendToLibrarian({"/x/1.ico"});
    }
    // The window's end waited for the started Librarian to serve and take the lines.
    EXPECT_GE(timer.elapsed(), 1500);
    EXPECT_EQ(starts(), 1u);
    ASSERT_TRUE(test::waitUntil([&] { return !pokesOf(test::splitLines(test::readFile(served))).empty(); }));
    EXPECT_EQ(pokesOf(test::splitLines(test::readFile(served))),
              std::vector<std::string>{"poke ddeServer ddeServerItem 1 /x/1.ico\\r\\n\\0"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
    EXPECT_TRUE(hook.messages.empty());
    ::kill(std::stoi(test::readFile(pidFile)), SIGTERM);
}

TEST_F(HandOver, NoLibrarianAfterTheRetriesIsReportedAndNothingIsSent)
{
    startedScript("exit 0");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(send({"/x/1.ico"}));
    EXPECT_GE(timer.elapsed(), 4500);
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"The files could not be handed to Zel Icon Library Manager."});
}

TEST_F(HandOver, PathsWithALineBreakTravelEscapedInTheirLine)
{
    Peer server(standIn(makeFolder("running", 0755)), {"--peer-serve"}, runtime);
    ASSERT_TRUE(server.waitForLine("listening"));

    // The stand-in prints the data as it came: each break inside a name as its escape, U+DC0A or U+DC0D
    // in UTF-8, and only the ends of the lines as CR LF.
    EXPECT_TRUE(send({"/x\ny.ico", "/z\r.ico"}));
    ASSERT_TRUE(server.waitForLine("poke"));
    EXPECT_EQ(pokesOf(server.lines()),
              std::vector<std::string>{"poke ddeServer ddeServerItem 1 /x\xED\xB0\x8Ay.ico\\r\\n/z\xED\xB0\x8D.ico\\r\\n\\0"});
    EXPECT_TRUE(hook.messages.empty());
}

TEST_F(HandOver, PathsThatCannotTravelAreNamedAndLeftOut)
{
    Peer server(standIn(makeFolder("running", 0755)), {"--peer-serve"}, runtime);
    ASSERT_TRUE(server.waitForLine("listening"));

    const QString withNul = QStringLiteral("/x") + QChar(0) + QStringLiteral("y.ico");
    EXPECT_TRUE(send({withNul, "/z.ico"}));
    ASSERT_TRUE(server.waitForLine("poke"));
    EXPECT_EQ(pokesOf(server.lines()), std::vector<std::string>{"poke ddeServer ddeServerItem 1 /z.ico\\r\\n\\0"});
    EXPECT_EQ(messages(), std::vector<std::string>{"These files cannot be handed over: " + withNul.toStdString()});

    // Nothing left to send: no conversation, and no Librarian started.
    EXPECT_FALSE(send({withNul}));
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_EQ(starts(), 0u);
}

} // namespace
} // namespace zelicon::explorer
