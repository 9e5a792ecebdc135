/*
 * Initialize takes out the options it knows, so an argument left over ends the run before anything
 * is measured.
 */
#include "bench/RunBenchmarks.h"

#include <benchmark/benchmark.h>

namespace zelicon::bench {

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zelicon::bench
