#pragma once
// The codecs behind the load and save functions, working on bytes in memory. The load and save functions
// only read or write the file around them; tests and fuzz targets call these directly.
//
// Each decoder checks its format's signature first (kNotThisFormat on a mismatch, before any library sees
// the bytes), checks the declared size against the limits (kOutOfResources) and fills a fresh record; on
// failure the record it was given is left as it was. Each encoder writes a whole file into `out`.

#include "qvgraph/qvgraph.h"

#include "base/ByteReader.h"

#include <cstdint>
#include <string>

namespace qvgraph {

// Own codecs.
int decodeBmp(zelicon::ByteView file, INFOSTR &record);
int encodeBmp(const INFOSTR &record, zelicon::Bytes &out);
int decodeIco(zelicon::ByteView file, INFOSTR &record);
int decodeCur(zelicon::ByteView file, INFOSTR &record);
int decodeAni(zelicon::ByteView file, INFOSTR &record);

// Through libpng.
int decodePng(zelicon::ByteView file, INFOSTR &record);
int encodePng(const INFOSTR &record, zelicon::Bytes &out);

// Through GraphicsMagick, with the coder named.
int decodeGif(zelicon::ByteView file, INFOSTR &record);
int decodeJpeg(zelicon::ByteView file, INFOSTR &record);
int encodeJpeg(const INFOSTR &record, int quality, zelicon::Bytes &out);
int decodeTiff(zelicon::ByteView file, INFOSTR &record);
int encodeTiff(const INFOSTR &record, bool jpegCompression, zelicon::Bytes &out);
int decodeSgi(zelicon::ByteView file, INFOSTR &record);  // SGI, RGB, RGBA and BW files
int encodeSgi(const INFOSTR &record, zelicon::Bytes &out);
int decodePict(zelicon::ByteView file, INFOSTR &record);
int decodeRas(zelicon::ByteView file, INFOSTR &record);
int encodeRas(const INFOSTR &record, zelicon::Bytes &out);
int decodeXbm(zelicon::ByteView file, INFOSTR &record);
int encodeXbm(const INFOSTR &record, zelicon::Bytes &out);
int decodeXpm(zelicon::ByteView file, INFOSTR &record);
int encodeXpm(const INFOSTR &record, zelicon::Bytes &out);
int decodePcx(zelicon::ByteView file, INFOSTR &record);
int decodeTga(zelicon::ByteView file, INFOSTR &record);
int decodeUtahRle(zelicon::ByteView file, INFOSTR &record);
int decodePnm(zelicon::ByteView file, INFOSTR &record);
int decodeRla(zelicon::ByteView file, INFOSTR &record);
int decodePcd(zelicon::ByteView file, INFOSTR &record);  // the 768 x 512 base image
// Drawn at 96 dots per inch, in a child process with a deadline (MetafileChild.h): after its header check,
// decodeWmf hands the file to the child, which draws it with drawWmf.
int decodeWmf(zelicon::ByteView file, INFOSTR &record);
int drawWmf(zelicon::ByteView file, INFOSTR &record);

// Own readers where no library here reads a format (or GraphicsMagick misreads it).
int decodePix(zelicon::ByteView file, INFOSTR &record);  // Alias PIX: 24-bit images, 8-bit mattes
int decodePic(zelicon::ByteView file, INFOSTR &record);  // SoftImage PIC: 24 or 32 bits
int decodePsd(zelicon::ByteView file, INFOSTR &record);  // the composite image

// Own writers where GraphicsMagick has none or gets a depth wrong.
int encodePcx(const INFOSTR &record, zelicon::Bytes &out);                 // 1, 4 (four planes), 8, 24 bits
int encodePnm(const INFOSTR &record, bool binary, zelicon::Bytes &out);    // 1, 8, 24 bits; text or binary
int encodeTga(const INFOSTR &record, zelicon::Bytes &out);                 // 8, 16, 24, 32 bits
int encodePix(const INFOSTR &record, zelicon::Bytes &out);                 // 24 bits
int encodeRla(const INFOSTR &record, zelicon::Bytes &out);                 // 24 bits
int encodePic(const INFOSTR &record, zelicon::Bytes &out);                 // 24 bits
int encodeUtahRle(const INFOSTR &record, zelicon::Bytes &out);             // 8 (colour-mapped), 24 bits

// Through jbigkit.
int decodeJbig(zelicon::ByteView file, INFOSTR &record);

// Through libemf2svg and Qt Svg; decodeEmf checks the header and draws in a child process, as decodeWmf.
// drawEmf draws in this process, and wants a QGuiApplication for the fonts of text records.
int decodeEmf(zelicon::ByteView file, INFOSTR &record);
int drawEmf(zelicon::ByteView file, INFOSTR &record);

// How many blobs were handed to GraphicsMagick in this process: refused files must not add to it.
std::uint64_t magickBlobsDecoded();

// kOk when an image of this size may be decoded; kOutOfResources above the limits, kBadImage when a side
// is not positive.
int checkImageSize(std::int64_t width, std::int64_t height);

// Counts the pixels of every image of one file against kMaxPixels.
class PixelBudget {
public:
    // kOk, or kOutOfResources when this image would pass the file's budget (or its own size limits).
    int take(std::int64_t width, std::int64_t height);

private:
    std::int64_t m_used = 0;
};

// Reads a whole file once: kOk, kFileReadWriteFailed or kOutOfResources (above kMaxFileBytes).
int readImageFile(const std::string &path, zelicon::Bytes &out);
// Replaces a file atomically with `data`: kOk or kFileReadWriteFailed.
int writeImageFile(const std::string &path, zelicon::ByteView data);

} // namespace qvgraph
