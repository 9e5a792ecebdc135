#pragma once
// The start every single-instance program of the suite makes, in this order: the instance lock claimed
// before any Qt object exists (a second instance hands its arguments over and ends), the configuration
// loaded, and, once the application object exists, the hand-over server listening behind a gate that
// holds every request until the window is ready. UI thread only.

#include "core/ui/HandoverGate.h"
#include "platform/HandoverServer.h"
#include "platform/InstanceLock.h"

#include <optional>
#include <string_view>

namespace zelicon {

// The lock of `mutexName`, with the configuration loaded; nothing when another instance runs, after
// handing it the arguments: main() then returns 0.
std::optional<InstanceLock> startInstance(std::string_view mutexName, int argc, char **argv);

// The first instance's hand-over server (its own service name, the hand-over topic), listening from
// construction, and the gate in front of it, shut until open().
class InstanceHandovers {
public:
    InstanceHandovers();
    InstanceHandovers(const InstanceHandovers &) = delete;
    InstanceHandovers &operator=(const InstanceHandovers &) = delete;

    HandoverGate &gate() { return m_gate; }
    // The window is ready: what was held is delivered, and what comes is delivered at once.
    void open();

private:
    HandoverServer m_server;
    HandoverGate m_gate;
};

} // namespace zelicon
