#pragma once
// What every GraphicsMagick-backed codec shares: the one-time set-up with its limits, owned handles, the
// blob decoder with the coder named, and the copying of pixels between GraphicsMagick images and records.
//
// GraphicsMagick guesses formats from content and was seen to run PostScript through Ghostscript even with
// a coder named, so every codec checks its format's signature and declared size itself before it calls
// decodeBlob. The library is set up once per process with width, height and pixel limits, a memory limit,
// no pixel cache on disk and a single worker thread; after that its functions may be called from any
// thread, each call with its own images.
//
// The memory limit holds the pixels of every image GraphicsMagick keeps at once in the process, at its
// eight bytes a pixel: a picture frame of 8192 x 8192 that a PICT file of 676 bytes declares would take
// half a gigabyte, filled with the background, before the file turned out to draw nothing. Images above it
// fail with the resource code, as do the decodes that meet others holding most of it.

#include "qvgraph/Codecs.h"

#include <magick/api.h>

#include <memory>

namespace qvgraph {

// 256 MiB: 32 million pixels (a picture of 5600 x 5600) at GraphicsMagick's eight bytes a pixel. JPEG and PNG
// files, the large ones in practice, have readers of their own.
constexpr std::int64_t kMagickMemoryBytes = std::int64_t(256) * 1024 * 1024;

void initialiseMagick();

struct ImageInfoDeleter { void operator()(::ImageInfo *p) const { DestroyImageInfo(p); } };
struct ImageListDeleter { void operator()(::Image *p) const { DestroyImageList(p); } };
using UniqueImageInfo = std::unique_ptr<::ImageInfo, ImageInfoDeleter>;
using UniqueImage = std::unique_ptr<::Image, ImageListDeleter>;

// An exception record, released with its texts; failed() from error severity on.
class MagickException {
public:
    MagickException() { GetExceptionInfo(&m_info); }
    ~MagickException() { DestroyExceptionInfo(&m_info); }
    MagickException(const MagickException &) = delete;
    MagickException &operator=(const MagickException &) = delete;
    ExceptionInfo *get() { return &m_info; }
    bool failed() const { return m_info.severity >= ErrorException; }
    // kOutOfResources for a resource limit, else kBadImage.
    int code() const { return m_info.severity % 100 == ResourceLimitBase ? kOutOfResources : kBadImage; }

private:
    ExceptionInfo m_info;
};

// Image settings naming a coder ("GIF", "JPEG", "TIFF", ...), both as magick and as the file-name prefix.
UniqueImageInfo infoFor(const char *coder);

// Decodes a blob with the named coder, at most `maxImages` images of it (kMaxImagesPerFile + 1 lets the
// caller see that a file has too many). Call only after the codec's own signature check.
// What a few coders need beyond the defaults.
struct BlobOptions {
    const char *density = nullptr;  // the resolution vector formats are drawn at ("96x96")
    unsigned long firstImage = 0;   // the first image to decode (Photo CD: its resolution, 3 = 768 x 512)
};
int decodeBlob(zelicon::ByteView file, const char *coder, std::size_t maxImages, UniqueImage &images,
               const BlobOptions &options = {});

inline unsigned char channelOf(Quantum q) { return ScaleQuantumToChar(q); }
inline std::uint32_t colourOf(const PixelPacket &p)
{
    return std::uint32_t(channelOf(p.red)) << 16 | std::uint32_t(channelOf(p.green)) << 8 | channelOf(p.blue);
}

// A colour-mapped image as a palette body of as many bits as its colour map needs (1 to 8); the entry
// marked fully transparent becomes the transparent colour.
int readPaletteImage(const ::Image *image, ImageBody &body);
// Any image as 24 bits, or 32 bits with alpha when it has an alpha channel.
int readColourImage(const ::Image *image, ImageBody &body);
// An image of one grey channel (read from its red channel) as a grey palette body of 1 to 8 bits.
int readGreyImage(const ::Image *image, int bits, ImageBody &body);
// A palette body when the image is colour-mapped with at most 256 colours, else readColourImage.
int readAnyImage(const ::Image *image, ImageBody &body);

// A GraphicsMagick image of the body's pixels: colour-mapped with the body's palette up to 8 bits, else
// direct colour.
UniqueImage makeImage(const ImageBody &body, const ::ImageInfo *info);
// Encodes an image with the settings' coder into `out`.
int encodeBlob(::ImageInfo *info, ::Image *image, zelicon::Bytes &out);

// The whole load of a single-image format: `check` looks at the header first (signature and declared size),
// then the named coder decodes; palette images keep their palette, others come as 24 or 32 bits.
int decodeWithMagick(zelicon::ByteView file, INFOSTR &record, const char *coder, int (*check)(zelicon::ByteView),
                     const BlobOptions &options = {});
// Writes the body with the named coder, asking it for the image type given.
int encodeWithMagick(const INFOSTR &record, const char *coder, ImageType type, zelicon::Bytes &out);

} // namespace qvgraph
