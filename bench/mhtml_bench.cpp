// Netpick's saved-page splitter on a page copy of 150 MB, as the engine writes one: 1,500 images of
// 75 KB each in base64 lines of 76 characters, all of them wanted, split into the images' bytes in memory.

#include "netpick/harvest/MhtmlSplitter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <random>
#include <string>

namespace zelicon::netpick {
namespace {

constexpr int kImages = 1500;
// A multiple of 3, so the base64 has no padding: 76,800 bytes become 102,400 characters.
constexpr int kImageBytes = 75 * 1024;

struct Page {
    std::string message;
    // Holds what harvestKey returns for each location, not the location as the message spells it.
    std::unordered_set<std::string> wanted;
};

const Page &page()
{
    // Built on the first call and kept until the program ends, so later runs reuse the same
    // message.
    static const Page made = [] {
        Page page;
        // The fixed seed gives the same image bytes in every run, which keeps timings comparable.
        std::mt19937 random(7);
        const std::string boundary = "----MultipartBoundary--bench----";
        page.message = "From: <Saved by Blink>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                       "\ttype=\"text/html\";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n\r\n";
        QByteArray image(kImageBytes, '\0');
        for (int i = 0; i < kImages; ++i) {
            for (char &c : image)
                c = char(random());
            // Overwrites 8 bytes with 8, so the size stays kImageBytes; after this signature the
            // data is noise, not a decodable PNG.
            image.replace(0, 8, QByteArray("\x89PNG\r\n\x1A\n", 8));
            const std::string location = "https://www.example.com/images/" + std::to_string(i) + ".png";
            page.wanted.insert(harvestKey(location));
            page.message += "--" + boundary + "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Location: " + location + "\r\n\r\n";
            const QByteArray encoded = image.toBase64();
            // 102,400 characters make 1,347 full lines and a last one of 28, which mid() cuts
            // short by itself.
            for (qsizetype at = 0; at < encoded.size(); at += 76)
                page.message += encoded.mid(at, 76).toStdString() + "\r\n";
        }
        page.message += "--" + boundary + "--\r\n";
        return page;
    }();
    return made;
}

void BM_SplitPageCopy(benchmark::State &state)
{
    // Fetched before the loop, so building the message is not timed.
    const Page &copy = page();
    const ByteView bytes(reinterpret_cast<const std::byte *>(copy.message.data()), copy.message.size());
    std::size_t written = 0;
    for (auto _ : state) {
        const auto images = splitMhtmlImages(bytes, copy.wanted);
        // An empty result counts as 0 images, so a failed split shows in the counter.
        written = images ? images->size() : 0;
        benchmark::DoNotOptimize(written);
    }
    state.counters["images"] = double(written);
    state.counters["MB"] = double(copy.message.size()) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(copy.message.size()));
}
BENCHMARK(BM_SplitPageCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace zelicon::netpick
