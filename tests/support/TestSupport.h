#pragma once
// Helpers shared by the test programs: fixture paths, scratch folders and outside tools used as oracles.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelicon::test {

// How long a test waits for something that must happen: a window, a process's answer, a page, a worker's
// report. A loaded machine with two cores may take many seconds for what an idle one does at once, so the
// bound is generous; it only ends a test whose event never comes, and a test that passes never waits it out.
inline constexpr int kEventWaitMs = 120000;

// Processes events until `condition` holds or `timeoutMs` pass; whether it holds.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kEventWaitMs);

// The path of a committed fixture below tests/data.
std::string dataPath(const std::string &name);

// A fresh folder for one test, removed with its content when the object goes. One that the settings, saved
// when the process ends, make again is removed once more after them (see sweepScratchFoldersAtExit).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// To be called first thing in a test program's main: the scratch folders removed during the run are removed
// again as the process ends, after the settings object has saved itself into the first of them.
void sweepScratchFoldersAtExit();

// Whether an outside program is on the PATH.
bool hasTool(const std::string &program);

struct ToolResult {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};
// Runs an outside program with an argument list (no shell) and waits up to `timeoutMs` for it to end.
ToolResult runTool(const std::string &program, const std::vector<std::string> &arguments, int timeoutMs = kEventWaitMs);

// Builds a resource-only Windows library with binutils-mingw-w64 (windres and ld for `arch`, "i686" or
// "x86_64"): one icon group per line of `iconLines` ("1 ICON \"/path/x.ico\"", "NAME ICON \"…\""). The
// path of the library, or empty with `error` set when a tool failed.
std::string buildIconLibrary(const ScratchFolder &dir, const std::string &arch, const std::vector<std::string> &iconLines,
                             const std::string &fileName, std::string &error);

void writeFile(const std::string &path, const std::string &content);
std::string readFile(const std::string &path);

} // namespace zelicon::test

// Skips the test visibly when an oracle tool is missing; it never passes silently.
// Skips the test visibly when the tools of buildIconLibrary are missing.
#define ZELICON_REQUIRE_WINDRES(arch)                                                                  \
    do {                                                                                               \
        ZELICON_REQUIRE_TOOL(std::string(arch) + "-w64-mingw32-windres");                              \
        ZELICON_REQUIRE_TOOL(std::string(arch) + "-w64-mingw32-ld");                                   \
        ZELICON_REQUIRE_TOOL("cpp");                                                                   \
    } while (0)

#define ZELICON_REQUIRE_TOOL(program)                                                                  \
    do {                                                                                               \
        if (!::zelicon::test::hasTool(program))                                                        \
            GTEST_SKIP() << "oracle tool \"" << (program) << "\" is not installed (scripts/setup-debian.sh)"; \
    } while (0)
