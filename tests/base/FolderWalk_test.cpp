/*
 * Tests listing and walking folders against real trees built in a scratch folder. The walk tests
 * record what the visitor sees, which fixes the order, the nesting and how a visitor or stop flag
 * ends a walk. Links, pipes and sockets are created on purpose to show which entries are left out.
 * The permission test needs a user bound by folder rights, so under root it does its listing in a
 * child process.
 */
#include "base/FolderWalk.h"

#include "TestSupport.h"

#include <filesystem>
#include <grp.h>
#include <optional>
#include <cerrno>
#include <map>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

// Puts one '>' per level of depth before the name, so a flat list of strings shows both the
// visiting order and the nesting. Entries directly in the root have depth 0 and get no mark.
std::vector<std::string> walkedNames(const std::string &root, WalkOptions options = {})
{
    std::vector<std::string> names;
    walkFolder(root, options, [&](const FolderEntry &e) {
        names.push_back(std::string(e.depth, '>') + e.name);
        return WalkStep::Continue;
    });
    return names;
}

// Binding creates the socket's file, and closing the descriptor does not remove it, so the entry
// is there for the walk. The function returns void because ASSERT_EQ leaves it with a plain
// return.
void makeSocket(const std::string &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);
}

// What readFolder says of `folder` to a user other than root, who reads any folder: as root it runs in a
// child process that has become "nobody". The errno, and whether any entry was listed; nothing when no
// such user can be had.
struct ListingSeen {
    int error = 0;
    bool anyEntry = false;
    // Lets EXPECT_EQ compare the error and the entry flag together.
    bool operator==(const ListingSeen &) const = default;
};
std::optional<ListingSeen> listingAsAUser(const std::string &folder)
{
    if (geteuid() != 0) {
        const FolderListing listing = readFolder(folder);
        return ListingSeen{listing.error, !listing.entries.empty()};
    }
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    // The ids are copied out before the fork, so the child needs no user lookup of its own.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Without clearing the extra groups, the child could keep rights that root's
        // groups give it.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(0x7F);
        const FolderListing listing = readFolder(folder);
        // The exit status is the only channel back to the parent: the low six bits carry the errno
        // and 0x40 says whether an entry was listed. Errno 13 with no entry gives 0x0D, and
        // success with entries gives 0x40. 0x7F is kept for a child that could not change its
        // user. _exit avoids running the test program's exit handlers a second time in the child.
        _exit((listing.error & 0x3F) | (listing.entries.empty() ? 0 : 0x40));
    }
    int status = 0;
    // A failed fork, a child ended by a signal and a failed change of user all count as no answer,
    // not as a listing error.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 0x7F)
        return std::nullopt;
    return ListingSeen{WEXITSTATUS(status) & 0x3F, (WEXITSTATUS(status) & 0x40) != 0};
}

} // namespace

TEST(FolderWalk, SortsIgnoringCaseAndVisitsFoldersBeforeTheirContent)
{
    ScratchFolder dir;
    test::writeFile(dir.file("b.ico"), "");
    test::writeFile(dir.file("A.icl"), "");
    test::writeFile(dir.file("a.icl"), "");
    std::filesystem::create_directories(dir.file("Sub/deeper"));
    test::writeFile(dir.file("Sub/x.exe"), "");
    test::writeFile(dir.file("Sub/deeper/y.dll"), "");
    test::writeFile(dir.file("c.ico"), "");
    // "Sub" comes after "c.ico" because case is ignored; by byte value it would stand before
    // "a.icl". Names equal but for case still have a fixed order, "A.icl" first. A folder's
    // content follows it directly, so ">>y.dll" comes before ">x.exe".
    const std::vector<std::string> expected = {"A.icl", "a.icl", "b.ico", "c.ico", "Sub", ">deeper", ">>y.dll", ">x.exe"};
    EXPECT_EQ(walkedNames(dir.path()), expected);
    // Without recursion the folder itself is still reported, just not entered.
    const std::vector<std::string> flat = {"A.icl", "a.icl", "b.ico", "c.ico", "Sub"};
    EXPECT_EQ(walkedNames(dir.path(), {.recursive = false}), flat);
}

TEST(FolderWalk, SkipsSymlinkLoopsSocketsAndPipes)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Sub"));
    test::writeFile(dir.file("Sub/icon.ico"), "");
    // "Sub/loop" leads back to the root, so a walk that followed folder links would not come to an
    // end by itself.
    std::filesystem::create_directory_symlink("..", dir.file("Sub/loop"));
    std::filesystem::create_directory_symlink(dir.path(), dir.file("self"));
    std::filesystem::create_symlink("Sub/icon.ico", dir.file("link.ico"));
    std::filesystem::create_symlink("missing", dir.file("dangling.ico"));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    makeSocket(dir.file("sock"));
    // A link to a regular file is kept under its own name. The folder links, the dangling link,
    // the pipe and the socket are missing.
    const std::vector<std::string> expected = {"link.ico", "Sub", ">icon.ico"};
    EXPECT_EQ(walkedNames(dir.path()), expected);
}

TEST(FolderWalk, OneLevelListingMayListAFolderLinkAsAFolder)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("Sub"));
    std::filesystem::create_directory_symlink("Sub", dir.file("link"));
    std::filesystem::create_symlink("missing", dir.file("dangling"));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::vector<std::pair<std::string, std::uint32_t>> listed;
    for (const FolderEntry &e : listFolder(dir.path(), nullptr, {.folderLinksAsFolders = true}))
        listed.emplace_back(e.name, e.attributes);
    // The link carries the same attribute word as a real folder, so a caller cannot tell them
    // apart by it. The dangling link and the pipe stay out even with the option.
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {{"link", kFolderAttribute},
                                                                         {"Sub", kFolderAttribute}};
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listFolder(dir.path()).size(), 1u) << "without the option the link is left out";
    EXPECT_EQ(walkedNames(dir.path()), std::vector<std::string>{"Sub"}) << "walks never follow links";
}

TEST(FolderWalk, AttributeWordFollowsTheConvention)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("folder"));
    test::writeFile(dir.file("plain"), "12345");
    test::writeFile(dir.file(".hidden"), "");
    test::writeFile(dir.file("locked"), "");
    chmod(dir.file("locked").c_str(), 0444);
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry &e : listFolder(dir.path()))
        byName[e.name] = e;
    EXPECT_EQ(byName["folder"].attributes, kFolderAttribute);
    EXPECT_TRUE(byName["folder"].isFolder());
    EXPECT_EQ(byName["plain"].attributes, kArchiveAttribute);
    EXPECT_EQ(byName["plain"].sizeBytes, 5u);
    EXPECT_FALSE(byName["plain"].isFolder());
    EXPECT_EQ(byName[".hidden"].attributes, kArchiveAttribute | kHiddenAttribute);
    // Root may write to the file in spite of mode 0444, so the read-only bit is expected just for
    // other users.
    if (geteuid() != 0) {
        EXPECT_EQ(byName["locked"].attributes, kArchiveAttribute | kReadOnlyAttribute);
    }
    // The convention itself: a folder with any further bit counts as a file; foreign bits are skipped.
    EXPECT_FALSE(isFolderAttributes(kFolderAttribute | kReadOnlyAttribute));
    // 0x3F sets the six lowest bits, and all of them count as known; 0x80 lies outside that set.
    EXPECT_TRUE(hasOnlyKnownAttributes(0x3F));
    EXPECT_FALSE(hasOnlyKnownAttributes(0x80));
}

TEST(FolderWalk, StopFlagAndVisitorEndTheWalk)
{
    ScratchFolder dir;
    for (const char *name : {"a", "b", "c", "d"})
        test::writeFile(dir.file(name), "");
    std::filesystem::create_directories(dir.file("e"));
    test::writeFile(dir.file("e/inner"), "");

    std::atomic<bool> stop{false};
    int seen = 0;
    // The visitor sets the flag during its second call and still returns Continue. No third entry
    // may follow, and the walk reports false because it was cut short.
    EXPECT_FALSE(walkFolder(dir.path(), {.stop = &stop}, [&](const FolderEntry &) {
        if (++seen == 2)
            stop = true;
        return WalkStep::Continue;
    }));
    EXPECT_EQ(seen, 2);

    std::vector<std::string> names;
    // Skipping a folder is not stopping: the walk still returns true. The five names are the four
    // files and "e" itself, without "inner".
    EXPECT_TRUE(walkFolder(dir.path(), {}, [&](const FolderEntry &e) {
        names.push_back(e.name);
        return e.isFolder() ? WalkStep::SkipFolder : WalkStep::Continue;
    }));
    EXPECT_EQ(names.size(), 5u) << "the skipped folder's content is not visited";
    EXPECT_FALSE(walkFolder(dir.path(), {}, [](const FolderEntry &) { return WalkStep::Stop; }));
}

TEST(FolderWalk, DeepTreeDoesNotUseTheCallStack)
{
    ScratchFolder dir;
    std::string path = dir.path();
    // Builds 200 nested folders. The outermost has depth 0, so the innermost has depth 199.
    for (int i = 0; i < 200; ++i)
        path += "/d";
    std::filesystem::create_directories(path);
    int deepest = 0;
    walkFolder(dir.path(), {}, [&](const FolderEntry &e) {
        deepest = std::max(deepest, e.depth);
        return WalkStep::Continue;
    });
    EXPECT_EQ(deepest, 199);
}

TEST(FolderWalk, UnreadableOrMissingFolderGivesNothing)
{
    EXPECT_TRUE(listFolder("/nonexistent-zelicon").empty());
    // True means that nothing stopped the walk, not that the folder existed; readFolder is what
    // gives the reason.
    EXPECT_TRUE(walkFolder("/nonexistent-zelicon", {}, [](const FolderEntry &) { return WalkStep::Continue; }));
}

TEST(FolderWalk, AListingSaysWhyItsFolderCouldNotBeRead)
{
    ScratchFolder dir;
    ::chmod(dir.path().c_str(), 0755);  // another user may reach what lies in it
    // Each folder gets a file, so a listing without entries must come from the error and not from
    // an empty folder.
    for (const char *folder : {"open", "closed", "names only"}) {
        std::filesystem::create_directory(dir.file(folder));
        test::writeFile(dir.file(folder) + "/a.ico", "x");
    }
    ::chmod(dir.file("open").c_str(), 0755);
    ::chmod(dir.file("closed").c_str(), 0000);      // no rights at all
    ::chmod(dir.file("names only").c_str(), 0444);  // names may be read, the entries not looked at
    struct Case {
        const char *fault;
        std::string folder;
        ListingSeen seen;
    };
    // Mode 0444 lets the names be read but not the entries behind them. That has to come back as
    // EACCES with no entries, since a success would look like an empty folder.
    const Case cases[] = {
        {"a folder that may be read", dir.file("open"), {0, true}},
        {"no rights to the folder", dir.file("closed"), {EACCES, false}},
        {"names without the right to search", dir.file("names only"), {EACCES, false}},
        {"no such folder", dir.file("gone"), {ENOENT, false}},
        {"a file, not a folder", dir.file("open/a.ico"), {ENOTDIR, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::optional<ListingSeen> seen = listingAsAUser(c.folder);
        if (!seen)
            GTEST_SKIP() << "as root, the listing of another user needs the user \"nobody\"";
        EXPECT_EQ(*seen, c.seen);
    }
    ::chmod(dir.file("closed").c_str(), 0755);
    ::chmod(dir.file("names only").c_str(), 0755);
}
