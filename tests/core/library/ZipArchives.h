#pragma once
// The zip archives of tests/data/zip/make_test_zips.py, made once per test program into a scratch folder
// (the bomb would be 300 KB to commit), the reasons the hostile ones are refused, and a listing of a folder tree to show that nothing was written
// outside a target folder.

#include "TestSupport.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace zelicon::test {

class ZipArchives {
public:
    // The folder holding the archives; empty with `error` set when python3 or the script failed.
    static const std::string &folder(std::string &error)
    {
        static std::unique_ptr<ScratchFolder> made;
        static std::string failure;
        if (!made) {
            made = std::make_unique<ScratchFolder>();
            const ToolResult run = runTool("python3", {dataPath("zip/make_test_zips.py"), made->path()}, 120000);
            if (run.exitCode != 0)
                failure = "make_test_zips.py failed: " + run.errors;
        }
        error = failure;
        static const std::string none;
        return failure.empty() ? made->path() : none;
    }
    static std::string path(const std::string &name)
    {
        std::string error;
        return folder(error) + "/" + name;
    }
};

// The hostile archives of the script, each with the reason the extractor refuses it.
struct HostileArchive {
    const char *archive;
    const char *reason;
};
inline constexpr HostileArchive kHostileArchives[] = {
    {"dotdot.zip", "entry [../../evil.icl] lies outside the archive's folder"},
    {"absolute.zip", "entry [/abs/x.icl] lies outside the archive's folder"},
    {"drive.zip", "entry [C:/x.icl] lies outside the archive's folder"},
    {"backdots.zip", "entry [sub/../../x.icl] lies outside the archive's folder"},
    {"symlink.zip", "entry [link.icl] is a link"},
    {"many.zip", "more than 10000 entries"},
    {"bomb.zip", "entry [bomb.icl] unpacks to more than 256 MB"},
    {"cut.zip", "Unrecognized archive format"},               // libarchive's own texts
    {"encrypted.zip", "Passphrase required for this entry"},
};

// Every path below `root` (links listed as themselves, never followed), except those below `skip`.
inline std::set<std::string> treeBelow(const std::string &root, const std::string &skip = {})
{
    namespace fs = std::filesystem;
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (!skip.empty() && path.starts_with(skip)) {
            it.disable_recursion_pending();
            continue;
        }
        paths.insert(path);
    }
    return paths;
}

} // namespace zelicon::test

// Skips visibly when python3 is missing; fails when the script does.
#define ZELICON_REQUIRE_TEST_ZIPS()                                                                    \
    do {                                                                                               \
        ZELICON_REQUIRE_TOOL("python3");                                                               \
        std::string zipError;                                                                          \
        ASSERT_FALSE(::zelicon::test::ZipArchives::folder(zipError).empty()) << zipError;              \
    } while (0)
