// The program starter: which files it starts, and that a real start passes every argument as it is,
// detached, without a shell.

#include "platform/ProgramStarter.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <filesystem>

namespace zelicon {
namespace {

namespace fs = std::filesystem;

TEST(ProgramStarter, StartsOnlyRunnableFiles)
{
    test::ScratchFolder dir;
    test::writeFile(dir.file("plain"), "#!/bin/sh\n");
    // The modes are set explicitly, so that the cases do not depend on the umask or on how
    // writeFile() creates a file.
    fs::permissions(dir.file("plain"), fs::perms::owner_read | fs::perms::owner_write);
    test::writeFile(dir.file("runnable"), "#!/bin/sh\n");
    fs::permissions(dir.file("runnable"), fs::perms::owner_all);
    fs::create_directories(dir.file("folder"));
    // On a folder the execute bit means permission to enter, so a check of that bit alone would
    // accept it; the file type has to be looked at too.
    fs::permissions(dir.file("folder"), fs::perms::owner_all);
    struct Case {
        const char *fault;
        std::string path;
        bool runnable;
    };
    const Case cases[] = {
        {"a missing file", dir.file("missing"), false},
        {"a file without execute permission", dir.file("plain"), false},
        {"a folder", dir.file("folder"), false},
        {"an empty path", "", false},
        {"a script that may run", dir.file("runnable"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(isRunnableFile(c.path), c.runnable);
        std::string error;
        if (!c.runnable) {
            EXPECT_FALSE(startProgram(c.path, {}, error));
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ProgramStarter, ArgumentsArriveAsTheyAre)
{
    test::ScratchFolder dir;
    // The blank in the script's name shows that the program path is not split either.
    const std::string script = dir.file("record me");
    const std::string record = dir.file("record");
    // The script writes to a .part file and renames it at the end. The record thus appears
    // complete, and the wait below cannot read half of it.
    test::writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done > '" + record + ".part'\nmv '" +
                                record + ".part' '" + record + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    std::string error;
    // A file name need not be UTF-8: its bytes arrive unchanged.
    ASSERT_TRUE(startProgram(script, {"-sc", "a b", "$HOME;`id`", "", "bad\xFFname.exe"}, error)) << error;
    // The program runs detached, so its record is the only sign that it is done; the time limit
    // keeps a failed start from hanging the test.
    QElapsedTimer clock;
    clock.start();
    while (!fs::exists(record) && clock.elapsed() < test::kEventWaitMs)
        QThread::msleep(20);
    // The brackets show where each argument begins and ends, so the empty fourth one is visible as
    // <>. A shell would have replaced $HOME and run id.
    EXPECT_EQ(test::readFile(record), "<-sc><a b><$HOME;`id`><><bad\xFFname.exe>");
}

} // namespace
} // namespace zelicon
