#pragma once
// The catalogue folder a library file names for itself, read from the file's tail without loading it.
//
// The library writer puts the tag "QRZCAT:", a length byte L and L bytes of text (a folder path of the
// Libraries pane such as \Games\Old) into the name block near the end of the file. Reading only the last
// 512 bytes keeps a listing of many large libraries cheap; a tag further from the end is not seen. Any
// thread.

#include <cstdint>
#include <string>

namespace zelicon {

inline constexpr std::size_t kCategoryTailBytes = 512;

// Sets `category` to the text after the first tag found in the last 512 bytes (up to its first 0 byte;
// UTF-8 when valid, else Windows-1252), or "\" when there is none or its text runs past the end, and
// `sizeBytes` to the file's size. A file that cannot be opened or read leaves "\" and the size as far as
// it was known (0 when the file could not be opened).
void ReadLibraryCategory(const std::string &path, std::string &category, std::uint64_t &sizeBytes);

} // namespace zelicon
