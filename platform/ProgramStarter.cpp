#include "platform/ProgramStarter.h"

#include "base/RetryOnInterrupt.h"
#include "base/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelicon {

namespace {

// Starts the program as a grandchild in a session of its own, so that it outlives this process and is
// never left for it to reap. The arguments are handed to the kernel as the bytes they are: a file name need
// not be UTF-8. Between fork and exec the children call only async-signal-safe functions; a failed exec
// sends its errno back through a pipe that a successful exec closes.
class DetachedStarter final : public ProgramStarter {
public:
    bool start(const std::string &program, const std::vector<std::string> &arguments, std::string &error) override
    {
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return failed(program, errno, error);
        UniqueFd readEnd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        const pid_t child = ::fork();
        if (child < 0)
            return failed(program, errno, error);
        if (child == 0)
            runGrandchild(program.c_str(), argv.data(), ends[1]);
        writeEnd.reset();
        int status = 0;
        retryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
        int childError = 0;
        const ssize_t got = retryOnInterrupt([&] { return ::read(readEnd.get(), &childError, sizeof childError); });
        if (got == sizeof childError)
            return failed(program, childError, error);
        return true;
    }

private:
    [[noreturn]] static void runGrandchild(const char *program, char *const argv[], int errorEnd)
    {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(program, argv);
            const int code = errno;
            [[maybe_unused]] const ssize_t written = ::write(errorEnd, &code, sizeof code);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int code = errno;
            [[maybe_unused]] const ssize_t written = ::write(errorEnd, &code, sizeof code);
        }
        ::_exit(0);
    }

    static bool failed(const std::string &program, int code, std::string &error)
    {
        error = "\"" + program + "\" could not be started: " + std::strerror(code);
        return false;
    }
};

DetachedStarter g_detached;
ProgramStarter *g_starter = &g_detached;

} // namespace

ProgramStarter *setProgramStarter(ProgramStarter *starter)
{
    ProgramStarter *previous = g_starter == &g_detached ? nullptr : g_starter;
    g_starter = starter ? starter : &g_detached;
    return previous;
}

bool isRunnableFile(const std::string &path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool startProgram(const std::string &program, const std::vector<std::string> &arguments, std::string &error)
{
    if (!isRunnableFile(program)) {
        error = "\"" + program + "\" is not a program file";
        return false;
    }
    return g_starter->start(program, arguments, error);
}

} // namespace zelicon
