#pragma once
// A stop point for whole-process benchmarks. scripts/bench-open.sh starts a program with ZELICON_EXIT_AT
// set to the name of a point ("grid-painted", "image-painted"); when the program reaches that point it
// ends at once with status 0, so the benchmark times a fresh process from its start up to what the user
// first sees. Without the variable every call is a cheap no-op. Any thread may call it.

#include <string_view>

namespace zelicon {

// Ends the process with status 0 when ZELICON_EXIT_AT names `point`.
void exitAtBenchPoint(std::string_view point);

} // namespace zelicon
