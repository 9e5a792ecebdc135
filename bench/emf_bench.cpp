// Enhanced metafiles with text drawn one after another, as a long-running viewer draws a folder of them:
// 10,000 metafiles of a few lines each (EMR_EXTCREATEFONTINDIRECTW, EMR_EXTTEXTOUTW, every line a text of
// its own in one of four faces and sizes) through the reader, with the growth of the resident memory from
// the end of a warm-up of 500 to the end of the run (rss_growth_MB) and the time per metafile.

#include "bench/BenchSupport.h"
#include "qvgraph/Codecs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class Records {
public:
    void u16(std::uint32_t v) { bytes_.push_back(char(v)); bytes_.push_back(char(v >> 8)); }
    void u32(std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); }
    void rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { u32(l); u32(t); u32(r); u32(b); }
    void text(const std::u16string &s, std::size_t units)  // UTF-16, padded with zeros to `units`
    {
        for (std::size_t i = 0; i < units; ++i)
            u16(i < s.size() ? s[i] : 0);
    }
    std::size_t size() const { return bytes_.size(); }
    std::string &bytes() { return bytes_; }
    void patch32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = char(v >> (8 * i));
    }

private:
    std::string bytes_;
};

// A metafile of 200 x 100 pixels (frame in 0.01 mm at 96 dots per inch) with three lines of text.
std::string textMetafile(int n)
{
    static const char16_t *const faces[] = {u"DejaVu Sans", u"DejaVu Serif", u"Liberation Mono", u"Sans"};
    Records out;
    out.u32(1); out.u32(88);                        // EMR_HEADER
    out.rect(0, 0, 199, 99);                         // bounds in pixels
    out.rect(0, 0, 5292, 2646);                      // frame in 0.01 mm
    out.u32(0x464D4520); out.u32(0x10000);           // " EMF", version
    out.u32(0); out.u32(0);                          // bytes, records: patched at the end
    out.u16(2); out.u16(0);                          // handles, reserved
    out.u32(0); out.u32(0); out.u32(0);              // description, palette
    out.u32(1024); out.u32(768); out.u32(270); out.u32(203);  // device in pixels and millimetres
    std::uint32_t records = 1;

    out.u32(82); out.u32(104); out.u32(1);           // EMR_EXTCREATEFONTINDIRECTW, object 1
    out.u32(std::uint32_t(-(12 + n % 7))); out.u32(0); out.u32(0); out.u32(0);  // height, width, angles
    out.u32(n % 2 ? 700 : 400);                      // weight
    out.u32(n % 3 == 0 ? 1 : 0); out.u32(0);         // italic, underline, strike-out, charset, precision…
    out.text(faces[n % 4], 32);
    out.u32(37); out.u32(12); out.u32(1);            // EMR_SELECTOBJECT
    out.u32(24); out.u32(12); out.u32(0x00204080 + std::uint32_t(n % 255));  // EMR_SETTEXTCOLOR
    records += 3;

    for (int line = 0; line < 3; ++line) {
        std::u16string s = u"Line " + std::u16string(1, char16_t(u'A' + line)) + u" of metafile ";
        for (char c : std::to_string(n * 3 + line))
            s += char16_t(c);
        s += u" \u00e9\u00df\u03a9";
        const std::uint32_t units = std::uint32_t(s.size() + 1) & ~1u;  // whole words
        const std::uint32_t size = 76 + units * 2 + std::uint32_t(s.size()) * 4;
        out.u32(84); out.u32(size);                  // EMR_EXTTEXTOUTW
        out.rect(0, 0, 199, 99);
        out.u32(1); out.u32(0); out.u32(0);          // GM_COMPATIBLE, no scale
        out.u32(4); out.u32(10 + 30 * line);         // reference point
        out.u32(std::uint32_t(s.size())); out.u32(76);  // characters, their offset
        out.u32(0); out.rect(0, 0, 0, 0);            // options, clip rectangle
        out.u32(76 + units * 2);                     // offset of the advances
        out.text(s, units);
        for (std::size_t i = 0; i < s.size(); ++i)
            out.u32(7 + std::uint32_t(i % 3));
        ++records;
    }
    out.u32(14); out.u32(20); out.u32(0); out.u32(16); out.u32(20);  // EMR_EOF
    ++records;
    out.patch32(48, std::uint32_t(out.size()));
    out.patch32(52, records);
    return out.bytes();
}

void BM_TenThousandTextMetafiles(benchmark::State &state)
{
    auto draw = [](int n) {
        const std::string file = textMetafile(n);
        qvgraph::INFOSTR record;
        return qvgraph::drawEmf(zelicon::asBytes(file), record) == 0;
    };
    for (int n = 0; n < 500; ++n) {
        if (!draw(n)) {
            state.SkipWithError("the reader refused a metafile with text");
            return;
        }
    }
    double before = 0;
    for (auto _ : state) {
        before = zelicon::bench::residentMiB();
        for (int n = 500; n < 10500; ++n)
            benchmark::DoNotOptimize(draw(n));
    }
    const double after = zelicon::bench::residentMiB();
    state.counters["rss_before_MB"] = before;
    state.counters["rss_growth_MB"] = after - before;
    state.counters["per_metafile"] = benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenThousandTextMetafiles)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
