// The fan-out a reader joins: every index is taken once, by threads that have all ended when it returns,
// the calling thread among them; each thread keeps its own state from its first index to its last, on
// itself; a task's exception stops the others and reaches the caller.

#include "core/jobs/FanOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zelicon {
namespace {

using namespace std::chrono_literals;

// Holds each task until `threads` threads have entered one, so that the fan-out is seen to use them
// whatever the machine's speed (gives up after a while on a machine that cannot start them).
class Meeting {
public:
    explicit Meeting(std::size_t threads) : m_threads(threads) {}
    void enter()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_seen.insert(std::this_thread::get_id());
        }
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (seen() < m_threads && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
    }
    std::size_t seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_seen.size();
    }
    bool saw(std::thread::id id)
    {
        const std::lock_guard lock(m_mutex);
        return m_seen.count(id) != 0;
    }

private:
    const std::size_t m_threads;
    std::mutex m_mutex;
    std::set<std::thread::id> m_seen;
};

TEST(FanOut, TakesEachIndexOnceOnThreadsThatHaveEndedWhenItReturns)
{
    struct Case {
        const char *name;
        std::size_t count;
        std::size_t threads;
        std::size_t expectedThreads;
    };
    const Case cases[] = {
        {"more items than threads", 1000, 3, 3},
        {"fewer items than threads: one thread an item", 2, 8, 2},
        {"one thread: the caller alone", 50, 1, 1},
        {"no items", 0, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<int>> taken(c.count);
        Meeting meeting(c.expectedThreads);
        std::atomic<int> running{0};
        fanOut(c.count, c.threads, [&](std::size_t index) {
            ++running;
            meeting.enter();
            ++taken[index];
            --running;
        });
        EXPECT_EQ(running.load(), 0);
        for (std::size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(taken[i].load(), 1) << i;
        EXPECT_EQ(meeting.seen(), c.expectedThreads);
        if (c.count > 0) {
            EXPECT_TRUE(meeting.saw(std::this_thread::get_id())) << "the calling thread works too";
        }
    }
}

// What a thread keeps lives on that thread from before its first index to after its last: a batched
// flush must end on the thread that began it.
TEST(FanOut, EachThreadKeepsItsOwnStateOnItself)
{
    struct Record {
        std::mutex mutex;
        std::vector<std::pair<std::thread::id, std::thread::id>> made, ended;  // (state's thread, thread)
    };
    static Record record;
    record.made.clear();  // a repeated run starts afresh
    record.ended.clear();
    struct Kept {
        Kept() : owner(std::this_thread::get_id())
        {
            const std::lock_guard lock(record.mutex);
            record.made.emplace_back(owner, std::this_thread::get_id());
        }
        ~Kept()
        {
            const std::lock_guard lock(record.mutex);
            record.ended.emplace_back(owner, std::this_thread::get_id());
        }
        std::thread::id owner;
        int used = 0;
    };
    Meeting meeting(3);
    std::atomic<int> foreign{0};
    fanOut<Kept>(300, 3, [&](Kept &kept, std::size_t) {
        meeting.enter();
        if (kept.owner != std::this_thread::get_id())
            ++foreign;
        ++kept.used;
    });
    EXPECT_EQ(foreign.load(), 0);
    ASSERT_EQ(record.made.size(), 3u);
    ASSERT_EQ(record.ended.size(), 3u);
    for (const auto &[owner, thread] : record.made)
        EXPECT_EQ(owner, thread);
    for (const auto &[owner, thread] : record.ended)
        EXPECT_EQ(owner, thread);
}

TEST(FanOut, ATasksExceptionStopsTheOthersAndReachesTheCaller)
{
    std::atomic<std::size_t> done{0};
    std::atomic<int> running{0};
    constexpr std::size_t kCount = 10000;
    // The others take a moment each, so that all of them would take seconds: the thread that throws ends
    // the run long before, however late a loaded machine lets it run.
    const auto run = [&] {
        fanOut(kCount, 4, [&](std::size_t index) {
            ++running;
            if (index == 10) {
                --running;
                throw std::runtime_error("index 10 is broken");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
            --running;
        });
    };
    try {
        run();
        ADD_FAILURE() << "the exception did not reach the caller";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "index 10 is broken");
    }
    EXPECT_EQ(running.load(), 0) << "every thread had ended";
    EXPECT_LT(done.load(), kCount - 1) << "the others stopped taking indices";
}

TEST(FanOut, AvailableCoresFollowsTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    unsigned seen = 0;
    // The mask is the calling thread's: a thread of its own keeps the test's others as they were.
    std::thread([&] {
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            seen = availableCores();
    }).join();
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(availableCores(), unsigned(CPU_COUNT(&saved)));
}

} // namespace
} // namespace zelicon
