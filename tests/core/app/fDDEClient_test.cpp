// The second instance's forward between real processes: the hand-over stand-in (tests/support/
// HandoverPeer.cpp) copied into a scratch folder under a program's name plays both the running instance
// and the second one, which runs the real program entry with its arguments.

#include "core/app/fDDEClient.h"
#include "platform/HandoverClient.h"

#include "PeerProcess.h"
#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::Peer;
using zelicon::test::ScratchFolder;
using zelicon::test::splitLines;

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char *kMutex = "Mutex_Tolvane_Brightmark";


// A scratch folder that other users may pass through, holding copies of the stand-in and a runtime folder.
class Desk {
public:
    Desk()
    {
        ::chmod(m_scratch.path().c_str(), 0711);
        fs::create_directories(m_scratch.file("bin"));
        ::chmod(m_scratch.file("bin").c_str(), 0755);
        runtime = makeRuntime("run", 0);
    }

    // The stand-in under `name`; its service is that name.
    std::string program(const std::string &name) const
    {
        const std::string path = m_scratch.file("bin/" + name);
        if (!fs::exists(path))
            fs::copy_file(HANDOVER_PEER, path);
        return path;
    }

    // A folder to give as XDG_RUNTIME_DIR, owned by `uid`.
    std::string makeRuntime(const std::string &name, uid_t uid) const
    {
        const std::string path = m_scratch.file(name);
        fs::create_directories(path);
        ::chmod(path.c_str(), 0700);
        if (::chown(path.c_str(), uid, uid) != 0)
            ADD_FAILURE() << "chown " << path;
        return path;
    }

    std::string file(const std::string &name) const { return m_scratch.file(name); }

    std::string runtime;

private:
    ScratchFolder m_scratch;
};


std::vector<std::string> executesOf(Peer &server)
{
    std::vector<std::string> out;
    for (const std::string &line : server.lines()) {
        if (line.rfind("execute ", 0) == 0 || line.rfind("open ", 0) == 0 || line.rfind("poke ", 0) == 0)
            out.push_back(line);
    }
    return out;
}

std::size_t markerLines(const std::string &marker)
{
    return fs::exists(marker) ? splitLines(test::readFile(marker)).size() : 0;
}

} // namespace

TEST(fDDEClient, RelativeArgumentsNamingFilesHereBecomeAbsolute)
{
    const ScratchFolder here;
    test::writeFile(here.file("bare.icl"), "");
    fs::create_directories(here.file("sub"));
    test::writeFile(here.file("sub/in sub.icl"), "");
    test::writeFile(here.file("line\nfeed.icl"), "");
    struct Case {
        const char *fault;
        std::string argument;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"bare name of a file here", "bare.icl", {here.file("bare.icl")}},
        {"relative path with a dot", "./sub/../sub/in sub.icl", {here.file("sub/in sub.icl")}},
        {"bare name of no file stays as typed", "missing.icl", {"missing.icl"}},
        {"absolute path stays", "/no/such/x.icl", {"/no/such/x.icl"}},
        {"switch stays", "-sc", {"-sc"}},
        {"empty argument stays", "", {""}},
        {"line feed travels in its line", "/x/a\nb.icl", {"/x/a\nb.icl"}},
        {"carriage return travels in its line", "/x/a\rb.icl", {"/x/a\rb.icl"}},
        {"relative name with a line feed", "line\nfeed.icl", {here.file("line\nfeed.icl")}},
        {"NUL would end the text", std::string("a\0b", 3), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(forwardedLines({c.argument}, here.path()), c.lines);
    }
}

TEST(fDDEClient, SecondInstanceForwardsItsArgumentsAndEnds)
{
    const Desk desk;
    const std::string librarian = desk.program("Librarian");
    Peer server(librarian, {"--peer-serve", "--lock"}, desk.runtime);
    ASSERT_TRUE(server.waitForLine("listening"));

    fs::create_directories(desk.file("a b"));
    fs::create_directories(desk.file("sender"));
    test::writeFile(desk.file("a b/x.icl"), "");
    test::writeFile(desk.file("sender/bare.icl"), "");
    // A sender that found the server hands over at once: it starts no service of its own (the stand-in started
    // as the service would write the marker) and ends with 0.
    const std::string marker = desk.file("started");
    Peer sender(librarian, {QString::fromStdString(desk.file("a b/x.icl")), "bare.icl"}, desk.runtime,
                desk.file("sender"), marker);
    EXPECT_EQ(sender.finish(test::kEventWaitMs), 0);
    EXPECT_EQ(markerLines(marker), 0u);
    ASSERT_TRUE(server.waitForLine("execute"));
    EXPECT_EQ(executesOf(server), (std::vector<std::string>{
                                      "open ddeServer",
                                      "execute ddeServer 1 " + desk.file("a b/x.icl") + "\\r\\n" +
                                          desk.file("sender/bare.icl") + "\\r\\n\\0",
                                  }));

    Peer bare(librarian, {}, desk.runtime);
    EXPECT_EQ(bare.finish(test::kEventWaitMs), 0);
    EXPECT_FALSE(server.waitForLine("open", 300) && executesOf(server).size() > 2);
    EXPECT_EQ(executesOf(server).size(), 2u);
}

TEST(fDDEClient, LockWithoutServerStartsTheServiceOnceThenGivesUp)
{
    const Desk desk;
    const std::string librarian = desk.program("Librarian");
    Peer holder(librarian, {"--peer-hold-lock"}, desk.runtime);
    ASSERT_TRUE(holder.waitForLine("locked"));

    const std::string marker = desk.file("started");
    qint64 elapsedMs = 0;
    Peer sender(librarian, {"/x/a.icl"}, desk.runtime, {}, marker);
    EXPECT_EQ(sender.finish(test::kEventWaitMs, &elapsedMs), 0);  // it gave up by itself
    EXPECT_GE(elapsedMs, 4500);  // it kept trying for its bound
    EXPECT_EQ(markerLines(marker), 1u);
}

TEST(fDDEClient, ServerThatListensLateStillGetsTheLines)
{
    const Desk desk;
    const std::string librarian = desk.program("Librarian");
    Peer server(librarian, {"--peer-serve", "--lock", "--listen-after", "2000"}, desk.runtime);
    ASSERT_TRUE(server.waitForLine("locked"));  // and listens two seconds later

    const std::string marker = desk.file("started");
    Peer sender(librarian, {"/x/a.icl"}, desk.runtime, {}, marker);
    EXPECT_EQ(sender.finish(test::kEventWaitMs), 0);
    ASSERT_TRUE(server.waitForLine("execute"));
    EXPECT_EQ(executesOf(server).back(), "execute ddeServer 1 /x/a.icl\\r\\n\\0");
    EXPECT_EQ(markerLines(marker), 1u);
}

TEST(fDDEClient, AnotherServiceNameGetsNothing)
{
    const Desk desk;
    Peer server(desk.program("Librarian"), {"--peer-serve", "--lock"}, desk.runtime);
    ASSERT_TRUE(server.waitForLine("listening"));

    // Started from an executable of another name, the second instance asks for another service.
    Peer sender(desk.program("Librarian2"), {"/x/a.icl"}, desk.runtime);
    EXPECT_EQ(sender.finish(test::kEventWaitMs), 0);
    EXPECT_TRUE(executesOf(server).empty());
}

TEST(fDDEClient, OnlyTheSameUserIsServed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    ZELICON_REQUIRE_TOOL("setpriv");
    const Desk desk;
    const std::string librarian = desk.program("Librarian");

    // A server of another user refuses root, also when root's own socket leads to it.
    const std::string nobodyRuntime = desk.makeRuntime("nobody-run", kNobody);
    Peer nobodyServer(librarian, {"--peer-serve", "--lock"}, nobodyRuntime, {}, {}, kNobody);
    ASSERT_TRUE(nobodyServer.waitForLine("listening"));
    const std::string nobodySocket = nobodyRuntime + "/zelicon/librarian.sock";
    HandoverClient client;
    EXPECT_FALSE(client.openSocket(nobodySocket, "Librarian", kHandoverTopic));

    Peer rootHolder(librarian, {"--peer-hold-lock"}, desk.runtime);
    ASSERT_TRUE(rootHolder.waitForLine("locked"));
    ASSERT_EQ(::symlink(nobodySocket.c_str(), (desk.runtime + "/zelicon/librarian.sock").c_str()), 0);
    Peer rootSender(librarian, {"/x/a.icl"}, desk.runtime);
    EXPECT_EQ(rootSender.finish(test::kEventWaitMs), 0);
    EXPECT_TRUE(executesOf(nobodyServer).empty());

    // Root's server cannot be reached by another user, not even through a link in that user's folder.
    const std::string rootRuntime = desk.makeRuntime("root-run", 0);
    Peer rootServer(librarian, {"--peer-serve", "--lock"}, rootRuntime);
    ASSERT_TRUE(rootServer.waitForLine("listening"));
    const std::string nobodyDesk = desk.makeRuntime("nobody-run2", kNobody);
    Peer nobodyHolder(librarian, {"--peer-hold-lock"}, nobodyDesk, {}, {}, kNobody);
    ASSERT_TRUE(nobodyHolder.waitForLine("locked"));
    ASSERT_EQ(::symlink((rootRuntime + "/zelicon/librarian.sock").c_str(),
                        (nobodyDesk + "/zelicon/librarian.sock").c_str()), 0);
    Peer nobodySender(librarian, {"/x/a.icl"}, nobodyDesk, {}, {}, kNobody);
    EXPECT_EQ(nobodySender.finish(test::kEventWaitMs), 0);
    Peer nobodyRawSender(librarian,
                         {"--peer-send", QString::fromStdString(rootRuntime + "/zelicon/librarian.sock"), "Librarian",
                          kHandoverTopic, "execute", "/x/b.icl"},
                         nobodyDesk, {}, {}, kNobody);
    EXPECT_TRUE(nobodyRawSender.waitForLine("not sent"));
    EXPECT_EQ(nobodyRawSender.finish(test::kEventWaitMs), 0);
    EXPECT_TRUE(executesOf(rootServer).empty());
}
