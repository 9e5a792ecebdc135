// GIF files through GraphicsMagick: every frame, with its offset, delay and disposal, as an image of
// as many bits as its colour table needs.
#include "qvgraph/MagickSupport.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace qvgraph {

namespace {

using zelicon::ByteReader;
using zelicon::ByteView;

struct GifScreen {
    int width = 0, height = 0;
    int background = 0;
};

int readGifScreen(ByteView file, GifScreen &screen)
{
    if (file.size() < 6 || (std::memcmp(file.data(), "GIF87a", 6) != 0 && std::memcmp(file.data(), "GIF89a", 6) != 0))
        return kNotThisFormat;
    ByteReader in(file);
    std::uint16_t width = 0, height = 0;
    std::uint8_t flags = 0, background = 0;
    if (!in.skip(6) || !in.u16le(width) || !in.u16le(height) || !in.u8(flags) || !in.u8(background))
        return kBadImage;
    screen = {width, height, background};
    return checkImageSize(width, height);
}

// The first frame is placed on the logical screen, as viewers show a GIF (an optimised animation leaves
// transparent margins that belong to its picture), unless the screen is mostly background: what no frame
// covers holds no data, and a file of 133 bytes declared a screen of 87 million pixels around one pixel.
// A screen whose background would pass kMaxGifBackground pixels is no canvas: the picture is the first
// frame, and the further frames are placed relative to it.
constexpr std::int64_t kMaxGifBackground = std::int64_t(16) * 1024 * 1024;

struct Canvas {
    int left = 0, top = 0, width = 0, height = 0;  // on the screen
};

Canvas canvasFor(const ::Image *frames, const GifScreen &screen)
{
    std::int64_t framePixels = 0;
    for (const ::Image *frame = frames; frame; frame = frame->next)
        framePixels += std::int64_t(frame->columns) * std::int64_t(frame->rows);
    if (std::int64_t(screen.width) * screen.height - framePixels <= kMaxGifBackground)
        return {0, 0, screen.width, screen.height};
    return {int(frames->page.x), int(frames->page.y), int(frames->columns), int(frames->rows)};
}

// The first frame on the canvas: where it does not cover the canvas, the transparent colour shows when
// there is one, else the background colour.
void placeOnCanvas(ImageBody &frame, int left, int top, const Canvas &canvasArea, int background)
{
    left -= canvasArea.left, top -= canvasArea.top;
    if (left == 0 && top == 0 && frame.width == canvasArea.width && frame.height == canvasArea.height)
        return;
    ImageBody canvas = frame;
    if (!canvas.allocate(canvasArea.width, canvasArea.height, 8))
        return;
    int fill = background < frame.paletteCount ? background : 0;
    for (int i = 0; i < frame.paletteCount; ++i)
        if (frame.transparentColour != kNoTransparentColour && frame.palette[std::size_t(i)] == std::uint32_t(frame.transparentColour))
            fill = i;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const int fx = x - left, fy = y - top;
            const bool inside = fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height;
            setIndex(canvas, x, y, inside ? indexAt(frame, fx, fy) : fill);
        }
    frame = std::move(canvas);
}

// The frame's disposal method (0 to 7). GraphicsMagick stores the packed byte's reserved bits with it,
// unchecked, in its enum, which then holds values the enum does not name (found by fuzzing): loading such
// a value as the enum is undefined, so its bytes are read as the integer they are.
std::int32_t disposalOf(const ::Image *frame)
{
    std::underlying_type_t<DisposeType> raw {};
    static_assert(sizeof raw == sizeof frame->dispose);
    std::memcpy(&raw, &frame->dispose, sizeof raw);
    return std::int32_t(raw) & 7;
}

} // namespace

int decodeGif(ByteView file, INFOSTR &record)
{
    GifScreen screen;
    if (const int result = readGifScreen(file, screen); result != kOk)
        return result;
    UniqueImage images;
    if (const int result = decodeBlob(file, "GIF", kMaxImagesPerFile + 1, images); result != kOk)
        return result;
    INFOSTR loaded;
    PixelBudget budget;
    const Canvas canvas = canvasFor(images.get(), screen);
    int number = 0;
    for (const ::Image *frame = images.get(); frame; frame = frame->next, ++number) {
        if (std::size_t(number) >= kMaxImagesPerFile)
            return kOutOfResources;
        if (const int result = budget.take(std::int64_t(frame->columns), std::int64_t(frame->rows)); result != kOk)
            return result;
        ImageBody body;
        if (const int result = readAnyImage(frame, body); result != kOk)
            return result;
        const std::int32_t delayMs = std::int32_t(std::min<unsigned long>(frame->delay, 0x7FFFFFF) * 10);
        if (number == 0) {
            if (body.bitCount <= 8)
                placeOnCanvas(body, int(frame->page.x), int(frame->page.y), canvas, screen.background);
            static_cast<ImageBody &>(loaded) = std::move(body);
            loaded.frameDelay = delayMs;
        } else {
            SUBIMGBLOCK block = isirw_alloc_SUBIMGBLOCK();
            static_cast<ImageBody &>(block) = std::move(body);
            block.left = std::int32_t(frame->page.x) - canvas.left;
            block.top = std::int32_t(frame->page.y) - canvas.top;
            block.disposal = disposalOf(frame);
            block.delayMs = delayMs;
            loaded.subImages.push_back(std::move(block));
        }
        loaded.playOrder.push_back(number);
    }
    record = std::move(loaded);
    return kOk;
}

} // namespace qvgraph
