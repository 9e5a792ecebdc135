#include "base/AppPaths.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;

using zelicon::test::ScopedEnv;
using zelicon::test::ScopedProgramFolder;

TEST(AppPaths, ProgramFolderIsTheExecutablesFolder)
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    EXPECT_EQ(AppPaths::programFolder(), std::filesystem::path(std::string(buffer, n)).parent_path().string());
}

TEST(AppPaths, DataFolderChoice)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir.file("prog"));
    ScopedProgramFolder program(dir.file("prog"));
    {
        ScopedEnv home("ZELICON_HOME", (dir.path() + "/override/").c_str());
        EXPECT_EQ(AppPaths::dataFolder(), dir.file("override")) << "ZELICON_HOME wins";
    }
    ScopedEnv noHome("ZELICON_HOME", nullptr);
    EXPECT_EQ(AppPaths::dataFolder(), dir.file("prog")) << "a writable program folder";
    // A program folder that cannot be written (one that is missing stands in for it: root writes anywhere).
    ScopedProgramFolder readOnly(dir.file("missing"));
    {
        ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg").c_str());
        EXPECT_EQ(AppPaths::dataFolder(), dir.file("xdg/zelicon"));
    }
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv userHome("HOME", dir.file("home").c_str());
    EXPECT_EQ(AppPaths::dataFolder(), dir.file("home/.local/share/zelicon"));
}

TEST(AppPaths, FindsFixedNamesIgnoringCase)
{
    ScratchFolder dir;
    test::writeFile(dir.file("favorties.ICL"), "");
    test::writeFile(dir.file("Exact.ini"), "");
    test::writeFile(dir.file("exact.INI"), "");
    EXPECT_EQ(AppPaths::findIgnoringCase(dir.path(), "Favorties.icl"), dir.file("favorties.ICL"));
    EXPECT_EQ(AppPaths::findIgnoringCase(dir.path(), "exact.INI"), dir.file("exact.INI")) << "exact spelling first";
    EXPECT_EQ(AppPaths::findIgnoringCase(dir.path(), "EXACT.ini"), dir.file("Exact.ini")) << "else first sorted";
    EXPECT_EQ(AppPaths::findIgnoringCase(dir.path(), "missing"), "");

    ScopedProgramFolder program(dir.path());
    ScopedEnv home("ZELICON_HOME", dir.path().c_str());
    EXPECT_EQ(AppPaths::programFile("FAVORTIES.icl"), dir.file("favorties.ICL"));
    EXPECT_EQ(AppPaths::dataFile("zeliconpro.ini"), dir.file("zeliconpro.ini")) << "a missing file keeps its name";
}
