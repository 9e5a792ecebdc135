// The icon list's duplicate removal on a library-sized list: 10,000 icons of three images each, every
// distinct icon present four times, spread through the list.
#include "core/icon/uIconList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace zelicon;

namespace {

Bytes iconBlock(int side, int bitCount, std::mt19937 &random)
{
    qvicon::DibHeader header;
    header.width = side;
    header.height = side * 2;
    header.bitCount = static_cast<std::uint16_t>(bitCount);
    const std::size_t table = bitCount <= 8 ? (std::size_t(4) << bitCount) : 0;
    const std::size_t rows = qvicon::DibRowBytes(header) * std::size_t(side);
    const std::size_t mask = qvicon::maskRowBytes(side) * std::size_t(side);
    Bytes block(qvicon::kInfoHeaderBytes + table + rows + mask);
    qvicon::writeDibHeader(block, header);
    for (std::size_t i = qvicon::kInfoHeaderBytes; i < block.size(); ++i)
        block[i] = std::byte(random() & 0xFF);
    return block;
}

// `count` icons (16 × 16 at 8 bits, 32 × 32 at 8 bits, 32 × 32 at 32 bits) of which count / copies are
// distinct; the copies are shuffled through the list.
void fillList(TQVIconList &list, int count, int copies)
{
    std::mt19937 random(7);
    std::vector<std::unique_ptr<TQVIcon>> distinct;
    for (int i = 0; i < count / copies; ++i) {
        auto icon = std::make_unique<TQVIcon>();
        icon->AddImage(iconBlock(16, 8, random));
        icon->AddImage(iconBlock(32, 8, random));
        icon->AddImage(iconBlock(32, 32, random));
        distinct.push_back(std::move(icon));
    }
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[std::size_t(i)] = i % int(distinct.size());
    std::shuffle(order.begin(), order.end(), random);
    for (const int which : order) {
        auto copy = std::make_unique<TQVIcon>();
        copy->Assign(*distinct[std::size_t(which)]);
        list.Add(std::move(copy));
    }
}

void BM_RemoveDuplicates(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const int copies = static_cast<int>(state.range(1));
    TQVIconList source;
    fillList(source, count, copies);
    for (auto _ : state) {
        state.PauseTiming();
        TQVIconList list;
        list.AddCopies(source);
        state.ResumeTiming();
        int removed = 0;
        list.RemoveDuplicates(removed);
        benchmark::DoNotOptimize(removed);
        state.PauseTiming();
        list.Clear();  // freeing the list is not part of the measure
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// 10,000 icons: every icon four times, and no duplicates at all.
BENCHMARK(BM_RemoveDuplicates)->Args({10000, 4})->Args({10000, 1})->Unit(benchmark::kMillisecond);

} // namespace
