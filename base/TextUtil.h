#pragma once
// Text helpers with the exact semantics the suite's texts rely on.
//
// Texts are UTF-8 byte strings. Case rules are ASCII-only on purpose: keys, extensions and file names
// are compared the way the suite's stored files expect, independent of the locale. All functions are pure.

#include <cstdint>
#include <string>
#include <string_view>

namespace zelicon {

// Removes leading and trailing bytes up to 0x20 (blanks and control characters).
std::string_view trimmedView(std::string_view text);
std::string trimmed(std::string_view text);
std::string trimmedLeft(std::string_view text);
std::string trimmedRight(std::string_view text);

std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);
// <0, 0, >0 comparing byte by byte with ASCII letters folded to upper case.
int compareTextAscii(std::string_view a, std::string_view b);
bool sameTextAscii(std::string_view a, std::string_view b);
bool startsWithAscii(std::string_view text, std::string_view prefix);  // ignoring ASCII case
bool endsWithAscii(std::string_view text, std::string_view suffix);    // ignoring ASCII case

// The extension of a file name with its dot ("a.ICO" → ".ICO"), empty when there is none; a dot in a
// folder name or at the start of the name ("/x.d/file", ".profile") does not count.
std::string_view fileExtension(std::string_view path);

// The name of a path without its folder ("/a/b.ico" → "b.ico"), and without its extension too ("b").
std::string_view fileName(std::string_view path);
std::string fileStem(std::string_view path);

// Formats an integer by a display pattern of the forms "###,###,###0" and "###,###,###": ',' asks for
// thousands separators, each '0' for a digit that is always shown. So 0 gives "0" with the first pattern
// and "" with the second; 1234567 gives "1,234,567" with both.
std::string formatNumber(std::int64_t value, std::string_view pattern);

// UTF-8 handling for names read from files: names are kept as UTF-8 when they are valid UTF-8, else read
// as Windows-1252; limits count bytes and never cut a character in two.
bool isValidUtf8(std::string_view bytes);
// The code point of the well-formed UTF-8 sequence at the start of `bytes` and its length; 0 when the
// bytes there are none (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(std::string_view bytes, char32_t &code);
// Appends a code point up to U+10FFFF as UTF-8.
void appendUtf8(std::string &out, char32_t code);
std::string textFromFileBytes(std::string_view bytes);
std::string truncatedUtf8(std::string_view text, std::size_t maxBytes);

} // namespace zelicon
