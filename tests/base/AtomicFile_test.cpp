#include "base/AtomicFile.h"

#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

namespace {

mode_t modeOf(const std::string &path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::size_t entryCount(const std::string &folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

bool runningAsRoot() { return geteuid() == 0; }

} // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    ScratchFolder dir;
    const std::string path = dir.file("lib.icl");
    test::writeFile(path, "old content that is longer");
    chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, asBytes(std::string("new")), error)) << error;
    EXPECT_EQ(test::readFile(path), "new");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(entryCount(dir.path()), 1u) << "no temporary file is left behind";
}

TEST(AtomicFile, NewFileGetsTheUsualMode)
{
    ScratchFolder dir;
    const std::string path = dir.file("new.ico");
    std::string error;
    const mode_t old = umask(022);
    ASSERT_TRUE(writeFileAtomically(path, asBytes(std::string("x")), error)) << error;
    umask(old);
    EXPECT_EQ(modeOf(path), 0644u);
}

TEST(AtomicFile, SymbolicLinkStaysAndItsTargetIsReplaced)
{
    ScratchFolder dir;
    test::writeFile(dir.file("real.ini"), "a");
    std::filesystem::create_symlink("real.ini", dir.file("link.ini"));
    std::string error;
    ASSERT_TRUE(writeFileAtomically(dir.file("link.ini"), asBytes(std::string("b")), error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(test::readFile(dir.file("real.ini")), "b");
}

TEST(AtomicFile, FailedSaveIntoReadOnlyFolderKeepsOldFile)
{
    if (runningAsRoot())
        GTEST_SKIP() << "root writes into read-only folders; the full-disk case below covers a failed save";
    ScratchFolder dir;
    const std::string path = dir.file("keep.ini");
    test::writeFile(path, "precious");
    chmod(dir.path().c_str(), 0555);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, asBytes(std::string("lost")), error));
    EXPECT_NE(error.find("keep.ini"), std::string::npos) << error;
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(test::readFile(path), "precious");
}

TEST(AtomicFile, WriteErrorKeepsOldFileByteIdentical)
{
    // A file-size limit makes the kernel refuse the write half way, as a full disk would.
    ScratchFolder dir;
    const std::string path = dir.file("lib.icl");
    const std::string original(5000, '\x5A');
    test::writeFile(path, original);

    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 8192;
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool saved = writeFileAtomically(path, asBytes(std::string(100000, 'n')), error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("lib.icl"), std::string::npos) << error;
    EXPECT_EQ(test::readFile(path), original);
    EXPECT_EQ(entryCount(dir.path()), 1u) << "the temporary file is removed";
}

TEST(AtomicFile, FullFileSystemLeavesOldFileByteIdentical)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to mount a tiny tmpfs";
    ScratchFolder dir;
    const std::string mountPoint = dir.file("small");
    std::filesystem::create_directory(mountPoint);
    const auto mounted = test::runTool("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint});
    if (mounted.exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << mounted.errors;
    const std::string path = mountPoint + "/lib.icl";
    const std::string original(20000, '\x33');
    test::writeFile(path, original);
    std::string error;
    const bool saved = writeFileAtomically(path, asBytes(std::string(200000, 'n')), error);
    const std::string after = test::readFile(path);
    const auto leftover = entryCount(mountPoint);
    test::runTool("umount", {mountPoint});
    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(after, original);
    EXPECT_EQ(leftover, 1u) << "the temporary file is removed";
}

TEST(AtomicFile, MissingFolderIsReported)
{
    std::string error;
    EXPECT_FALSE(writeFileAtomically("/nonexistent-folder-zelicon/x.ini", asBytes(std::string("x")), error));
    EXPECT_NE(error.find("/nonexistent-folder-zelicon/x.ini"), std::string::npos);
}

TEST(ReadWholeFile, ReadsFilesAndRefusesFoldersAndOversizedFiles)
{
    ScratchFolder dir;
    test::writeFile(dir.file("a"), "abc");
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(readWholeFile(dir.file("a"), bytes, error));
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_FALSE(readWholeFile(dir.path(), bytes, error));
    EXPECT_FALSE(readWholeFile(dir.file("a"), bytes, error, 2));
    EXPECT_FALSE(readWholeFile(dir.file("missing"), bytes, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

namespace {

TEST(AtomicFile, ABatchStillReplacesAtomicallyAndFlushesOnce)
{
    ScratchFolder dir;
    const std::string path = dir.file("page.htm");
    test::writeFile(path, "old");
    std::string error;
    {
        const BatchedFlush batch;
        ASSERT_TRUE(writeFileAtomically(path, asBytes(std::string("new")), error)) << error;
        EXPECT_FALSE(writeFileAtomically(dir.file("missing/x.htm"), asBytes(std::string("x")), error));
    }
    EXPECT_EQ(test::readFile(path), "new");
    EXPECT_EQ(entryCount(dir.path()), 1u) << "no temporary file is left";
    EXPECT_TRUE(flushFileSystem(dir.path(), error)) << error;
    EXPECT_FALSE(flushFileSystem(dir.file("missing"), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

} // namespace

TEST(AtomicFile, GatheredWriteJoinsManyPartsInOrder)
{
    // More parts than one gathered write takes, empty ones among them, and parts of many sizes.
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(i % 7 == 0 ? std::string() : std::string(std::size_t(i % 50 + 1), char('a' + i % 26)));
        expected += texts.back();
    }
    texts.push_back(std::string(std::size_t(3) << 20, 'z'));
    expected += texts.back();
    std::vector<ByteView> parts;
    for (const std::string &text : texts)
        parts.push_back(asBytes(text));
    ScratchFolder dir;
    AtomicFile file(dir.file("joined"));
    ASSERT_TRUE(file.open() && file.write(parts) && file.write(asBytes(std::string("!"))) && file.commit()) << file.error();
    EXPECT_EQ(test::readFile(dir.file("joined")), expected + "!");
}

TEST(AtomicFile, CopiesRangesOfAnotherFile)
{
    ScratchFolder dir;
    const std::string source = "0123456789abcdefghij";
    test::writeFile(dir.file("source"), source);
    SharedBytes mapped;
    std::string error;
    ASSERT_TRUE(SharedBytes::mapFile(dir.file("source"), mapped, error)) << error;
    const FilePlace from = *mapped.filePlace();
    AtomicFile file(dir.file("copy"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(asBytes(std::string("<"))));
    ASSERT_TRUE(file.copyFrom(FilePlace{from.fd, 10}, 6));
    ASSERT_TRUE(file.write(asBytes(std::string("|"))));
    ASSERT_TRUE(file.copyFrom(from, 3));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(test::readFile(dir.file("copy")), "<abcdef|012");

    AtomicFile past(dir.file("past"));
    ASSERT_TRUE(past.open());
    EXPECT_FALSE(past.copyFrom(FilePlace{from.fd, 15}, 10)) << "the source is shorter than asked";
    EXPECT_FALSE(past.error().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("past")));
}

TEST(AtomicFile, ManyMegabytesCopiedAndWrittenArriveWhole)
{
    // More than the bytes sent to disk at a time, through both ways of writing, at odd offsets.
    ScratchFolder dir;
    std::string source(std::size_t(21) << 20, '\0');
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = char((i * 2654435761u) >> 13);
    test::writeFile(dir.file("source"), source);
    SharedBytes mapped;
    std::string error;
    ASSERT_TRUE(SharedBytes::mapFile(dir.file("source"), mapped, error)) << error;
    const FilePlace from = *mapped.filePlace();
    const std::string written(std::size_t(9) << 20 | 7, 'w');
    AtomicFile file(dir.file("copy"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.copyFrom(FilePlace{from.fd, 5}, source.size() - 9));
    ASSERT_TRUE(file.write(asBytes(written)));
    ASSERT_TRUE(file.copyFrom(from, 3));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(test::readFile(dir.file("copy")) == source.substr(5, source.size() - 9) + written + source.substr(0, 3));
}

TEST(AtomicFile, TheReplacedFileIsLetGoOf)
{
    // A large replaced file is let go of after the save returns, a small one at once; every one is, or the
    // old versions would keep their space on the disk as long as the program runs.
    ScratchFolder dir;
    const std::string path = dir.file("lib.icl");
    test::writeFile(path, "first");
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const auto before = openFiles();
    std::string error;
    std::string content;
    for (int i = 0; i < 6; ++i) {
        content = "save " + std::to_string(i) + std::string(i % 2 ? std::size_t(9) << 20 : 0, '.');
        ASSERT_TRUE(writeFileAtomically(path, asBytes(content), error)) << error;
    }
    EXPECT_TRUE(test::readFile(path) == content);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (openFiles() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(entryCount(dir.path()), 1u);
}
