// H4: size and depth conversion of packed bitmaps, by the suite's one colour reducer and stretch rule.
#include "QVIcon.h"

#include "ImageConvert.h"
#include "LastError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qvicon {

namespace {

constexpr std::size_t kConvertedHeaderBytes = 1068;  // the header, 256 table entries and 4 bytes more
constexpr std::int32_t kMaxConvertSide = 4096;

bool isConvertibleDepth(unsigned bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// Maps source pixels to target pixels; one per conversion, on one thread.
class PixelMapper {
public:
    PixelMapper(const DibLayout &source, const DibLayout &target, std::span<const Rgb> table)
        : m_source(source), m_target(target), m_reducer(table)
    {
        m_copiesIndexes = source.bitCount == target.bitCount && target.bitCount <= 8
            && std::equal(table.begin(), table.end(), source.palette.begin());
    }

    std::uint32_t map(std::uint32_t raw) 
    {
        if (m_copiesIndexes)
            return raw;
        const Rgb colour = colourOfRaw(raw, m_source);
        switch (m_target.bitCount) {
        case 1:
        case 4:
        case 8: return static_cast<std::uint32_t>(m_reducer.indexOf(colour));
        case 16: return toRgb555(colour);
        case 24: return colour;
        default: return m_source.bitCount == 32 ? raw : colour;  // alpha 0 when it came from another depth
        }
    }

    // map() for the first `width` pixels of row `y`. A reduction to a palette takes whole rows, since it is
    // most of a conversion's time; 32-bit sources keep to map(), which owns what alpha means.
    void mapRow(const std::byte *sourceRows, std::byte *rows, int y, int width)
    {
        if (m_copiesIndexes || m_target.bitCount > 8 || m_source.bitCount == 32) {
            for (int x = 0; x < width; ++x)
                setRawPixel(rows, m_target, x, y, map(rawPixel(sourceRows, m_source, x, y)));
            return;
        }
        m_colours.resize(std::size_t(width));
        m_indexes.resize(std::size_t(width));
        rowColours(sourceRows, m_source, y, m_colours);
        m_reducer.indexesOf(m_colours, m_indexes);
        setRowIndexes(rows, m_target, y, m_indexes);
    }

private:
    const DibLayout &m_source;
    const DibLayout &m_target;
    ColourReducer m_reducer;
    bool m_copiesIndexes = false;
    std::vector<Rgb> m_colours;            // a row on its way through the reducer
    std::vector<std::uint8_t> m_indexes;
};

void writeColourTable(std::byte *at, std::span<const Rgb> table)
{
    zelicon::ByteWriter out;
    for (const Rgb colour : table)
        zelicon::writePaletteEntry(out, colour);
    std::copy(out.view().begin(), out.view().end(), at);
}

} // namespace

std::vector<Rgb> FillTargetColorTable(int targetBitCount, const DibLayout &source)
{
    const auto sourceTable = [&source](std::size_t count) {
        return std::vector<Rgb>(source.palette.begin(), source.palette.begin() + std::ptrdiff_t(count));
    };
    switch (targetBitCount) {
    case 1: return {monochromePalette().begin(), monochromePalette().end()};
    case 4: return source.bitCount == 4 ? sourceTable(16) : std::vector<Rgb>(standardPalette16().begin(), standardPalette16().end());
    case 8: return source.bitCount == 8 ? sourceTable(256) : std::vector<Rgb>(halftonePalette().begin(), halftonePalette().end());
    default: return {};
    }
}

int H4(ByteView Src, std::byte *Dst, std::int32_t Width, std::int32_t Height, std::uint16_t BitCount, int Stretch,
       std::uint32_t *Size)
{
    if (Width < 1 || Width > kMaxConvertSide || Height < 1 || Height > kMaxConvertSide) {
        *Size = 0;
        setLastError(kImageSizeOutOfRange);
        return 0;
    }
    if (!isConvertibleDepth(BitCount)) {
        *Size = 0;
        setLastError(kUnsupportedDepth);
        return 0;
    }
    DibHeader header;
    header.width = Width;
    header.height = Height;
    header.bitCount = BitCount;
    DibLayout target;
    target.header = header;
    target.width = Width;
    target.height = Height;
    target.bitCount = BitCount;
    target.rowBytes = static_cast<std::size_t>(DibRowBytes(header));
    const std::size_t rowsBytes = target.rowBytes * std::size_t(Height);
    const std::uint32_t capacity = *Size;
    *Size = static_cast<std::uint32_t>(kConvertedHeaderBytes + rowsBytes);
    if (Dst == nullptr)
        return 1;
    if (!hasRoom(capacity, *Size))
        return 0;

    const auto checked = checkPackedBitmap(Src, kMaxBitmapSide);
    if (!checked) {
        setLastError(kInvalidImage);
        return 0;
    }
    const DibLayout &source = checked.value();
    const std::vector<Rgb> table = FillTargetColorTable(BitCount, source);
    std::memset(Dst, 0, *Size);
    writeDibHeader(std::span<std::byte>(Dst, kInfoHeaderBytes), header);
    writeColourTable(Dst + kInfoHeaderBytes, table);
    std::byte *rows = Dst + kInfoHeaderBytes + DibColorTableBytes(header);
    const std::byte *sourceRows = Src.data() + source.colourOffset;

    PixelMapper mapper(source, target, table);
    const bool sameSize = source.width == Width && source.height == Height;
    if (Stretch != 0 && !sameSize) {
        for (int y = 0; y < Height; ++y) {
            const int sy = sourcePosition(y, source.height, Height);
            for (int x = 0; x < Width; ++x)
                setRawPixel(rows, target, x, y, mapper.map(rawPixel(sourceRows, source, sourcePosition(x, source.width, Width), sy)));
        }
        return 1;
    }
    // A plain copy from the top-left corner: a larger source is cropped, a smaller one leaves zeros.
    const int copyWidth = std::min(Width, source.width);
    const int copyHeight = std::min(Height, source.height);
    for (int y = 0; y < copyHeight; ++y)
        mapper.mapRow(sourceRows, rows, y, copyWidth);
    return 1;
}

} // namespace qvicon
