// The load and save functions of the format table: read the file once, run the codec, write atomically.
#include "qvgraph/Codecs.h"

#include "base/AtomicFile.h"

#include <filesystem>
#include <system_error>

namespace qvgraph {

// Moves images between files and INFOSTR records, with the codec passed in as a function so that
// the wrappers for each format stay one line long. A load runs readImageFile and then decodeFile,
// which calls the decoder and fills in the bookkeeping fields; load_image_bytes joins at
// decodeFile with bytes already in memory. A save encodes into a buffer and hands it to
// writeImageFile. A failed load leaves the caller's record as it was. The size checks that come
// first are also used by the decoders.
int checkImageSize(std::int64_t width, std::int64_t height)
{
    // A zero or negative side counts as a damaged image, while a size that is merely too large is
    // reported as kOutOfResources.
    if (width <= 0 || height <= 0)
        return kBadImage;
    // The sides are tested before the product, and || stops at the first true test, so only sides
    // already within kMaxSide are multiplied.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return kOutOfResources;
    return kOk;
}

// Adds one image to the running pixel total of a file that holds several; decodeGif calls it for
// each frame before allocating that frame. A refused image leaves the total unchanged.
int PixelBudget::take(std::int64_t width, std::int64_t height)
{
    if (const int sizeCheck = checkImageSize(width, height); sizeCheck != kOk)
        return sizeCheck;
    // Comparing with what is left keeps m_used from passing kMaxPixels. With 100 pixels left, a 10
    // by 10 image still fits and an 11 by 10 one is refused.
    if (width * height > kMaxPixels - m_used)
        return kOutOfResources;
    m_used += width * height;
    return kOk;
}

int readImageFile(const std::string &path, zelicon::Bytes &out)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // If the size cannot be had, ec is set and the read below decides the outcome. The limit goes
    // to the read as well, because the file can grow between the two steps.
    if (!ec && size > kMaxFileBytes)
        return kOutOfResources;
    std::string error;
    return zelicon::readWholeFile(path, out, error, kMaxFileBytes) ? kOk : kFileReadWriteFailed;
}

namespace {
// One value per thread, so a failing save on another thread cannot replace the number before the
// caller asks for it.
thread_local int t_lastSaveErrorNumber = 0;
}

// Meaningful only after writeImageFile has failed on the same thread, since a successful write
// does not reset the number.
int lastSaveErrorNumber() { return t_lastSaveErrorNumber; }

int writeImageFile(const std::string &path, zelicon::ByteView data)
{
    std::string error;
    int errorNumber = 0;
    if (zelicon::writeFileAtomically(path, data, error, &errorNumber))
        return kOk;
    t_lastSaveErrorNumber = errorNumber;
    return kFileReadWriteFailed;
}

namespace {

using Decoder = int (*)(zelicon::ByteView, INFOSTR &);

// Decodes into a local record and moves it over the caller's only at the end, so a decoder that
// fails halfway changes nothing the caller can see.
int decodeFile(zelicon::ByteView file, INFOSTR &record, Decoder decode, FormatCode format)
{
    INFOSTR loaded;
    if (const int decoded = decode(file, loaded); decoded != kOk)
        return decoded;
    // The one field kept from the caller's old record; the move below replaces all the others.
    loaded.userValue = record.userValue;
    loaded.formatCode = format;
    // The record's own body counts as an image too: three sub-images give imageCount 4, imageKind
    // 2 and the numbers 1, 2 and 3, while none gives 1 and 1. The numbers match the playOrder
    // entries of decodeGif, where 0 is the body.
    loaded.imageCount = 1 + static_cast<std::int32_t>(loaded.subImages.size());
    loaded.imageKind = loaded.subImages.empty() ? 1 : 2;
    loaded.state = 1;
    for (std::size_t i = 0; i < loaded.subImages.size(); ++i)
        loaded.subImages[i].number = static_cast<std::int32_t>(i + 1);
    record = std::move(loaded);
    return kOk;
}

int load(const std::string &path, INFOSTR &record, Decoder decode, FormatCode format)
{
    zelicon::Bytes file;
    if (const int read = readImageFile(path, file); read != kOk)
        return read;
    return decodeFile(file, record, decode, format);
}

// Encodes the whole file in memory first, so nothing is written unless the encoding worked.
template <typename Encode>
int save(const std::string &path, const INFOSTR &record, Encode encode)
{
    // A record without pixels is refused before the encoder runs, so encoders reached this way can
    // count on having some.
    if (!record.hasPixels())
        return kBadImage;
    zelicon::Bytes encoded;
    if (const int result = encode(encoded); result != kOk)
        return result;
    return writeImageFile(path, encoded);
}

} // namespace

// Each wrapper pairs a decoder with a format code. The same pair stands in kBytesLoads, and both
// must be changed together or loading from a path and from memory would differ.
int bmp_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeBmp, kFormatBmp); }
int ico_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeIco, kFormatIco); }
int cur_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeCur, kFormatCur); }
int ani_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeAni, kFormatAni); }
int png_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePng, kFormatPng); }
int gif_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeGif, kFormatGif); }
int jpeg_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeJpeg, kFormatJpeg); }
int tiff_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeTiff, kFormatTiff); }

// Savers share one signature, so formats without a setting leave the SAVESTR unnamed.
int bmp_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeBmp(record, out); });
}

int png_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodePng(record, out); });
}

int jpeg_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params)
{
    // What params.option means depends on the format: here it is the quality.
    return save(path, record, [&](zelicon::Bytes &out) { return encodeJpeg(record, params.option, out); });
}

int tiff_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params)
{
    // Option 1 asks for JPEG compression; encodeTiff still ignores it for 1 and 4 bits.
    return save(path, record, [&](zelicon::Bytes &out) { return encodeTiff(record, params.option == 1, out); });
}

// Same decoder as sgi_load_image; only the format code put in the record differs.
int bw_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeSgi, kFormatBw); }
int jbig_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeJbig, kFormatJbig); }
int pct_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePict, kFormatPict); }
int emf_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeEmf, kFormatEmf); }
int pcd_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePcd, kFormatPcd); }
int wmf_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeWmf, kFormatWmf); }
int pcx_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePcx, kFormatPcx); }
int pnm_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePnm, kFormatPnm); }
int pics_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePic, kFormatPic); }
int pix_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePix, kFormatPix); }
int rla_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeRla, kFormatRla); }
int psd_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodePsd, kFormatPsd); }
int ras_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeRas, kFormatRas); }
int rle_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeUtahRle, kFormatRle); }
int sgi_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeSgi, kFormatSgi); }
int tga_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeTga, kFormatTga); }
int xbm_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeXbm, kFormatXbm); }
int xpm_load_image(const std::string &path, INFOSTR &record) { return load(path, record, decodeXpm, kFormatXpm); }

int pcx_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodePcx(record, out); });
}

int pnm_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params)
{
    // Only option 1 sets the encoder's flag; other values clear it.
    return save(path, record, [&](zelicon::Bytes &out) { return encodePnm(record, params.option == 1, out); });
}

int pics_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodePic(record, out); });
}

int pix_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodePix(record, out); });
}

int rla_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeRla(record, out); });
}

int rle_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeUtahRle(record, out); });
}

int ras_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeRas(record, out); });
}

int sgi_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeSgi(record, out); });
}

int tga_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeTga(record, out); });
}

int xbm_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeXbm(record, out); });
}

int xpm_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &)
{
    return save(path, record, [&](zelicon::Bytes &out) { return encodeXpm(record, out); });
}

namespace {

// Each load function with what it decodes by.
struct BytesLoad {
    // The function pointer is used as a key for the search and is not called through this table.
    LoadFunction load;
    Decoder decode;
    FormatCode format;
};
const BytesLoad kBytesLoads[] = {
    {bmp_load_image, decodeBmp, kFormatBmp},       {ico_load_image, decodeIco, kFormatIco},
    {cur_load_image, decodeCur, kFormatCur},       {ani_load_image, decodeAni, kFormatAni},
    {png_load_image, decodePng, kFormatPng},       {gif_load_image, decodeGif, kFormatGif},
    {jpeg_load_image, decodeJpeg, kFormatJpeg},    {tiff_load_image, decodeTiff, kFormatTiff},
    {bw_load_image, decodeSgi, kFormatBw},         {jbig_load_image, decodeJbig, kFormatJbig},
    {pct_load_image, decodePict, kFormatPict},     {emf_load_image, decodeEmf, kFormatEmf},
    {pcd_load_image, decodePcd, kFormatPcd},       {wmf_load_image, decodeWmf, kFormatWmf},
    {pcx_load_image, decodePcx, kFormatPcx},       {pnm_load_image, decodePnm, kFormatPnm},
    {pics_load_image, decodePic, kFormatPic},      {pix_load_image, decodePix, kFormatPix},
    {rla_load_image, decodeRla, kFormatRla},       {psd_load_image, decodePsd, kFormatPsd},
    {ras_load_image, decodeRas, kFormatRas},       {rle_load_image, decodeUtahRle, kFormatRle},
    {sgi_load_image, decodeSgi, kFormatSgi},       {tga_load_image, decodeTga, kFormatTga},
    {xbm_load_image, decodeXbm, kFormatXbm},       {xpm_load_image, decodeXpm, kFormatXpm},
};

} // namespace

int load_image_bytes(LoadFunction load, zelicon::ByteView file, INFOSTR &record)
{
    // Applies the limit that readImageFile puts on files, as bytes from memory never pass through
    // it.
    if (file.size() > kMaxFileBytes)
        return kOutOfResources;
    for (const BytesLoad &entry : kBytesLoads)
        if (entry.load == load)
            return decodeFile(file, record, entry.decode, entry.format);
    // Reached for a load function that is not in the table, a null pointer included.
    return kFileTypeNotSupported;
}

} // namespace qvgraph
