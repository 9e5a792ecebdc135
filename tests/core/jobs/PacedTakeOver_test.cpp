// The paced take-over: everything a worker adds reaches the owner's thread, wakes that come while a
// take-over is due add none, and a flush takes over at once.

#include "core/jobs/PacedTakeOver.h"

#include "WidgetTest.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace zelicon {
namespace {

TEST(PacedTakeOver, EverythingAWorkerAddsIsTakenOverOnTheOwnersThread)
{
    constexpr int kItems = 2000;
    std::mutex mutex;
    std::vector<int> mailbox;
    std::vector<int> taken;
    bool onOwnerThread = true;
    // The worker fills the mailbox under the same mutex, so each take-over moves a whole batch and
    // empties it in one step, and no item is lost or taken twice between the copy and the clear.
    PacedTakeOver pacer(20, [&] {
        onOwnerThread = onOwnerThread && QThread::currentThread() == qApp->thread();
        const std::lock_guard lock(mutex);
        taken.insert(taken.end(), mailbox.begin(), mailbox.end());
        mailbox.clear();
    });
    std::thread worker([&] {
        for (int i = 0; i < kItems; ++i) {
            {
                const std::lock_guard lock(mutex);
                mailbox.push_back(i);
            }
            // The wake follows the push, so an item that lands just after a take-over emptied the
            // mailbox still has a wake behind it. It also comes after the lock is released, since
            // the take-over needs that mutex.
            pacer.wake();
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return taken.size() == std::size_t(kItems); }));
    worker.join();
    // One worker adds 0, 1, 2 and so on, so comparing each value with its index catches reordered
    // and repeated items as well as missing ones.
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(taken[std::size_t(i)], i);
    EXPECT_TRUE(onOwnerThread);
}

TEST(PacedTakeOver, WakesWhileATakeOverIsDueAddNone)
{
    int takeOvers = 0;
    PacedTakeOver pacer(0, [&] { ++takeOvers; });
    pacer.wake();
    pacer.wake();
    pacer.wake();
    EXPECT_EQ(takeOvers, 0) << "nothing runs inside wake()";
    ASSERT_TRUE(test::waitUntil([&] { return takeOvers > 0; }));
    // Had the three wakes queued more than one take-over, the extra ones would run here and push
    // the count past 1.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(takeOvers, 1);
}

TEST(PacedTakeOver, FlushTakesOverAtOnceAndLeavesNothingDue)
{
    int takeOvers = 0;
    PacedTakeOver pacer(0, [&] { ++takeOvers; });
    pacer.wake();
    pacer.flush();
    EXPECT_EQ(takeOvers, 1);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(takeOvers, 1) << "the wake before the flush was served by it";
}

} // namespace
} // namespace zelicon
