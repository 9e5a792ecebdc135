/*
 * Checks that retryOnInterrupt repeats a call just while it fails with EINTR and otherwise hands
 * back the result, with errno kept on failure. One test scripts the answers of a fake call and
 * counts how often it is made. The other blocks a thread in a real read on a pipe, sends it
 * signals and then writes the byte it waits for.
 */
#include "base/RetryOnInterrupt.h"

#include "TestSupport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelicon;

namespace {

struct Answer {
    int result;
    int errorNumber;
};

// Raised by the handler while the test's thread polls it, so it has to be atomic.
std::atomic<int> g_signalsHandled{0};

void countSignal(int) { ++g_signalsHandled; }

// SIGUSR1 counted, without SA_RESTART, so that a blocked read returns EINTR; the old action comes back.
class InterruptingSignal {
public:
    InterruptingSignal()
    {
        // The empty initialiser leaves sa_flags at zero, which is what keeps SA_RESTART off.
        struct sigaction action {};
        action.sa_handler = countSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &m_old);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_old, nullptr); }
    InterruptingSignal(const InterruptingSignal &) = delete;
    InterruptingSignal &operator=(const InterruptingSignal &) = delete;

private:
    struct sigaction m_old {};
};

} // namespace

TEST(RetryOnInterrupt, CallsAgainOnlyWhileInterrupted)
{
    struct Case {
        const char *fault;
        std::vector<Answer> answers;
        int expected;
        int expectedErrno;
        std::size_t expectedCalls;
    };
    const Case cases[] = {
        {"an interrupted call not made again", {{-1, EINTR}, {-1, EINTR}, {5, 0}}, 5, 0, 3},
        {"another failure made again", {{-1, EBADF}, {7, 0}}, -1, EBADF, 1},
        {"a failure after an interruption losing its errno", {{-1, EINTR}, {-1, EAGAIN}}, -1, EAGAIN, 2},
        {"an end of file with a stale EINTR made again", {{0, EINTR}, {3, 0}}, 0, EINTR, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        std::size_t calls = 0;
        const int result = retryOnInterrupt([&] {
            // at() throws once the script runs out, so one retry too many fails the test instead
            // of reading past the answers.
            const Answer &answer = c.answers.at(calls++);
            errno = answer.errorNumber;
            return answer.result;
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(calls, c.expectedCalls);
        // errno has a meaning only after a failure; the end of file row returns 0 and is judged by
        // its result and its single call.
        if (result < 0) {
            EXPECT_EQ(errno, c.expectedErrno);
        }
    }
}

TEST(RetryOnInterrupt, ReadInterruptedBySignalsStillGetsTheByte)
{
    const InterruptingSignal signal;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::atomic<bool> reading{false};
    ssize_t got = 0;
    char byte = 0;
    std::thread reader([&] {
        reading = true;
        got = retryOnInterrupt([&] { return ::read(ends[0], &byte, 1); });
    });
    // The flag is set just before the read, so a signal may still arrive before the thread blocks.
    // The loop below therefore waits for the handler's count, not for an EINTR.
    while (!reading)
        std::this_thread::yield();
    // Each signal is waited for until its handler has run; a read blocked meanwhile returns EINTR.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kEventWaitMs);
    for (int sent = 1; sent <= 3 && std::chrono::steady_clock::now() < deadline; ++sent) {
        pthread_kill(reader.native_handle(), SIGUSR1);
        while (g_signalsHandled < sent && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    // The byte is written after the signals, so until then the read has nothing to return.
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    reader.join();
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_GE(g_signalsHandled, 3);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(byte, 'x');
}
