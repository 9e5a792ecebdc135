// The icon image library on its two hot paths: the grid drawing each icon's best image, and conversion.
#include "qvicon/PaletteGrid.h"
#include "qvicon/QVIcon.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <deque>
#include <random>

using namespace qvicon;

namespace {

Bytes iconBlock(int side, int bitCount, unsigned seed)
{
    DibHeader header;
    header.width = side;
    header.height = side * 2;
    header.bitCount = static_cast<std::uint16_t>(bitCount);
    const std::size_t table = bitCount <= 8 ? (std::size_t(4) << bitCount) : 0;
    const std::size_t rows = DibRowBytes(header) * std::size_t(side);
    const std::size_t mask = maskRowBytes(side) * std::size_t(side);
    Bytes block(kInfoHeaderBytes + table + rows + mask);
    writeDibHeader(block, header);
    std::mt19937 random(seed);
    for (std::size_t i = kInfoHeaderBytes; i < block.size(); ++i)
        block[i] = std::byte(random() & 0xFF);
    return block;
}

// 10,000 icons of the usual six images (16, 32, 48 at 8 and 32 bits), sharing 64 sets of blocks.
struct IconSet {
    std::deque<Bytes> blocks;
    std::vector<IconImageList> lists;
    IconSet()
    {
        std::vector<IconImageList> shapes(64);
        unsigned seed = 1;
        for (IconImageList &list : shapes)
            for (int side : {16, 32, 48})
                for (int bits : {8, 32}) {
                    blocks.push_back(iconBlock(side, bits, seed++));
                    H2(&list, blocks.back().data(), std::uint32_t(blocks.back().size()));
                }
        for (int i = 0; i < 10000; ++i)
            lists.push_back(shapes[std::size_t(i) % shapes.size()]);
    }
};

void BM_ChooseAndDraw10000Icons(benchmark::State &state)
{
    static const IconSet icons;
    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    // Asked for 32 × 32 at 24 bits: no exact match, so the whole second pass runs for every icon.
    for (auto _ : state) {
        QPainter painter(&canvas);
        for (const IconImageList &list : icons.lists) {
            std::int32_t w = 32, h = 32, bits = 24;
            const auto icon = H3(&list, &w, &h, &bits);
            icon->draw(painter, QRect(0, 0, 32, 32));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ChooseAndDraw10000Icons)->Unit(benchmark::kMillisecond);

// A photo-like 24-bit source of side × side pixels: smooth gradients with noise, so nearly every pixel is a
// new colour.
Bytes photoLikeSource(int side)
{
    DibHeader header;
    header.width = side;
    header.height = side;
    header.bitCount = 24;
    Bytes source(kInfoHeaderBytes + DibRowBytes(header) * std::size_t(side));
    writeDibHeader(source, header);
    std::mt19937 random(7);
    for (std::size_t i = kInfoHeaderBytes; i < source.size(); ++i)
        source[i] = std::byte(((i * 3) + (random() & 15)) & 0xFF);
    return source;
}

// Converts the photo-like source to `bitCount` bits at the same size: every pixel goes through the reducer.
void convertPhotoLike(benchmark::State &state, int side, std::uint16_t bitCount)
{
    const Bytes source = photoLikeSource(side);
    std::uint32_t size = 0;
    H4(source, nullptr, side, side, bitCount, 1, &size);
    Bytes target(size);
    for (auto _ : state) {
        H4(source, target.data(), side, side, bitCount, 1, &size);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_Convert128Square24To8(benchmark::State &state) { convertPhotoLike(state, 128, 8); }
void BM_Convert4096Square24To8(benchmark::State &state) { convertPhotoLike(state, 4096, 8); }
void BM_Convert128Square24To4(benchmark::State &state) { convertPhotoLike(state, 128, 4); }
void BM_Convert4096Square24To4(benchmark::State &state) { convertPhotoLike(state, 4096, 4); }
BENCHMARK(BM_Convert128Square24To8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert4096Square24To8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert128Square24To4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert4096Square24To4)->Unit(benchmark::kMillisecond);

// The cost a palette other than the fixed ones pays once: its own search grid.
void BM_BuildGridFor256EntryPalette(benchmark::State &state)
{
    std::mt19937 random(11);
    std::vector<Rgb> palette(256);
    for (Rgb &entry : palette)
        entry = random() & 0xFFFFFF;
    for (auto _ : state) {
        const PaletteGrid grid(palette);
        benchmark::DoNotOptimize(&grid);
    }
}
BENCHMARK(BM_BuildGridFor256EntryPalette)->Unit(benchmark::kMillisecond);

} // namespace
