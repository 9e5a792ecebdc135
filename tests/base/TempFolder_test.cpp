/*
 * Follows the process's private temporary folder from creation, with unique file names inside, to
 * its removal. Forked children act out a crash and a normal exit with TMPDIR set to a scratch
 * folder. In between, removeStale must tell a dead process's folder from a live one's and from an
 * unrelated name.
 */
#include "base/TempFolder.h"

#include "TestSupport.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

TEST(TempFolder, PrivateFolderWithUniqueNames)
{
    const std::string folder = TempFolder::path();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder would fail the check below.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TempFolder::path(), folder) << "one folder per process";
    const std::string a = TempFolder::newFileName("drag", ".ico");
    // The first file exists before the second name is asked for.
    test::writeFile(a, "");
    const std::string b = TempFolder::newFileName("drag", ".ico");
    EXPECT_NE(a, b);
    EXPECT_EQ(std::filesystem::path(a).parent_path(), folder);
}

TEST(TempFolder, RemovedAtExitAndStaleFoldersOfDeadProcessesRemoved)
{
    ScratchFolder parent;
    // A child process makes its folder and dies without cleaning up (as after a crash).
    const pid_t child = fork();
    if (child == 0) {
        setenv("TMPDIR", parent.path().c_str(), 1);
        const std::string folder = TempFolder::path();
        test::writeFile(folder + "/left", "");
        _exit(0);  // no exit handlers: the folder stays
    }
    int status = 0;
    // A dead child keeps its process ID until it is waited for, so this comes before removeStale.
    waitpid(child, &status, 0);
    // A folder of a process that is alive (this one) must stay.
    const std::string alive = parent.file("zelicon-" + std::to_string(getuid()) + "-" + std::to_string(getpid()) + "-abc");
    std::filesystem::create_directory(alive);
    test::writeFile(parent.file("zelicon-unrelated"), "");

    // The three are the dead child's folder, the live one and the unrelated file; only the first
    // may go.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent.path()), {}), 3);
    EXPECT_EQ(TempFolder::removeStale(parent.path()), 1);
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(parent.file("zelicon-unrelated")));

    // A normal exit removes the folder.
    const pid_t second = fork();
    if (second == 0) {
        setenv("TMPDIR", parent.path().c_str(), 1);
        test::writeFile(TempFolder::path() + "/x", "");
        // Unlike _exit, this runs the exit handlers.
        std::exit(0);
    }
    waitpid(second, &status, 0);
    // The same two entries as before remain, so the second child left nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(parent.path()), {}), 2);
}
