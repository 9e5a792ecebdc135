#include "qvgraph/MetafileChild.h"

#include "base/RetryOnInterrupt.h"
#include "base/UniqueFd.h"

#include <QGuiApplication>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// The reader's descriptor of its socket to the caller.
constexpr int kChannel = 3;
// The byte a reader sends once its libraries are set up.
constexpr std::byte kReady {0x52};
// The answer: the code, then for a drawing the body's fields, its whole palette and its pixels.
constexpr std::size_t kAnswerHeadBytes = 4 + 11 * 4 + 256 * 4 + 8;
constexpr std::uint64_t kMaxAnswerBytes = kAnswerHeadBytes + std::uint64_t(kMaxPixels) * 4;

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
    // The pixels must be all that is left, as many as the size says, before anything is allocated.
    std::uint64_t pixelBytes = 0;
    ByteView pixels;
    if (!in.u64le(pixelBytes) || checkImageSize(width, height) != kOk ||
        pixelBytes != std::uint64_t(rowBytes(width, bitCount)) * std::uint64_t(height) ||
        !in.bytes(std::size_t(pixelBytes), pixels) || !in.atEnd() || !drawn.allocate(width, height, bitCount))
        return kBadImage;
    std::memcpy(drawn.pixels.data(), pixels.data(), pixels.size());
    drawn.rowOrder = rowOrder;
    drawn.redMask = masks[0], drawn.greenMask = masks[1], drawn.blueMask = masks[2], drawn.alphaMask = masks[3];
    drawn.transparentColour = transparent;
    drawn.paletteCount = paletteCount;
    record = std::move(drawn);
    return kOk;
}

namespace {

// --- the caller's side -----------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1'000'000));
}

// Waits until `fd` is ready for `events` or the deadline has passed.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd ready {fd, events, 0};
    return retryOnInterrupt([&] { return ::poll(&ready, 1, millisecondsUntil(deadline)); }) > 0;
}

// A descriptor that becomes readable when the process ends. Through the system call: the C library's
// header declares its wrapper outside extern "C".
int processEndDescriptor(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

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

// Whether a reader ended the way readers end: on its own after its last drawing or when idle, stopped by
// its processor timer, or killed by the caller. Anything else is a fault.
bool endedAsReadersEnd(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0;
    return WIFSIGNALED(status) && (WTERMSIG(status) == SIGKILL || WTERMSIG(status) == SIGPROF);
}

// In a sanitized build a reader's fault is the sanitizer's report on the shared standard error: the
// caller stops with it.
void stopOnSanitizerFault(int status)
{
    if (!QVGRAPH_SANITIZED || endedAsReadersEnd(status))
        return;
    std::fprintf(stderr, "qvgraph: the metafile reader ended with status %d\n", status);
    std::abort();
}

std::atomic<std::uint64_t> readersStarted {0};

// One thread's reader: started when a metafile comes and none runs, ended with the thread.
class Reader {
public:
    Reader() = default;
    ~Reader() { stopOnSanitizerFault(end()); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    enum class Exchange { Answered, TimedOut, Ended, Broken };

    // Whether a reader is there to take a metafile; one that has ended meanwhile is collected.
    bool running()
    {
        if (m_pid < 0)
            return false;
        pollfd ended {m_ended.get(), POLLIN, 0};
        if (!m_ended || retryOnInterrupt([&] { return ::poll(&ended, 1, 0); }) == 0)
            return true;
        stopOnSanitizerFault(collect());
        return false;
    }

    bool start()
    {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        UniqueFd mine(ends[0]), theirs(ends[1]);
        const pid_t pid = spawnReader(theirs.get());
        if (pid < 0)
            return false;
        ++readersStarted;
        m_pid = pid;
        m_socket = std::move(mine);
        m_ended = UniqueFd(processEndDescriptor(pid));
        // The reader says when its libraries are set up: their start is not counted in a drawing's time.
        std::byte ready[1];
        if (receiveAll(ready, Clock::now() + std::chrono::seconds(kMetafileStartSeconds)) && ready[0] == kReady)
            return true;
        kill();
        return false;
    }

    // Sends the metafile and takes the reader's answer.
    Exchange exchange(MetafileKind kind, ByteView file, Clock::time_point deadline, Bytes &answer)
    {
        ByteWriter request;
        request.u32le(std::uint32_t(kind));
        request.u64le(file.size());
        if (!sendAll(request.view(), deadline) || !sendAll(file, deadline))
            return m_lastFailure;
        std::byte length[8];
        if (!receiveAll(length, deadline))
            return m_lastFailure;
        std::uint64_t size = 0;
        ByteReader(zelicon::asBytes(length, sizeof length)).u64le(size);
        if (size > kMaxAnswerBytes)
            return Exchange::Broken;
        answer.resize(std::size_t(size));
        return receiveAll(answer, deadline) ? Exchange::Answered : m_lastFailure;
    }

    // Waits for a reader that has stopped answering to end (killing it past a short while) and collects
    // it: its wait status.
    int collect()
    {
        if (m_pid < 0)
            return 0;
        if (!m_ended || !waitFor(m_ended.get(), POLLIN, Clock::now() + std::chrono::seconds(2)))
            ::kill(m_pid, SIGKILL);
        int status = 0;
        retryOnInterrupt([&] { return ::waitpid(m_pid, &status, 0); });
        m_pid = -1;
        m_socket.reset();
        m_ended.reset();
        return status;
    }

    // Kills the reader now (a drawing past its deadline) and collects it.
    void kill()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGKILL);
        collect();
    }

private:
    // Closing the socket asks the reader to end; it is killed if it does not.
    int end()
    {
        m_socket.reset();
        return collect();
    }

    static pid_t spawnReader(int socket)
    {
        const std::string &program = readerPath();
        if (program.empty())
            return -1;
        SpawnActions files;
        // The libraries print on the standard output (libwmf does, on damaged records): the reader's
        // standard output is its standard error, and the socket has a descriptor of its own.
        posix_spawn_file_actions_adddup2(&files.actions, socket, kChannel);
        posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files.actions, STDERR_FILENO, STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&files.actions, kChannel + 1);
        // The reader starts with no signal blocked or ignored, whatever the calling thread had.
        SpawnAttributes attributes;
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes.attributes, &none);
        posix_spawnattr_setsigdefault(&attributes.attributes, &all);
        posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        char *const arguments[] = {const_cast<char *>(program.c_str()), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), &files.actions, &attributes.attributes, arguments, environ) != 0)
            return -1;
        return pid;
    }

    bool sendAll(ByteView bytes, Clock::time_point deadline)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            if (!waitFor(m_socket.get(), POLLOUT, deadline))
                return fail(Exchange::TimedOut);
            const ssize_t n = retryOnInterrupt(
                [&] { return ::send(m_socket.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL); });
            if (n <= 0)
                return fail(Exchange::Ended);
            sent += std::size_t(n);
        }
        return true;
    }

    bool receiveAll(std::span<std::byte> bytes, Clock::time_point deadline)
    {
        for (std::size_t received = 0; received < bytes.size();) {
            if (!waitFor(m_socket.get(), POLLIN, deadline))
                return fail(Exchange::TimedOut);
            const ssize_t n = retryOnInterrupt(
                [&] { return ::recv(m_socket.get(), bytes.data() + received, bytes.size() - received, 0); });
            if (n <= 0)
                return fail(Exchange::Ended);
            received += std::size_t(n);
        }
        return true;
    }

    bool fail(Exchange why)
    {
        m_lastFailure = why;
        return false;
    }

    pid_t m_pid = -1;
    UniqueFd m_socket;
    UniqueFd m_ended;
    Exchange m_lastFailure = Exchange::Ended;
};

thread_local Reader t_reader;

// --- the reader's side -----------------------------------------------------------------------------------

// The limits the reader sets on itself before it reads a byte. The sanitizers reserve terabytes of address
// space up front, which a data limit would count: sanitized readers keep the processor timer alone.
void limitThisProcess()
{
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!QVGRAPH_SANITIZED) {
        const rlimit data {rlim_t(kMetafileDataBytes), rlim_t(kMetafileDataBytes)};
        ::setrlimit(RLIMIT_DATA, &data);
    }
}

// Processor time for one drawing: past it the timer's signal ends the reader.
void setProcessorTimer(int seconds)
{
    itimerval timer {};
    timer.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_PROF, &timer, nullptr);
}

// Reads exactly `bytes`: false at the end of the input or on an error.
bool readExactly(std::span<std::byte> bytes)
{
    for (std::size_t got = 0; got < bytes.size();) {
        const ssize_t n = retryOnInterrupt([&] { return ::read(kChannel, bytes.data() + got, bytes.size() - got); });
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return true;
}

bool writeAll(ByteView bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::send(kChannel, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL); });
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

struct Request {
    std::uint32_t kind = 0;
    Bytes file;
};

// The next request; false when the caller has closed the socket, has been silent too long, or sent
// something that is not a request.
bool nextRequest(Request &request)
{
    pollfd waiting {kChannel, POLLIN, 0};
    if (retryOnInterrupt([&] { return ::poll(&waiting, 1, kMetafileIdleSeconds * 1000); }) <= 0)
        return false;
    std::byte head[12];
    if (!readExactly(head))
        return false;
    ByteReader in(zelicon::asBytes(head, sizeof head));
    std::uint64_t size = 0;
    in.u32le(request.kind);
    in.u64le(size);
    if ((request.kind != std::uint32_t(MetafileKind::Windows) && request.kind != std::uint32_t(MetafileKind::Enhanced)) ||
        size > kMaxFileBytes)
        return false;
    request.file.resize(std::size_t(size));
    return readExactly(request.file);
}

} // namespace

std::uint64_t metafileReadersStarted() { return readersStarted.load(); }

int drawInChild(ByteView file, MetafileKind kind, INFOSTR &record)
{
    // A reader that ended while idle is seen only when the request meets its closed socket: the request
    // goes once more, to a new reader.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool fresh = !t_reader.running();
        if (fresh && !t_reader.start())
            return kSystemFailed;
        const auto deadline = Clock::now() + std::chrono::seconds(kMetafileWallSeconds);
        Bytes answer;
        switch (t_reader.exchange(kind, file, deadline, answer)) {
        case Reader::Exchange::Answered:
            return readMetafileAnswer(answer, record);
        case Reader::Exchange::TimedOut:
        case Reader::Exchange::Broken:
            t_reader.kill();
            return kBadImage;
        case Reader::Exchange::Ended: {
            const int status = t_reader.collect();
            stopOnSanitizerFault(status);
            if (fresh || !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                return kBadImage;
            break;
        }
        }
    }
    return kBadImage;
}

int runMetafileReader(int argc, char **argv)
{
    limitThisProcess();
    // Enhanced metafiles lay out their text with Qt's fonts, which want an application object.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const QGuiApplication application(argc, argv);
    const std::byte ready[1] = {kReady};
    if (!writeAll(zelicon::asBytes(ready, sizeof ready)))
        return 0;
    for (int served = 0; served < kMetafilesPerReader; ++served) {
        Request request;
        if (!nextRequest(request))
            return 0;
        INFOSTR record;
        setProcessorTimer(kMetafileCpuSeconds);
        int code = kBadImage;
        if (request.kind == std::uint32_t(MetafileKind::Windows))
            code = drawWmf(request.file, record);
        else
            code = drawEmf(request.file, record);
        setProcessorTimer(0);
        const Bytes answer = metafileAnswer(code, record);
        ByteWriter length;
        length.u64le(answer.size());
        if (!writeAll(length.view()) || !writeAll(answer))
            return 0;
    }
    return 0;
}

} // namespace qvgraph
