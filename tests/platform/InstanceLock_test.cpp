#include "platform/InstanceLock.h"
#include "platform/RuntimeFolder.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScopedEnv;
using zelicon::test::ScratchFolder;

TEST(InstanceLock, OneHolderAtATimeUntilItGoes)
{
    const ScratchFolder run;
    const ScopedEnv env("XDG_RUNTIME_DIR", run.path().c_str());
    {
        const InstanceLock first = InstanceLock::acquire("Mutex_Test");
        ASSERT_TRUE(first.isHeld()) << first.error();
        EXPECT_EQ(InstanceLock::acquire("Mutex_Test").state(), InstanceLock::State::HeldElsewhere);
        EXPECT_TRUE(InstanceLock::acquire("Mutex_Other").isHeld());
    }
    InstanceLock moved = InstanceLock::acquire("Mutex_Test");
    ASSERT_TRUE(moved.isHeld());
    const InstanceLock keeper = std::move(moved);
    EXPECT_TRUE(keeper.isHeld());
    EXPECT_FALSE(moved.isHeld());  // a moved-from lock says it holds nothing
    EXPECT_EQ(InstanceLock::acquire("Mutex_Test").state(), InstanceLock::State::HeldElsewhere);
}

TEST(InstanceLock, RuntimeFolderIsMadePrivateAndRefusedOtherwise)
{
    const ScratchFolder run;
    const ScopedEnv env("XDG_RUNTIME_DIR", run.path().c_str());
    std::string error;
    const std::string folder = runtimeFolder(error);
    ASSERT_EQ(folder, run.file("zelicon")) << error;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_TRUE(runtimeFolder(error).empty());
    EXPECT_EQ(InstanceLock::acquire("Mutex_Test").state(), InstanceLock::State::Unavailable);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    // A link in the folder's place is not the folder, even when it points at a private one.
    const ScratchFolder other;
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    ASSERT_EQ(::symlink(other.path().c_str(), folder.c_str()), 0);
    EXPECT_TRUE(runtimeFolder(error).empty());
}

TEST(InstanceLock, SocketPathsAreNeverCut)
{
    std::string error;
    EXPECT_EQ(serviceSocketPath("/run/user/1000/zelicon", "Librarian", error), "/run/user/1000/zelicon/librarian.sock");
    EXPECT_TRUE(serviceSocketPath("/" + std::string(100, 'x'), "Librarian", error).empty());
    EXPECT_NE(error.find("too long"), std::string::npos);
    EXPECT_TRUE(serviceSocketPath("/run", "../x", error).empty());
}
