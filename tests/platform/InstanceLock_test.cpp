/*
 * Checks that a named lock has one holder at a time, and that lock files and hand-over sockets are
 * put only in a folder private to the user. The lock and folder tests set or unset
 * XDG_RUNTIME_DIR, then look at what runtimeFolder() and InstanceLock::acquire() make of it. When
 * the variable leads to nothing usable, a zelicon-<uid> folder below a redirected parent is
 * expected. When that one is unusable too, the path is empty and the lock's state is Unavailable.
 * The environment and the fallback parent are shared by the whole process, so the objects
 * overriding them must outlive the calls under test.
 */
#include "platform/HandoverServer.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeFolder.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zelicon;
using zelicon::test::ScopedEnv;
using zelicon::test::ScratchFolder;

TEST(InstanceLock, OneHolderAtATimeUntilItGoes)
{
    const ScratchFolder run;
    const ScopedEnv env("XDG_RUNTIME_DIR", run.path().c_str());
    {
        // The lock lives only in this block: its destructor has to release Mutex_Test, or the
        // acquire after the block fails.
        const InstanceLock first = InstanceLock::acquire("Mutex_Test");
        ASSERT_TRUE(first.isHeld()) << first.error();
        // The holder is this same process, so the lock has to conflict between two acquisitions of
        // one process. A classic fcntl record lock would let the second one through.
        EXPECT_EQ(InstanceLock::acquire("Mutex_Test").state(), InstanceLock::State::HeldElsewhere);
        EXPECT_TRUE(InstanceLock::acquire("Mutex_Other").isHeld());
    }
    InstanceLock moved = InstanceLock::acquire("Mutex_Test");
    ASSERT_TRUE(moved.isHeld());
    const InstanceLock keeper = std::move(moved);
    EXPECT_TRUE(keeper.isHeld());
    EXPECT_FALSE(moved.isHeld());  // a moved-from lock says it holds nothing
    // The move must carry the lock over without letting go of it, so a new attempt still finds it
    // taken, now by keeper.
    EXPECT_EQ(InstanceLock::acquire("Mutex_Test").state(), InstanceLock::State::HeldElsewhere);
}

// The fallback folder's parent in a scratch folder for the life of the object, so that tests never touch
// /tmp/zelicon-<uid>, which this user's real programs may be using.
class ScopedFallbackParent {
public:
    ScopedFallbackParent() { setRuntimeFallbackParentForTesting(m_parent.path()); }
    // The body runs before m_parent is destroyed, so the override is gone before the folder it
    // points to.
    ~ScopedFallbackParent() { setRuntimeFallbackParentForTesting({}); }
    // A copy would clear the override at its own end while the original still relied on it.
    ScopedFallbackParent(const ScopedFallbackParent &) = delete;
    ScopedFallbackParent &operator=(const ScopedFallbackParent &) = delete;
    // Only works out the path; the folder does not exist until runtimeFolder() or a test makes it.
    std::string folder() const { return m_parent.file("zelicon-" + std::to_string(::geteuid())); }
    std::string parent() const { return m_parent.path(); }

private:
    ScratchFolder m_parent;
};

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type: a
// folder's 040700 becomes 0700. A path that cannot be examined gives 0.
std::uint32_t modeOf(const std::string &path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The uid and gid of "nobody", for folders of another user; nothing when this is not root.
std::optional<std::pair<uid_t, gid_t>> anotherUser()
{
    if (::geteuid() != 0)
        return std::nullopt;
    // Without such an account the result is empty as well, and callers leave out the cases that
    // need chown.
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? std::optional(std::pair(nobody->pw_uid, nobody->pw_gid)) : std::nullopt;
}

TEST(InstanceLock, RuntimeFolderIsMadePrivate)
{
    const ScratchFolder run;
    const ScopedEnv env("XDG_RUNTIME_DIR", run.path().c_str());
    std::string error;
    // The scratch folder holds no zelicon folder yet, so this call has to make it.
    const std::string folder = runtimeFolder(error);
    ASSERT_EQ(folder, run.file("zelicon")) << error;
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(InstanceLock, AnUnusableRuntimeFolderFallsBackToAPrivateOneOfThisUser)
{
    const auto other = anotherUser();
    struct Case {
        const char *fault;
        std::function<std::string(const ScratchFolder &)> xdg;  // the value of XDG_RUNTIME_DIR; null: unset
    };
    // The chmod after mkdir is needed because mkdir applies the umask: under 077, asking for 0755
    // gives 0700, which is private and no fault at all.
    std::vector<Case> cases = {
        {"not set", nullptr},
        {"not a folder", [](const ScratchFolder &run) { test::writeFile(run.file("file"), "x"); return run.file("file"); }},
        {"missing", [](const ScratchFolder &run) { return run.file("missing"); }},
        {"its folder is open to others", [](const ScratchFolder &run) {
             ::mkdir(run.file("zelicon").c_str(), 0755);
             ::chmod(run.file("zelicon").c_str(), 0755);
             // The fault lies in the zelicon folder inside the returned path, not in the path
             // itself.
             return run.path();
         }},
        {"its folder is a link to a private one", [](const ScratchFolder &run) {
             ::mkdir(run.file("elsewhere").c_str(), 0700);
             ::mkdir(run.file("xdg").c_str(), 0700);
             ::symlink(run.file("elsewhere").c_str(), run.file("xdg/zelicon").c_str());
             // The link's target has mode 0700, so a check that followed the link would see
             // nothing wrong.
             return run.file("xdg");
         }},
    };
    // Root writes into any folder, so its unusable folder is another user's; anyone else's is one it
    // cannot write.
    if (other) {
        cases.push_back({"it belongs to another user", [&other](const ScratchFolder &run) {
                             ::mkdir(run.file("theirs").c_str(), 0700);
                             EXPECT_EQ(::chown(run.file("theirs").c_str(), other->first, other->second), 0);
                             return run.file("theirs");
                         }});
    } else {
        // Mode 0500 lets the owner list and enter the folder but not create zelicon in it.
        cases.push_back({"it cannot be written", [](const ScratchFolder &run) {
                             ::mkdir(run.file("locked").c_str(), 0500);
                             return run.file("locked");
                         }});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // Both scratch folders are new for each case, so no folder, lock file or socket carries
        // over to the next one.
        const ScratchFolder run;
        const ScopedFallbackParent fallback;
        const std::string xdg = c.xdg ? c.xdg(run) : std::string();
        const ScopedEnv env("XDG_RUNTIME_DIR", c.xdg ? xdg.c_str() : nullptr);
        std::string error;
        EXPECT_EQ(runtimeFolder(error), fallback.folder()) << error;
        EXPECT_EQ(modeOf(fallback.folder()), 0700u);
        // A mode of 0 means the path is missing, so there is nothing to look into. Elsewhere the
        // zelicon entry is absent (0), still 0755, or a link with its own mode; 0700 would mean it
        // was made or repaired there.
        if (c.xdg && modeOf(xdg) != 0)
            EXPECT_NE(modeOf(xdg + "/zelicon"), 0700u) << "nothing of ours is made in an unusable folder";

        // One instance per user still holds, and its hand-over server listens in the same folder.
        const InstanceLock first = InstanceLock::acquire("Mutex_Fallback");
        ASSERT_TRUE(first.isHeld()) << first.error();
        EXPECT_EQ(InstanceLock::acquire("Mutex_Fallback").state(), InstanceLock::State::HeldElsewhere);
        EXPECT_TRUE(std::filesystem::exists(fallback.folder() + "/Mutex_Fallback.lock"));
        HandoverServer server(QStringLiteral("Fallback"), {QStringLiteral("ddeServer")});
        ASSERT_TRUE(server.listen()) << server.lastError().toStdString();
        // The service name is put in lower case for the socket: Fallback gives fallback.sock.
        EXPECT_EQ(server.socketPath(), fallback.folder() + "/fallback.sock");
    }
}

TEST(InstanceLock, TheFallbackFolderIsNeverAnotherUsersNorOpenToOthers)
{
    const ScratchFolder run;
    // With the variable unset, only the fallback folder is left to try.
    const ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
    const auto other = anotherUser();
    struct Case {
        const char *fault;
        std::function<void(const std::string &fallback)> make;
    };
    std::vector<Case> cases = {
        {"open to others", [](const std::string &folder) {
             ::mkdir(folder.c_str(), 0755);
             ::chmod(folder.c_str(), 0755);
         }},
        {"a link to a private folder", [&run](const std::string &folder) {
             ::mkdir(run.file("private").c_str(), 0700);
             ::symlink(run.file("private").c_str(), folder.c_str());
         }},
    };
    if (other) {
        cases.push_back({"made by another user", [&other](const std::string &folder) {
                             ::mkdir(folder.c_str(), 0700);
                             EXPECT_EQ(::chown(folder.c_str(), other->first, other->second), 0);
                         }});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const ScopedFallbackParent fallback;
        c.make(fallback.folder());
        std::string error;
        EXPECT_TRUE(runtimeFolder(error).empty());
        // The message has to name the refused folder, so that the user can tell which one to look
        // at.
        EXPECT_NE(error.find(fallback.folder()), std::string::npos) << error;
        // Unavailable is kept apart from HeldElsewhere: no other instance is running, there is
        // just no place for a lock.
        EXPECT_EQ(InstanceLock::acquire("Mutex_Fallback").state(), InstanceLock::State::Unavailable);
    }
    // Comes after the loop, so the other cases have run by the time the test is marked as skipped.
    if (!other)
        GTEST_SKIP() << "the case of a folder made by another user needs root (chown to nobody)";
}

TEST(InstanceLock, SocketPathsAreNeverCut)
{
    std::string error;
    EXPECT_EQ(serviceSocketPath("/run/user/1000/zelicon", "Librarian", error), "/run/user/1000/zelicon/librarian.sock");
    // The path would be 101 bytes of folder plus 15 of "/librarian.sock", 116 in all, while a Unix
    // socket address on Linux holds 108. It has to fail, since a shortened path would name another
    // socket.
    EXPECT_TRUE(serviceSocketPath("/" + std::string(100, 'x'), "Librarian", error).empty());
    EXPECT_NE(error.find("too long"), std::string::npos);
    // A slash in the service name would lead out of the folder: /run/../x.sock is /x.sock.
    EXPECT_TRUE(serviceSocketPath("/run", "../x", error).empty());
}
