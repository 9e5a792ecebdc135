#pragma once
// The last failure text of the library's exports, one per thread so that a worker thread's failure never
// overwrites the text the main thread is about to read. Successful calls leave it as it was.

#include <cstdint>
#include <string_view>

namespace qvicon {

// The failure texts of the exports; callers compare them and translate them, so they never change.
inline constexpr std::string_view kErrorOpeningFile = "Error opening file";
inline constexpr std::string_view kErrorReadingFile = "Error reading file";
inline constexpr std::string_view kNotBmpFile = "Not a recognised BMP format file";
inline constexpr std::string_view kNoMemoryForDib = "Failed to allocate memory for DIB";
inline constexpr std::string_view kOs2BmpNotSupported = "OS/2 style BMPs Not Supported";
inline constexpr std::string_view kErrorOpeningForWriting = "Error Opening File for Writing";
inline constexpr std::string_view kErrorWritingIco = "Error Writing ICO File";
// Our own: a block or bitmap that fails the layout check, a size or depth nothing can be made of.
inline constexpr std::string_view kInvalidImage = "Invalid or unsupported icon image";
inline constexpr std::string_view kImageSizeOutOfRange = "Image size out of range";
inline constexpr std::string_view kUnsupportedDepth = "Unsupported colour depth";
inline constexpr std::string_view kBufferTooSmall = "The buffer is too small for the result";

// `reason`: the file and the system's reason where a file could not be written, else empty.
void setLastError(std::string_view text, std::string_view reason = {});
const char *lastError();
// The reason given with the last failure text (lastError() stays the fixed text callers compare).
const char *lastErrorReason();

// The check of every copy call: whether the caller's buffer of `capacity` bytes takes `needed` bytes;
// false with kBufferTooSmall when it does not.
bool hasRoom(std::uint32_t capacity, std::uint64_t needed);

} // namespace qvicon
