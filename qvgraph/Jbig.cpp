// JBIG files through jbigkit: one-plane bi-level images, a set bit black, as a 1-bit palette image (black
// first, then white). GraphicsMagick's reader was used before; it takes jbigkit's image whatever jbigkit
// answered, and read through a null pointer for a header jbigkit refuses (found by fuzzing: 32 resolution
// layers). Here the header is checked first and jbigkit's answer is looked at.
#include "qvgraph/Codecs.h"

extern "C" {
#include <jbig.h>  // a C header without C++ linkage of its own
}

#include <cstring>
#include <vector>

namespace qvgraph {

using zelicon::ByteReader;
using zelicon::ByteView;

namespace {

constexpr int kMaxLayers = 31;  // jbigkit's limit; above it a stripe count could overflow

// The 20-byte header of a one-plane bi-level image that starts at the lowest resolution layer, with
// nothing jbigkit refuses or leaves unimplemented.
int checkJbig(ByteView file)
{
    ByteReader in(file);
    std::uint8_t lowest = 0, layers = 0, planes = 0, reserved = 0, maxShiftX = 0, maxShiftY = 0, order = 0,
                 options = 0;
    std::uint32_t width = 0, height = 0, stripeRows = 0;
    if (!in.u8(lowest) || !in.u8(layers) || !in.u8(planes) || !in.u8(reserved) || !in.u32be(width) ||
        !in.u32be(height) || !in.u32be(stripeRows) || !in.u8(maxShiftX) || !in.u8(maxShiftY) || !in.u8(order) ||
        !in.u8(options))
        return kNotThisFormat;
    if (reserved != 0 || lowest > layers || planes < 1 || (order & 0xF0) != 0 || (options & 0x80) != 0)
        return kNotThisFormat;
    if (planes != 1)
        return kFileTypeNotSupported;  // grey or colour JBIG: several bit planes
    const bool sequentialOrInterleaved = (order & (JBG_SEQ | JBG_ILEAVE)) == (JBG_SEQ | JBG_ILEAVE);
    if (lowest != 0 || stripeRows == 0 || layers > kMaxLayers || maxShiftX > 127 || sequentialOrInterleaved)
        return kBadImage;
    if (layers != 0 && (stripeRows >= (std::uint64_t(1) << (32 - layers)) || (order & (JBG_HITOLO | JBG_SEQ)) != 0))
        return kBadImage;
    return checkImageSize(width, height);
}

// Owns jbigkit's decoder state.
struct JbigDecoder {
    jbg_dec_state state;
    JbigDecoder() { jbg_dec_init(&state); }
    ~JbigDecoder() { jbg_dec_free(&state); }
    JbigDecoder(const JbigDecoder &) = delete;
    JbigDecoder &operator=(const JbigDecoder &) = delete;
};

// Decodes the whole file; false unless every image entity in it ended complete.
bool decodeAll(jbg_dec_state &state, std::vector<unsigned char> &bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t used = 0;
        if (jbg_dec_in(&state, bytes.data() + at, bytes.size() - at, &used) != JBG_EOK)
            return false;
        at += used;
    }
    return true;
}

} // namespace

int decodeJbig(ByteView file, INFOSTR &record)
{
    if (const int result = checkJbig(file); result != kOk)
        return result;
    JbigDecoder decoder;
    std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char *>(file.data()),
                                     reinterpret_cast<const unsigned char *>(file.data()) + file.size());
    if (!decodeAll(decoder.state, bytes))
        return kBadImage;
    const long width = jbg_dec_getwidth(&decoder.state), height = jbg_dec_getheight(&decoder.state);
    const unsigned char *bits = jbg_dec_getimage(&decoder.state, 0);
    if (!bits || width <= 0 || height <= 0)
        return kBadImage;
    if (const int size = checkImageSize(width, height); size != kOk)
        return size;
    INFOSTR loaded;
    loaded.rowOrder = kTopRowFirst;
    if (!loaded.allocate(int(width), int(height), 1))
        return kOutOfResources;
    loaded.paletteCount = 2;
    loaded.palette[0] = 0x000000;
    loaded.palette[1] = 0xFFFFFF;
    // jbigkit's rows are packed as ours, a set bit black: index 0 here.
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    for (int y = 0; y < int(height); ++y) {
        const unsigned char *in = bits + std::size_t(y) * rowBytes;
        std::uint8_t *out = loaded.row(y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            out[i] = std::uint8_t(~in[i]);
    }
    record = std::move(loaded);
    return kOk;
}

} // namespace qvgraph
