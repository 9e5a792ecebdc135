// The first instance's hand-overs: listening from the start, held until the window is ready.

#include "core/app/ProgramStart.h"
#include "core/app/fDDEClient.h"
#include "platform/HandoverClient.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeFolder.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace zelicon;
using zelicon::test::ScratchFolder;
using zelicon::test::waitUntil;

TEST(ProgramStart, TheBodyRunsHoldingTheLockAndGivesTheResult)
{
    const ScratchFolder scratch;
    ::mkdir(scratch.file("run").c_str(), 0700);
    // Set before the lock is first taken, so that the test works in its own runtime folder and not
    // in the one of the user's session.
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.file("run").c_str());
    const test::ScopedEnv data("ZELICON_HOME", scratch.path().c_str());  // where the loaded settings belong
    char program[] = "program";
    char *argv[] = {program, nullptr};
    // Starts as the value the test does not expect, so a body that never ran would fail the check
    // below.
    InstanceLock::State seenInside = InstanceLock::State::Held;
    const int result = runAsInstance("Mutex_Start_Test", 1, argv, [&] {
        // The lock also excludes a second acquire from the same process, so HeldElsewhere here
        // proves that runAsInstance() holds it while the body runs.
        seenInside = InstanceLock::acquire("Mutex_Start_Test").state();
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seenInside, InstanceLock::State::HeldElsewhere);
    EXPECT_EQ(InstanceLock::acquire("Mutex_Start_Test").state(), InstanceLock::State::Held) << "freed after the body";
}

TEST(InstanceHandovers, ListenAtOnceAndDeliverOnlyOnceOpened)
{
    const ScratchFolder scratch;
    ::mkdir(scratch.file("run").c_str(), 0700);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.file("run").c_str());
    // Created after the runtime folder is set and listening from then on; the client below
    // connects although open() has not been called yet.
    InstanceHandovers handovers;
    handovers.gate().pollIntervalMs = 10;
    std::vector<QByteArray> delivered;
    QObject::connect(&handovers.gate(), &HandoverGate::executeDelivered,
                     [&](const QString &, quint16, const QByteArray &data) { delivered.push_back(data); });

    std::atomic<bool> sent = false;
    std::thread client([&] {
        HandoverClient c;
        // True only if both the connection and the request succeeded.
        sent = c.open(ownServiceName(), kHandoverTopic) && c.execute("a.icl");
        c.close();
    });
    EXPECT_TRUE(waitUntil([&] { return handovers.gate().heldCount() == 1; })) << "held before the window is ready";
    // The client finishes before open() is called, so a sender gets its answer while its request
    // is still held and does not wait for the delivery.
    client.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(delivered.empty());

    // Releases what was held: the request sent earlier now arrives without being sent again.
    handovers.open();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 1; }));
    EXPECT_TRUE(delivered[0].startsWith("a.icl"));
}
