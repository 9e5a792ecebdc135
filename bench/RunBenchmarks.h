#pragma once
// The part of every benchmark main after the application object exists: reads the benchmark options,
// runs the benchmarks and ends the library; non-zero when an option is not known.

namespace zelicon::bench {

int runBenchmarks(int argc, char **argv);

} // namespace zelicon::bench
