#pragma once
// The start every single-instance program of the suite makes, in this order: the instance lock claimed
// before any Qt object exists (a second instance hands its arguments over and ends), the configuration
// loaded, and, once the application object exists, the hand-over server listening behind a gate that
// holds every request until the window is ready. UI thread only.

#include "core/app/HandoverGate.h"
#include "platform/HandoverServer.h"

#include <functional>
#include <string_view>

namespace zelicon {

// The program's `body` run as the instance, holding the lock of `mutexName`, with the configuration loaded;
// its result is the program's. When another instance runs, the arguments are handed to it instead and
// the result is 0.
int runAsInstance(std::string_view mutexName, int argc, char **argv, const std::function<int()> &body);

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
