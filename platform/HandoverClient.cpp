/*
 * Connects to a service's Unix socket, sends a connect frame and waits for the accept; after that,
 * requests go out as frames over the same socket. Both ways of opening run through attempt, whose
 * result tells open whether starting the service application makes sense. A failed attempt closes
 * the socket, so an open descriptor after opening means an accepted conversation. Failures along
 * the way leave their reason in m_lastError.
 */
#include "platform/HandoverClient.h"

#include "base/RetryOnInterrupt.h"
#include "platform/HandoverWire.h"
#include "platform/RuntimeFolder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelicon {

namespace {

using Clock = std::chrono::steady_clock;

// Reads exactly `size` bytes before `deadline`.
bool readUntil(int fd, std::byte *out, std::size_t size, Clock::time_point deadline)
{
    std::size_t done = 0;
    // A stream may hand over a frame in pieces, so reading goes on until the size is reached; the
    // one deadline covers all the pieces together.
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        // An interrupted wait waits again for what is left of the time.
        const int ready = retryOnInterrupt([&] {
            // Rounded down to whole milliseconds, so less than one left counts as time run out.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            return left <= 0 ? 0 : ::poll(&p, 1, static_cast<int>(left));
        });
        if (ready <= 0)
            return false;
        const ssize_t got = retryOnInterrupt([&] { return ::recv(fd, out + done, size - done, 0); });
        // Zero means the server closed its end; a part already read then counts as a failure too.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

bool startDetached(const std::string &program)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The middle process ends at once, so the program is adopted by init and reaped there.
        ::setsid();
        // The children leave through _exit, so the exit handlers and buffered output copied from
        // the caller are not run or written a second time.
        if (::fork() == 0) {
            char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    // Reaps the middle process, which ends at once, so the wait is short. The status is that
    // process's own; the program's exit code does not come back here.
    retryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

HandoverClient::~HandoverClient() { close(); }

bool HandoverClient::open(const std::string &service, const std::string &topic)
{
    close();
    m_started = false;
    const std::string folder = runtimeFolder(m_lastError);
    if (folder.empty())
        return false;
    const std::string path = serviceSocketPath(folder, service, m_lastError);
    if (path.empty())
        return false;
    Attempt result = attempt(path, service, topic);
    // Only a missing server leads to a start. A server that refused or did not answer in time is
    // there already, so a second program would not help.
    if (result != Attempt::NoServer || m_serviceApplication.empty())
        return result == Attempt::Accepted;
    // The first instance takes its lock before its server listens: give it time to come up.
    m_started = startDetached(m_serviceApplication);
    const auto deadline = Clock::now() + std::chrono::milliseconds(startBoundMs);
    // With the defaults, a try every 100 ms within 5000 ms makes about 50 at most. Any result
    // other than NoServer, a refusal included, ends the loop early.
    while (result == Attempt::NoServer && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(retryIntervalMs));
        result = attempt(path, service, topic);
    }
    return result == Attempt::Accepted;
}

bool HandoverClient::openSocket(const std::string &socketPath, const std::string &service, const std::string &topic)
{
    close();
    return attempt(socketPath, service, topic) == Attempt::Accepted;
}

HandoverClient::Attempt HandoverClient::attempt(const std::string &socketPath, const std::string &service,
                                                const std::string &topic)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero needs a place too: where sun_path has 108 bytes, as on Linux, the
    // longest path is 107. The copy below relies on this check.
    if (socketPath.size() >= sizeof(address.sun_path)) {
        m_lastError = "socket path too long: " + socketPath;
        return Attempt::Failed;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Close-on-exec keeps the conversation from being inherited by programs this process starts,
    // which would hold it open after close.
    m_fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_fd) {
        m_lastError = std::strerror(errno);
        return Attempt::Failed;
    }
    if (::connect(m_fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        // Kept before the string work and close below, which may change errno.
        const int error = errno;
        m_lastError = socketPath + ": " + std::strerror(error);
        close();
        // ENOENT is a missing socket file, ECONNREFUSED a file nobody listens on any more. Both
        // can pass once the service is up, so open may retry; other errors are final.
        return (error == ENOENT || error == ECONNREFUSED) ? Attempt::NoServer : Attempt::Failed;
    }
    const Bytes hello = handover::encodeConnect(service, topic);
    std::byte reply[handover::kHeaderBytes];
    // Bounds the wait for the answer, not the connect or the send before it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(acceptWaitMs);
    if (!sendAll(hello.data(), hello.size()) || !readUntil(m_fd.get(), reply, sizeof(reply), deadline)) {
        m_lastError = "no answer from " + socketPath;
        close();
        return Attempt::Failed;
    }
    const ReadResult<handover::Frame> answer = handover::decodeFrame(ByteView(reply, sizeof(reply)));
    if (!answer || answer->kind != handover::FrameKind::Accept) {
        m_lastError = "refused by " + socketPath;
        close();
        return Attempt::Failed;
    }
    return Attempt::Accepted;
}

bool HandoverClient::sendAll(const void *data, std::size_t size)
{
    const auto *at = static_cast<const char *>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a server that has gone would raise SIGPIPE and by
        // default end the process; this way it is an ordinary error. A send may also take only
        // part of the bytes, hence the loop.
        const ssize_t sent = retryOnInterrupt([&] { return ::send(m_fd.get(), at, size, MSG_NOSIGNAL); });
        if (sent <= 0) {
            m_lastError = std::strerror(errno);
            return false;
        }
        at += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool HandoverClient::execute(const std::string &data)
{
    if (!isOpen())
        return false;
    const Bytes bytes = handover::encodeExecute(handover::kTextFormat, data);
    return sendAll(bytes.data(), bytes.size());
}

bool HandoverClient::poke(const std::string &item, const std::string &data)
{
    if (!isOpen())
        return false;
    const Bytes bytes = handover::encodePoke(item, handover::kTextFormat, data);
    return sendAll(bytes.data(), bytes.size());
}

bool HandoverClient::waitForAcknowledgement(int timeoutMs)
{
    if (!isOpen())
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::byte header[handover::kHeaderBytes];
    // Each successful call takes one header off the stream, so calls match acknowledgements in the
    // order they arrive. A failure leaves the conversation open.
    if (!readUntil(m_fd.get(), header, sizeof(header), deadline)) {
        m_lastError = "no acknowledgement";
        return false;
    }
    const ReadResult<handover::Frame> answer = handover::decodeFrame(ByteView(header, sizeof(header)));
    if (!answer || answer->kind != handover::FrameKind::Ack) {
        m_lastError = "not an acknowledgement";
        return false;
    }
    return true;
}

void HandoverClient::close()
{
    // Nothing to do without a socket, so the destructor and a first open may call this freely.
    if (!m_fd)
        return;
    // Blocking sends have handed every byte to the kernel; shutting the writing side down tells the
    // server the conversation is over, and it still reads what is queued.
    ::shutdown(m_fd.get(), SHUT_WR);
    m_fd.reset();
}

} // namespace zelicon
