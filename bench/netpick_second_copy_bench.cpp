// A second copy of Netpick while one runs: from its start until it has ended, with a page's path to hand
// over and without arguments. Whole processes: the first copy is the real program, offscreen, without the
// engine's sandbox, with HOME, the XDG folders and the data folder in a private scratch folder; each
// iteration starts the program again and waits for its end.

#include "base/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace zelicon {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = ZELICON_PROGRAM_DIR "/Netpick";
constexpr auto kStartLimit = std::chrono::minutes(2);

// The environment of every copy: this one's, with the scratch folders in place of the user's.
std::vector<std::string> environmentIn(const std::string &home)
{
    const std::vector<std::pair<std::string, std::string>> own = {
        {"QT_QPA_PLATFORM", "offscreen"},           {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
        {"HOME", home},                             {"XDG_CONFIG_HOME", home + "/config"},
        {"XDG_DATA_HOME", home + "/data"},          {"XDG_CACHE_HOME", home + "/cache"},
        {"XDG_RUNTIME_DIR", home + "/runtime"},     {"ZELICON_HOME", home + "/zelicon"}};
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        bool replaced = false;
        for (const auto &[name, value] : own)
            replaced = replaced || line.rfind(name + "=", 0) == 0;
        if (!replaced)
            env.push_back(line);
    }
    for (const auto &[name, value] : own)
        env.push_back(name + "=" + value);
    return env;
}

pid_t startCopy(const std::vector<std::string> &env, const std::vector<std::string> &arguments)
{
    std::vector<char *> argv = {const_cast<char *>(kProgram.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &line : env)
        envp.push_back(const_cast<char *>(line.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, kProgram.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// The exit code of `pid` once it has ended; -1 when it was killed by a signal.
int waitForEnd(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runSecondCopies(benchmark::State &state, const std::vector<std::string> &arguments)
{
    static int runs = 0;
    const std::string home = TempFolder::path() + "/home-" + std::to_string(++runs);
    for (const char *folder : {"/config", "/data", "/cache", "/runtime", "/zelicon"})
        fs::create_directories(home + folder);
    ::chmod((home + "/runtime").c_str(), 0700);
    const std::string page = home + "/page.html";
    std::ofstream(page) << "<title>Page</title>";
    std::vector<std::string> handed = arguments;
    for (std::string &argument : handed)
        if (argument == "PAGE")
            argument = page;

    const std::vector<std::string> env = environmentIn(home);
    const pid_t first = startCopy(env, {});
    if (first < 0) {
        state.SkipWithError("Netpick did not start");
        return;
    }
    // The first copy serves once its hand-over socket is there.
    const std::string socket = home + "/runtime/zelicon/netpick.sock";
    const auto started = std::chrono::steady_clock::now();
    while (!fs::exists(socket) && std::chrono::steady_clock::now() - started < kStartLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(socket)) {
        state.SkipWithError("the first copy never served");
    } else {
        for (auto _ : state) {
            const auto begun = std::chrono::steady_clock::now();
            const pid_t second = startCopy(env, handed);
            const int code = second < 0 ? -1 : waitForEnd(second);
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
            if (code != 0) {
                state.SkipWithError("the second copy did not end with 0");
                break;
            }
        }
    }
    ::kill(first, SIGTERM);
    waitForEnd(first);
}

void BM_SecondCopyHandsOverAPageAndEnds(benchmark::State &state) { runSecondCopies(state, {"PAGE"}); }
void BM_SecondCopyWithoutArgumentsEnds(benchmark::State &state) { runSecondCopies(state, {}); }

BENCHMARK(BM_SecondCopyHandsOverAPageAndEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SecondCopyWithoutArgumentsEnds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace zelicon
