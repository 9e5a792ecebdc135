#pragma once
// What the benchmarks of Netpick's browser window share: the main that sets the web engine up (offscreen,
// without its sandbox, HOME and the data folder in the process's scratch folder, as in the engine's
// tests) and a loop that runs the events until something has happened.

#include <functional>

namespace zelicon::bench {

// Runs the event loop until `done` holds or `timeoutMs` pass; whether it holds.
bool runUntil(const std::function<bool()> &done, int timeoutMs);

// The benchmark program's main after the engine's setup.
int runWebEngineBenchmarks(int argc, char **argv);

} // namespace zelicon::bench
