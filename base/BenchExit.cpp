#include "base/BenchExit.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace zelicon {

void exitAtBenchPoint(std::string_view point)
{
    // Read once: the environment does not change while the program runs.
    static const std::string wanted = [] {
        const char *value = std::getenv("ZELICON_EXIT_AT");
        return std::string(value ? value : "");
    }();
    if (wanted.empty() || wanted != point)
        return;
    std::fflush(nullptr);
    // No destructors or exit handlers: the benchmark measures the way to this point, not the teardown.
    _exit(0);
}

} // namespace zelicon
