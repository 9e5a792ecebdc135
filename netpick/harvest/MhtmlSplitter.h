#pragma once
// The images of a saved page: the web engine writes the page on display as one MHTML file (a
// multipart/related message whose parts are the document and every resource it holds, each with its
// address in Content-Location), and the splitter takes the parts that are wanted images out of it, without
// any new request, as the images' own file bytes in memory, ready to be decoded. A part is wanted when its
// address without the fragment, normalised as QUrl reads it (harvestKey), is in the wanted set; it is taken
// when its bytes, once decoded (base64, quoted-printable or as they stand), begin with the signature of an
// image format the image layer reads (PNG, GIF, JPEG, BMP, ICO, CUR, TIFF), in document order. Everything
// else (WebP, AVIF, SVG, the documents) is left out.
//
// The file comes from a web page, so every size is checked and capped: a part over the byte cap is left
// out, and the split stops at the image cap or when the bytes taken would pass the total cap. A part cut
// short (no boundary after it) is left out. Pure functions over a byte view; any thread.

#include "base/ByteReader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelicon::netpick {

struct MhtmlLimits {
    std::size_t maxImages = 4096;
    std::size_t maxImageBytes = std::size_t(32) * 1024 * 1024;
    std::uint64_t maxTotalBytes = std::uint64_t(2) * 1024 * 1024 * 1024;
};

// One part of the message: its headers that matter and its body as it stands in the file.
struct MhtmlPart {
    std::string location;
    std::string contentType;
    std::string transferEncoding;  // lower case
    ByteView body;
};

// One image taken by the split: its file's bytes, shared by whoever decodes or keeps them.
struct HarvestedImage {
    std::string key;                      // harvestKey of the part's address
    std::string ext;                      // the format's extension, as imageExtensionOf gives it
    std::shared_ptr<const Bytes> bytes;
};

// The look-up key of an address: QUrl-normalised, fully encoded, without its fragment.
std::string harvestKey(std::string_view address);
// The extension of an image format by its first bytes ("png", "gif", "jpg", "bmp", "ico", "cur", "tif"), or
// empty when the bytes are none of them.
std::string_view imageExtensionOf(ByteView bytes);

// The parts of an MHTML message, in order. NotThisFormat when the message names no multipart boundary.
ReadResult<std::vector<MhtmlPart>> readMhtmlParts(ByteView message);
// A part's body decoded by its transfer encoding; false when it is malformed or would pass `maxBytes`.
bool decodeMhtmlBody(const MhtmlPart &part, std::size_t maxBytes, Bytes &out);

// The wanted image parts of `message`, in document order, each key once. NotThisFormat as readMhtmlParts.
// A raised `stop` (checked before each part) ends the split with the images taken so far.
ReadResult<std::vector<HarvestedImage>> splitMhtmlImages(ByteView message, const std::unordered_set<std::string> &wanted,
                                                         const MhtmlLimits &limits = {},
                                                         const std::atomic<bool> *stop = nullptr);

} // namespace zelicon::netpick
