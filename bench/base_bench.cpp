// Costs of the helpers that sit on hot paths: field-by-field reading of icon directories, and the
// formatter used for every translated status text.

#include "base/ByteReader.h"
#include "base/SafeFormat.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace zelicon;

static void BM_ReadIconDirectoryEntries(benchmark::State &state)
{
    const std::vector<std::uint8_t> data(6 + 16 * 256, 0x11);
    for (auto _ : state) {
        ByteReader in(asBytes(data));
        std::uint32_t sum = 0;
        std::uint16_t word = 0;
        std::uint32_t dword = 0;
        in.skip(6);
        while (!in.atEnd()) {
            in.skip(4);
            in.u16le(word);
            in.u16le(word);
            in.u32le(dword);
            in.u32le(dword);
            sum += dword + word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ReadIconDirectoryEntries);

static void BM_SafeFormat(benchmark::State &state)
{
    for (auto _ : state) {
        std::string s = safeFormat("%d icons in %s", "%d icons in %s", {1234, "Games"});
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_SafeFormat);
