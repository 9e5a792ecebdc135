#include "qvgraph/MetafileChild.h"

#include "base/RetryOnInterrupt.h"
#include "base/UniqueFd.h"

#include <QGuiApplication>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

extern char **environ;

#if defined(__SANITIZE_ADDRESS__)
#define QVGRAPH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVGRAPH_SANITIZED 1
#endif
#endif
#ifndef QVGRAPH_SANITIZED
#define QVGRAPH_SANITIZED 0
#endif

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;
using zelicon::ByteWriter;
using zelicon::Bytes;
using zelicon::UniqueFd;
using zelicon::retryOnInterrupt;

namespace {

constexpr const char *kReaderProgram = "MetafileReader";
// The answer: the code, then for a drawing the body's fields, its whole palette and its pixels.
constexpr std::size_t kAnswerHeadBytes = 4 + 11 * 4 + 256 * 4 + 8;
constexpr std::uint64_t kMaxAnswerBytes = kAnswerHeadBytes + std::uint64_t(kMaxPixels) * 4;

const char *argumentOf(MetafileKind kind) { return kind == MetafileKind::Windows ? "WMF" : "EMF"; }

// The reader program beside this library (the programs' folder, in a build and installed alike).
const std::string &readerPath()
{
    static const std::string path = [] {
        Dl_info info {};
        if (dladdr(reinterpret_cast<void *>(&drawInChild), &info) == 0 || info.dli_fname == nullptr)
            return std::string();
        std::error_code error;
        const auto library = std::filesystem::absolute(info.dli_fname, error);
        return error ? std::string() : (library.parent_path() / kReaderProgram).string();
    }();
    return path;
}

} // namespace

// --- the answer on the wire ------------------------------------------------------------------------------

Bytes metafileAnswer(int code, const ImageBody &body)
{
    ByteWriter out;
    out.u32le(std::uint32_t(code));
    if (code != kOk)
        return out.take();
    for (const std::int32_t v : {body.width, body.height, body.bitCount, body.rowOrder})
        out.i32le(v);
    for (const std::uint32_t v : {body.redMask, body.greenMask, body.blueMask, body.alphaMask})
        out.u32le(v);
    out.i32le(body.transparentColour);
    out.i32le(body.paletteCount);
    out.i32le(0);
    for (const std::uint32_t entry : body.palette)
        out.u32le(entry);
    out.u64le(body.pixels.size());
    out.reserve(body.pixels.size());
    out.bytes(zelicon::asBytes(body.pixels.data(), body.pixels.size()));
    return out.take();
}

int readMetafileAnswer(ByteView answer, INFOSTR &record)
{
    ByteReader in(answer);
    std::uint32_t code = 0;
    if (!in.u32le(code))
        return kBadImage;
    if (code != kOk)
        return code <= kFileTypeNotSupported ? int(code) : kBadImage;
    std::int32_t width = 0, height = 0, bitCount = 0, rowOrder = 0, transparent = 0, paletteCount = 0, reserved = 0;
    std::uint32_t masks[4] = {};
    if (!in.i32le(width) || !in.i32le(height) || !in.i32le(bitCount) || !in.i32le(rowOrder))
        return kBadImage;
    for (std::uint32_t &mask : masks)
        if (!in.u32le(mask))
            return kBadImage;
    if (!in.i32le(transparent) || !in.i32le(paletteCount) || !in.i32le(reserved) || paletteCount < 0 || paletteCount > 256)
        return kBadImage;
    INFOSTR drawn;
    for (std::uint32_t &entry : drawn.palette)
        if (!in.u32le(entry))
            return kBadImage;
    std::uint64_t pixelBytes = 0;
    if (!in.u64le(pixelBytes) || checkImageSize(width, height) != kOk || !drawn.allocate(width, height, bitCount) ||
        pixelBytes != drawn.pixels.size() || !in.copy(std::as_writable_bytes(std::span(drawn.pixels))) || !in.atEnd())
        return kBadImage;
    drawn.rowOrder = rowOrder;
    drawn.redMask = masks[0], drawn.greenMask = masks[1], drawn.blueMask = masks[2], drawn.alphaMask = masks[3];
    drawn.transparentColour = transparent;
    drawn.paletteCount = paletteCount;
    record = std::move(drawn);
    return kOk;
}

namespace {

// --- the caller's side -----------------------------------------------------------------------------------

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// A descriptor that becomes readable when the process ends. Through the system call: the C library's
// header declares its wrapper outside extern "C".
int processEndDescriptor(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// A started child: killed and reaped when it goes, unless its end was waited for.
class Child {
public:
    explicit Child(pid_t pid) : m_pid(pid), m_ended(processEndDescriptor(pid)) {}
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            retryOnInterrupt([&] { return ::waitpid(m_pid, &status, 0); });
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Waits until the child has ended or the deadline has passed: its wait status, or -1 (then it is killed).
    int waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        pollfd ended {m_ended.get(), POLLIN, 0};
        const int ready = m_ended ? retryOnInterrupt([&] { return ::poll(&ended, 1, millisecondsUntil(deadline)); }) : 1;
        if (ready <= 0)
            return -1;
        int status = 0;
        if (retryOnInterrupt([&] { return ::waitpid(m_pid, &status, 0); }) != m_pid)
            return -1;
        m_pid = -1;
        return status;
    }

    static int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

private:
    pid_t m_pid;
    UniqueFd m_ended;
};

// The file in memory as a descriptor the child reads as its standard input.
UniqueFd inputOf(ByteView file)
{
    UniqueFd input(::memfd_create("metafile", MFD_CLOEXEC));
    if (!input)
        return {};
    for (std::size_t written = 0; written < file.size();) {
        const ssize_t n = retryOnInterrupt([&] { return ::write(input.get(), file.data() + written, file.size() - written); });
        if (n <= 0)
            return {};
        written += std::size_t(n);
    }
    return ::lseek(input.get(), 0, SEEK_SET) == 0 ? std::move(input) : UniqueFd();
}

// Starts the reader on `input` with its standard output on `output`: the child's process id, or -1.
pid_t startReader(MetafileKind kind, int input, int output)
{
    const std::string &program = readerPath();
    if (program.empty())
        return -1;
    SpawnActions files;
    posix_spawn_file_actions_adddup2(&files.actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files.actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1);
    // The child starts with no signal blocked or ignored, whatever the calling thread had.
    SpawnAttributes attributes;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);
    posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char *const arguments[] = {const_cast<char *>(program.c_str()), const_cast<char *>(argumentOf(kind)), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &files.actions, &attributes.attributes, arguments, environ) != 0)
        return -1;
    return pid;
}

// Reads the child's whole answer until it closes its output: false past the deadline or the size cap.
bool readUntilEnd(int output, std::chrono::steady_clock::time_point deadline, Bytes &answer)
{
    std::byte chunk[65536];
    for (;;) {
        pollfd readable {output, POLLIN, 0};
        if (retryOnInterrupt([&] { return ::poll(&readable, 1, Child::millisecondsUntil(deadline)); }) <= 0)
            return false;
        const ssize_t n = retryOnInterrupt([&] { return ::read(output, chunk, sizeof chunk); });
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (answer.size() + std::size_t(n) > kMaxAnswerBytes)
            return false;
        answer.insert(answer.end(), chunk, chunk + n);
    }
}

// A child that ended other than by its answer or by the processor limit and kill that stop a drawing:
// in a sanitized build that is a fault the sanitizer reported on the shared standard error.
void stopOnSanitizerFault(int status)
{
    if (!QVGRAPH_SANITIZED)
        return;
    const bool stopped = WIFSIGNALED(status) && (WTERMSIG(status) == SIGKILL || WTERMSIG(status) == SIGXCPU);
    if ((WIFEXITED(status) && WEXITSTATUS(status) == 0) || stopped)
        return;
    std::fprintf(stderr, "qvgraph: the metafile reader ended with status %d\n", status);
    std::abort();
}

// --- the child's side ------------------------------------------------------------------------------------

// The limits the child sets on itself before it reads a byte. The sanitizers reserve terabytes of address
// space up front, which a data limit would count: sanitized children keep the processor limit alone.
void limitThisProcess()
{
    const rlimit processor {rlim_t(kMetafileCpuSeconds), rlim_t(kMetafileCpuSeconds + 1)};
    ::setrlimit(RLIMIT_CPU, &processor);
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!QVGRAPH_SANITIZED) {
        const rlimit data {rlim_t(kMetafileDataBytes), rlim_t(kMetafileDataBytes)};
        ::setrlimit(RLIMIT_DATA, &data);
    }
}

bool readStandardInput(Bytes &file)
{
    std::byte chunk[65536];
    for (;;) {
        const ssize_t n = retryOnInterrupt([&] { return ::read(STDIN_FILENO, chunk, sizeof chunk); });
        if (n < 0 || file.size() + std::size_t(std::max<ssize_t>(n, 0)) > kMaxFileBytes)
            return false;
        if (n == 0)
            return true;
        file.insert(file.end(), chunk, chunk + n);
    }
}

bool writeStandardOutput(ByteView answer)
{
    for (std::size_t written = 0; written < answer.size();) {
        const ssize_t n = retryOnInterrupt([&] { return ::write(STDOUT_FILENO, answer.data() + written, answer.size() - written); });
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

// Enhanced metafiles lay out their text with Qt's fonts, which want an application object.
int drawEnhanced(int argc, char **argv, ByteView file, INFOSTR &record)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    return drawEmf(file, record);
}

} // namespace

int drawInChild(ByteView file, MetafileKind kind, INFOSTR &record)
{
    const UniqueFd input = inputOf(file);
    int ends[2] = {-1, -1};
    if (!input || ::pipe2(ends, O_CLOEXEC) != 0)
        return kSystemFailed;
    UniqueFd output(ends[0]), childOutput(ends[1]);
    const pid_t pid = startReader(kind, input.get(), childOutput.get());
    if (pid < 0)
        return kSystemFailed;
    Child child(pid);
    childOutput.reset();  // the child holds the only writing end: its end is the end of the answer
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMetafileWallSeconds);
    Bytes answer;
    const bool complete = readUntilEnd(output.get(), deadline, answer);
    const int status = complete ? child.waitUntil(deadline) : -1;
    if (status == -1)
        return kBadImage;
    stopOnSanitizerFault(status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return kBadImage;
    return readMetafileAnswer(answer, record);
}

int runMetafileChild(int argc, char **argv)
{
    limitThisProcess();
    if (argc < 2)
        return 2;
    const std::string kind = argv[1];
    Bytes file;
    if ((kind != "WMF" && kind != "EMF") || !readStandardInput(file))
        return 2;
    INFOSTR record;
    const int code = kind == "WMF" ? drawWmf(file, record) : drawEnhanced(argc, argv, file, record);
    return writeStandardOutput(metafileAnswer(code, record)) ? 0 : 3;
}

} // namespace qvgraph
