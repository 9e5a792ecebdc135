// The window overlay lists the screen's windows once per capture, asking which window is at every point
// of a 5-pixel grid; this measures that list on large screens with many windows, and the search that
// every mouse move then does.

#include "core/formats/CaptureRules.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zelicon;

// Windows stacked bottom first, as a cascade of equal windows over the desktop.
class CascadeScreen final : public TWindowLocator {
public:
    CascadeScreen(int width, int height, int windows)
    {
        m_stack.push_back({1, {0, 0, width, height}});
        for (int i = 0; i < windows; ++i) {
            const int left = (i * 37) % (width - 400);
            const int top = (i * 23) % (height - 300);
            m_stack.push_back({TWindowId(i + 2), {left, top, left + 400, top + 300}});
        }
    }
    std::optional<TWindowRecord> windowAt(int x, int y) const override
    {
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (it->rect.covers(x, y))
                return *it;
        }
        return std::nullopt;
    }

private:
    std::vector<TWindowRecord> m_stack;
};

void BM_CollectWindowRecords(benchmark::State &state)
{
    const CascadeScreen screen(2560, 1600, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(collectWindowRecords(screen, 2560, 1600));
    state.counters["records"] = double(collectWindowRecords(screen, 2560, 1600).size());
}
BENCHMARK(BM_CollectWindowRecords)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FindWindowRecord(benchmark::State &state)
{
    const CascadeScreen screen(2560, 1600, int(state.range(0)));
    const std::vector<TWindowRecord> records = collectWindowRecords(screen, 2560, 1600);
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(findWindowRecord(records, x, x / 2));
        x = (x + 13) % 2560;
    }
}
BENCHMARK(BM_FindWindowRecord)->Arg(10)->Arg(100);

} // namespace
