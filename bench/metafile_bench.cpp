// The price of drawing a metafile in a child process (qvgraph/MetafileChild.h) against drawing it here:
// an ordinary Windows metafile (rectangles and an ellipse, 200 x 100 pixels) and an ordinary enhanced
// metafile (rectangles, 200 x 100), each decoded per iteration as a picture file is. Drawn in a child, a
// metafile costs the drawing and the trip of the file and the picture over the reader's socket; a new
// reader (the first metafile of a thread) costs the start of the program and its libraries besides.

#include "qvgraph/Codecs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <thread>

namespace {

class Words {
public:
    void u16(std::uint32_t v) { bytes.push_back(char(v)), bytes.push_back(char(v >> 8)); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    std::string bytes;
};

// A placeable Windows metafile of 200 x 100 units at 96 units per inch: a red and a blue rectangle and a
// green ellipse over both.
std::string windowsMetafile()
{
    Words out;
    out.u32(0x9AC6CDD7); out.u16(0);
    out.u16(0); out.u16(0); out.u16(200); out.u16(100); out.u16(96);  // frame, units per inch
    out.u32(0);
    std::uint32_t check = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        check ^= std::uint8_t(out.bytes[i]) | std::uint8_t(out.bytes[i + 1]) << 8;
    out.u16(check);
    Words records;
    const auto record = [&](std::uint16_t function, std::initializer_list<std::uint16_t> words) {
        records.u32(3 + std::uint32_t(words.size()));
        records.u16(function);
        for (const std::uint16_t w : words)
            records.u16(w);
    };
    record(0x020B, {0, 0});                       // SETWINDOWORG
    record(0x020C, {100, 200});                   // SETWINDOWEXT
    const std::uint16_t colours[3][2] = {{0x00FF, 0x0000}, {0x0000, 0x00FF}, {0xFF00, 0x0000}};
    for (std::uint16_t i = 0; i < 3; ++i) {
        record(0x02FC, {0, colours[i][0], colours[i][1], 0});  // CREATEBRUSHINDIRECT: solid
        record(0x012D, {i});                                    // SELECTOBJECT
    }
    record(0x012D, {0});
    record(0x041B, {100, 100, 0, 0});             // RECTANGLE bottom right top left
    record(0x012D, {1});
    record(0x041B, {100, 200, 0, 100});
    record(0x012D, {2});
    record(0x0418, {90, 180, 10, 20});            // ELLIPSE
    record(0x0000, {});
    Words header;
    header.u16(1); header.u16(9); header.u16(0x300);
    header.u32(std::uint32_t((18 + records.bytes.size()) / 2));
    header.u16(3); header.u32(7); header.u16(0);
    return out.bytes + header.bytes + records.bytes;
}

// An enhanced metafile of 200 x 100 pixels at 96 dots per inch: two filled rectangles.
std::string enhancedMetafile()
{
    Words out;
    out.u32(1); out.u32(88);                                        // EMR_HEADER
    for (const std::uint32_t v : {0u, 0u, 199u, 99u, 0u, 0u, 5292u, 2646u})  // bounds, frame in 0.01 mm
        out.u32(v);
    out.u32(0x464D4520); out.u32(0x10000); out.u32(0); out.u32(0);  // " EMF", version, bytes, records
    out.u16(2); out.u16(0); out.u32(0); out.u32(0); out.u32(0);
    out.u32(1024); out.u32(768); out.u32(270); out.u32(203);
    std::uint32_t records = 1;
    for (std::uint32_t i = 0; i < 2; ++i) {
        out.u32(39); out.u32(24); out.u32(1 + i); out.u32(0); out.u32(i ? 0xFF0000u : 0x0000FFu); out.u32(0);  // CREATEBRUSHINDIRECT
        out.u32(37); out.u32(12); out.u32(1 + i);                                                          // SELECTOBJECT
        out.u32(43); out.u32(24); out.u32(100 * i); out.u32(0); out.u32(100 * i + 99); out.u32(99);         // RECTANGLE
        records += 3;
    }
    out.u32(14); out.u32(20); out.u32(0); out.u32(16); out.u32(20);  // EMR_EOF
    ++records;
    const auto patch = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.bytes[at + std::size_t(i)] = char(v >> (8 * i));
    };
    patch(48, std::uint32_t(out.bytes.size()));
    patch(52, records);
    return out.bytes;
}

template <int (*Decode)(zelicon::ByteView, qvgraph::INFOSTR &)>
void drawEach(benchmark::State &state, const std::string &file)
{
    for (auto _ : state) {
        qvgraph::INFOSTR record;
        if (Decode(zelicon::asBytes(file), record) != qvgraph::kOk || record.width != 200) {
            state.SkipWithError("the metafile was not drawn");
            return;
        }
        benchmark::DoNotOptimize(record.pixels.data());
    }
}

void BM_WindowsMetafileDrawnHere(benchmark::State &state) { drawEach<qvgraph::drawWmf>(state, windowsMetafile()); }
void BM_WindowsMetafileDrawnInAChild(benchmark::State &state) { drawEach<qvgraph::decodeWmf>(state, windowsMetafile()); }
void BM_EnhancedMetafileDrawnHere(benchmark::State &state) { drawEach<qvgraph::drawEmf>(state, enhancedMetafile()); }
void BM_EnhancedMetafileDrawnInAChild(benchmark::State &state) { drawEach<qvgraph::decodeEmf>(state, enhancedMetafile()); }

// A thread of its own per metafile, so a reader of its own: the reader's start and end with each drawing.
void BM_WindowsMetafileInANewReader(benchmark::State &state)
{
    const std::string file = windowsMetafile();
    for (auto _ : state) {
        bool drawn = false;
        std::thread([&] {
            qvgraph::INFOSTR record;
            drawn = qvgraph::decodeWmf(zelicon::asBytes(file), record) == qvgraph::kOk;
        }).join();
        if (!drawn) {
            state.SkipWithError("the metafile was not drawn");
            return;
        }
    }
}

BENCHMARK(BM_WindowsMetafileDrawnHere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowsMetafileDrawnInAChild)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_EnhancedMetafileDrawnHere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnhancedMetafileDrawnInAChild)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WindowsMetafileInANewReader)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
