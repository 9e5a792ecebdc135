// The ordered pool: results reach the owner in the batch's order whatever order the jobs end in, a stop
// leaves a prefix delivered, a cancel delivers nothing more.

#include "core/jobs/OrderedWorkerPool.h"

#include "WidgetTest.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace zelicon {
namespace {

// Jobs 6 and later hold their worker until the pool is stopped, so the stop meets two running jobs and
// twelve that never begin, whatever the machine's speed.
TEST(OrderedWorkerPool, DeliversInJobOrderAndStopsAtAPrefix)
{
    OrderedWorkerPool<int> pool(2);
    std::vector<OrderedWorkerPool<int>::Job> jobs;
    for (int i = 0; i < 20; ++i)
        jobs.push_back([i](const std::atomic<bool> &stop) {
            while (i >= 6 && !stop)
                QThread::msleep(1);
            QThread::msleep(std::uint64_t((7 * i) % 5));  // finish out of order
            return i;
        });
    std::vector<int> delivered;
    bool done = false;
    pool.run(
        std::move(jobs),
        [&](int index, int value) {
            EXPECT_EQ(value, index);
            delivered.push_back(index);
            if (index == 4)
                pool.stop();
        },
        [&] { done = true; });
    EXPECT_TRUE(pool.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, test::kEventWaitMs));
    EXPECT_FALSE(pool.isRunning());
    EXPECT_EQ(delivered, (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7}));

    // A cancelled batch delivers nothing more and does not report its end.
    std::vector<OrderedWorkerPool<int>::Job> slow(4, [](const std::atomic<bool> &) {
        QThread::msleep(20);
        return 0;
    });
    int late = 0;
    done = false;
    pool.run(std::move(slow), [&](int, int) { ++late; }, [&] { done = true; });
    pool.cancel();
    QTest::qWait(150);
    EXPECT_EQ(late, 0);
    EXPECT_FALSE(done);
}

} // namespace
} // namespace zelicon
