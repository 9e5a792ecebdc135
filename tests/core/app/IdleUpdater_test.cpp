// The idle updater: handlers run once the loop goes quiet, once per burst, never for a destroyed owner.

#include "core/app/IdleUpdater.h"

#include "TestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

TEST(IdleUpdater, BurstOfInputGivesOneUpdateAfterIt)
{
    IdleUpdater updater;
    QLineEdit edit;
    edit.show();
    int runs = 0;
    updater.add(&edit, [&runs] { ++runs; });
    // Showing the field and adding the handler may cause updates of their own; three quiet
    // intervals let them pass before the count restarts at 0.
    QTest::qWait(3 * IdleUpdater::kIntervalMs);
    runs = 0;
    QTest::keyClicks(&edit, QStringLiteral("a burst of typing"));
    EXPECT_EQ(runs, 0) << "nothing runs while the events are handled";
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, test::kEventWaitMs));
    // Three more idle intervals give a wrong second run time to happen before the count is
    // checked.
    QTest::qWait(3 * IdleUpdater::kIntervalMs);
    EXPECT_EQ(runs, 1) << "one update after the burst, none while idle";
}

TEST(IdleUpdater, OwnerGoneTakesItsHandler)
{
    IdleUpdater updater;
    int kept = 0;
    int gone = 0;
    QObject stays;
    {
        // Dies at the end of the block, before updateNow(), while the owner declared outside lives
        // on. Its handler must be dropped without disturbing the other one.
        QObject leaves;
        updater.add(&leaves, [&gone] { ++gone; });
        updater.add(&stays, [&kept] { ++kept; });
    }
    updater.updateNow();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 0);
}

TEST(IdleUpdater, ScheduleAsksForOneUpdate)
{
    IdleUpdater updater;
    QObject owner;
    int runs = 0;
    updater.add(&owner, [&runs] { ++runs; });
    QTest::qWait(3 * IdleUpdater::kIntervalMs);
    runs = 0;
    updater.schedule();
    // Asked twice before the event loop runs again, yet only one update may follow: requests that
    // are still pending merge.
    updater.schedule();
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, test::kEventWaitMs));
    QTest::qWait(2 * IdleUpdater::kIntervalMs);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace zelicon
