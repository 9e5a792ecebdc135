// The first instance's hand-overs: listening from the start, held until the window is ready.

#include "core/ui/ProgramStart.h"
#include "core/ui/fDDEClient.h"
#include "platform/HandoverClient.h"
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

TEST(InstanceHandovers, ListenAtOnceAndDeliverOnlyOnceOpened)
{
    const ScratchFolder scratch;
    ::mkdir(scratch.file("run").c_str(), 0700);
    // Set before the handovers are created, since they listen from construction and would
    // otherwise use the real runtime folder.
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.file("run").c_str());
    InstanceHandovers handovers;
    handovers.gate().pollIntervalMs = 10;
    std::vector<QByteArray> delivered;
    QObject::connect(&handovers.gate(), &HandoverGate::executeDelivered,
                     [&](const QString &, quint16, const QByteArray &data) { delivered.push_back(data); });

    std::atomic<bool> sent = false;
    // The client runs on its own thread because this one has to keep processing events in
    // waitUntil for the gate to notice the request.
    std::thread client([&] {
        HandoverClient c;
        sent = c.open(ownServiceName(), kHandoverTopic) && c.execute("a.icl");
        c.close();
    });
    EXPECT_TRUE(waitUntil([&] { return handovers.gate().heldCount() == 1; })) << "held before the window is ready";
    // After the join the client has had its answer, so the checks show that sending succeeds while
    // delivery still waits.
    client.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(delivered.empty());

    // Opening the gate must deliver the command already held, without the client sending it again.
    handovers.open();
    ASSERT_TRUE(waitUntil([&] { return delivered.size() == 1; }));
    EXPECT_TRUE(delivered[0].startsWith("a.icl"));
}
