#pragma once
// The client side of the hand-over: one conversation with a service's server, opened on a service and a
// topic, then execute and poke requests sent as frames (HandoverWire.h). Plain POSIX sockets with bounded
// waits, so a second instance can forward its arguments from main() before any Qt object exists.
//
// Opening, when no server answers and a service application is set: that program is started once,
// detached and without arguments, and the connection is retried every `retryIntervalMs` up to
// `startBoundMs`; then the client gives up. A server that answers must accept within `acceptWaitMs`.
// The object owns its socket; one thread.

#include "base/UniqueFd.h"

#include <cstdint>
#include <string>

namespace zelicon {

class HandoverClient {
public:
    HandoverClient() = default;
    ~HandoverClient();
    HandoverClient(const HandoverClient &) = delete;
    HandoverClient &operator=(const HandoverClient &) = delete;

    // The program started when no server answers; empty: none.
    void setServiceApplication(std::string path) { m_serviceApplication = std::move(path); }
    const std::string &serviceApplication() const { return m_serviceApplication; }

    int acceptWaitMs = 1000;
    int retryIntervalMs = 100;
    int startBoundMs = 5000;

    // Opens a conversation with `service` on `topic` through the socket in the runtime folder.
    bool open(const std::string &service, const std::string &topic);
    // The same through an explicit socket path (tests, tools); the service application is not started.
    bool openSocket(const std::string &socketPath, const std::string &service, const std::string &topic);
    bool isOpen() const { return bool(m_fd); }

    // Sends one request and does not wait for its handling; false when the conversation is not open or
    // the bytes could not be written.
    bool execute(const std::string &data);
    bool poke(const std::string &item, const std::string &data);
    // Waits up to `timeoutMs` for the server's acknowledgement of the oldest request not yet
    // acknowledged (sent once its handler has returned); false when none came in time or the server left.
    bool waitForAcknowledgement(int timeoutMs = kAcknowledgementWaitMs);

    static constexpr int kAcknowledgementWaitMs = 10 * 60 * 1000;

    // Flushes what was sent and ends the conversation.
    void close();

    // Whether `open` started the service application.
    bool startedServiceApplication() const { return m_started; }
    const std::string &lastError() const { return m_lastError; }

private:
    enum class Attempt { Accepted, NoServer, Failed };
    Attempt attempt(const std::string &socketPath, const std::string &service, const std::string &topic);
    bool sendAll(const void *data, std::size_t size);

    UniqueFd m_fd;
    std::string m_serviceApplication;
    bool m_started = false;
    std::string m_lastError;
};

// Starts `program` without arguments as a process of its own (new session, not a child of this one), so
// it outlives the caller and is never left as a zombie. Whether the start went through.
bool startDetached(const std::string &program);

} // namespace zelicon
