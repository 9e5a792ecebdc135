#pragma once
// The image-format library: one load function and (where the format saves) one save function per format,
// the record allocation, and the pixel-format converters.
//
// Every load function reads the file once into memory, checks the format's signature itself before any
// decoder sees the bytes, and refuses images above the size limits. Every save function encodes into memory
// and replaces the file atomically, so a failed save leaves the old file as it was. All functions return 0
// or one of the error codes below. They may be called from several threads at once, each with its own
// records.

#include "qvgraph/iseeirw.h"

#include "base/ByteReader.h"

#include <cstdint>
#include <string>

namespace qvgraph {

// The codes returned by load and save functions.
enum ErrorCode : int {
    kOk = 0,
    kCancelled = 1,             // "Canceled by user."
    kBadImage = 2,              // "The file is bad image."
    kNotThisFormat = 3,         // "The file is not image file."
    kOutOfResources = 4,        // "Out of system resource."
    kFileReadWriteFailed = 5,   // "File read/write failed."
    kSystemFailed = 6,          // "OS failed."
    kCommandNotSupported = 7,   // "Not support this command."
    kFileTypeNotSupported = 8,  // "Not support this file type."
};

// Images larger than these fail with kOutOfResources before any pixel memory is taken. A side may be
// anything within the pixel cap: a strip of 30000 x 100 pixels holds less than a photograph.
constexpr std::int64_t kMaxPixels = std::int64_t(128) * 1024 * 1024;  // per file, all images together
constexpr int kMaxSide = int(kMaxPixels);
constexpr std::size_t kMaxFileBytes = std::size_t(512) * 1024 * 1024;
// Images per file (main image and sub-images); a file with more fails with kOutOfResources.
constexpr std::size_t kMaxImagesPerFile = 4096;

// The save-parameter block: the first value holds the format's save option (JPEG quality 1-100; PNM 0 text,
// 1 binary; TIFF 0 no compression, 1 JPEG compression); the rest is zero.
struct SAVESTR {
    std::int32_t option = 0;
    std::int32_t reserved[3] = {0, 0, 0};
};

// The system's error number (errno) behind this thread's last save that failed with kFileReadWriteFailed;
// 0 before any such failure. Kept per thread, as saves may run on several threads at once.
int lastSaveErrorNumber();

InfoPtr isirw_alloc_INFOSTR();
// Releases the record with its sub-images and buffers; the pointer is empty afterwards.
void isirw_free_INFOSTR(InfoPtr &record);
// A new, empty sub-image block; the caller appends it to a record's subImages.
SUBIMGBLOCK isirw_alloc_SUBIMGBLOCK();

using LoadFunction = int (*)(const std::string &path, INFOSTR &record);
using SaveFunction = int (*)(const std::string &path, const INFOSTR &record, const SAVESTR &params);

// Load and save functions, in the order of the format table.
int ani_load_image(const std::string &path, INFOSTR &record);
int bmp_load_image(const std::string &path, INFOSTR &record);
int bmp_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int bw_load_image(const std::string &path, INFOSTR &record);
int cur_load_image(const std::string &path, INFOSTR &record);
int emf_load_image(const std::string &path, INFOSTR &record);
int gif_load_image(const std::string &path, INFOSTR &record);
int ico_load_image(const std::string &path, INFOSTR &record);
int jbig_load_image(const std::string &path, INFOSTR &record);
int jpeg_load_image(const std::string &path, INFOSTR &record);
int jpeg_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int pcd_load_image(const std::string &path, INFOSTR &record);
int pct_load_image(const std::string &path, INFOSTR &record);
int pcx_load_image(const std::string &path, INFOSTR &record);
int pcx_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int pics_load_image(const std::string &path, INFOSTR &record);
int pics_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int pix_load_image(const std::string &path, INFOSTR &record);
int pix_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int pnm_load_image(const std::string &path, INFOSTR &record);
int pnm_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int png_load_image(const std::string &path, INFOSTR &record);
int png_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int psd_load_image(const std::string &path, INFOSTR &record);
int ras_load_image(const std::string &path, INFOSTR &record);
int ras_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int rla_load_image(const std::string &path, INFOSTR &record);
int rla_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int rle_load_image(const std::string &path, INFOSTR &record);
int rle_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int sgi_load_image(const std::string &path, INFOSTR &record);
int sgi_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int tga_load_image(const std::string &path, INFOSTR &record);
int tga_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int tiff_load_image(const std::string &path, INFOSTR &record);
int tiff_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int wmf_load_image(const std::string &path, INFOSTR &record);
int xbm_load_image(const std::string &path, INFOSTR &record);
int xbm_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);
int xpm_load_image(const std::string &path, INFOSTR &record);
int xpm_save_image(const std::string &path, const INFOSTR &record, const SAVESTR &params);

// The load of `load`'s format from a file's bytes already in memory (a part of a saved page), with the
// same checks and limits; kFileTypeNotSupported when `load` is none of the load functions above.
int load_image_bytes(LoadFunction load, zelicon::ByteView file, INFOSTR &record);

// Converters. The cross functions switch 1- and 4-bit rows between the library's packing and the
// platform's; both are the device-independent bitmap packing here, so the rows stay as they are, and
// either call undoes itself. _v_conv flips the rows in place and toggles the row order between top-first
// and bottom-first.
void _1_to_cross(INFOSTR &record);
void _4_to_cross(INFOSTR &record);
void _v_conv(INFOSTR &record);

// Each returns a new record with the main image converted (sub-images, play order and carried values are
// copied), or none when the image cannot be converted. _23to4 and _567to8 widen palette indexes; the
// others give 16 bits (5-5-5), 24 bits or 32 bits (red 0xFF0000, green 0xFF00, blue 0xFF; 32 bits keep
// alpha under 0xFF000000 when the source has any).
InfoPtr _23to4(const INFOSTR &record);
InfoPtr _567to8(const INFOSTR &record);
InfoPtr _9_10_11_12_13_14_15to16(const INFOSTR &record);
InfoPtr _17_18_19_20_21_22_23to24(const INFOSTR &record);
InfoPtr _25_26_27_28_29_30_31to32(const INFOSTR &record);

// The same conversion on one image body in place (a main image or a sub-image block): to 4, 8, 16, 24 or
// 32 bits. False, with the body unchanged, when it cannot be converted.
bool convertBody(ImageBody &body, int targetBitCount);
// Whether the pixels of a 9- to 16-bit body are 5-5-5, the one 16-bit layout a bitmap draws: masks
// 0x7C00, 0x3E0 and 0x1F without alpha, or masks that cannot describe 16-bit pixels at all.
bool isFiveFiveFive(const ImageBody &body);
// Brings one image body into the form a caller draws directly: 1, 4, 8, 16 (5-5-5), 24 or 32 bits with
// standard masks, bottom row first. 9 to 16 bits that are not 5-5-5 (5-6-5, 4-4-4, an alpha bit) go to 24
// bits, or 32 with an alpha mask, which hold every bit of them. False when a conversion fails. Sub-images
// go through the same rule as the main image, so a 2-bit frame is not left with a depth nobody draws.
bool normaliseBody(ImageBody &body);

} // namespace qvgraph
