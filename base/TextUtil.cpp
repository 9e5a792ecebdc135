/*
 * Pure functions on UTF-8 byte strings: trimming, ASCII case and comparison, path names, number
 * display and UTF-8 coding. Those that return a view point into the caller's text, which must
 * outlive the result, while those that return a string own their copy. The prefix, suffix and
 * equality tests all rest on compareTextAscii(), and the checking of file text rests on
 * decodeUtf8(), the one place that decides what is well-formed.
 */
#include "TextUtil.h"

#include <algorithm>

namespace zelicon {

namespace {

// Bytes from 0x80 up pass through unchanged, so folding case never damages a multi-byte UTF-8
// character.
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The cast matters where char is signed: bytes of a multi-byte character would be negative there
// and count as blanks.
constexpr bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

} // namespace

// The second loop stops at `begin`, so a text of blanks alone gives an empty view.
std::string_view trimmedView(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string trimmed(std::string_view text) { return std::string(trimmedView(text)); }

std::string trimmedLeft(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return std::string(text.substr(begin));
}

std::string trimmedRight(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::string upperAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

// Bytes compare as unsigned, so non-ASCII characters sort after ASCII ones. When one text is the
// start of the other, the shorter comes first: "ab" before "ABC". Folding to upper case puts '_'
// (0x5F) after the letters.
int compareTextAscii(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(upper(a[i]));
        const auto cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameTextAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareTextAscii(a, b) == 0;
}

bool startsWithAscii(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && sameTextAscii(text.substr(0, prefix.size()), prefix);
}

// The size test must come first, or the subtraction would wrap around for a suffix longer than the
// text.
bool endsWithAscii(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && sameTextAscii(text.substr(text.size() - suffix.size()), suffix);
}

// A path that ends in '/' has an empty name.
std::string_view fileName(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Takes off just the last extension: "a.tar.gz" gives "a.tar".
std::string fileStem(std::string_view path)
{
    const std::string_view name = fileName(path);
    return std::string(name.substr(0, name.size() - fileExtension(name).size()));
}

std::string_view fileExtension(std::string_view path)
{
    const std::string_view name = fileName(path);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    // The dot belongs to the result, so "name." gives "." and not an empty view.
    return name.substr(dot);
}

std::string formatNumber(std::int64_t value, std::string_view pattern)
{
    const bool grouped = pattern.find(',') != std::string_view::npos;
    // The number of '0' characters is the least number of digits, wherever they stand in the
    // pattern: -5 with "000" gives "-005".
    const auto minDigits = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '0'));
    // Work on the magnitude as unsigned so the most negative value does not overflow.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits;
    // Zero produces no digits here; it shows only if the padding below adds some, otherwise the
    // result is empty.
    while (magnitude > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    }
    if (digits.size() < minDigits)
        digits.insert(0, minDigits - digits.size(), '0');
    if (digits.empty())
        return {};
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: for 1234 that is
        // at i = 1 with 3 left, giving "1,234". The test for i > 0 keeps 123456 from starting with
        // one.
        if (grouped && i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// A caller steps through a text by the returned length and must stop or skip at 0. `code` is
// meaningful only when the length is not 0, as a sequence refused midway may have changed it.
std::size_t decodeUtf8(std::string_view bytes, char32_t &code)
{
    if (bytes.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t extra = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so
    // they are refused at once. What stays in `code` is the lead byte's share of the bits.
    if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; code = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; code = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; code = lead & 0x07; }
    else
        return 0;
    // A sequence cut off by the end of the bytes is refused before the loop would read past them.
    if (bytes.size() <= extra)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto d = static_cast<unsigned char>(bytes[k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return extra + 1;
}

// The size of the code picks one to four bytes: U+00E9 becomes C3 A9. Surrogates are not checked,
// so a caller that passes one gets bytes decodeUtf8() refuses.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Empty input is valid.
bool isValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(bytes, code);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

namespace {

// Windows-1252's 0x80–0x9F; the five unassigned bytes map to the C1 controls of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// The choice is made for the text as a whole: one malformed sequence makes every byte be read as
// Windows-1252, including those that would have been good UTF-8.
std::string textFromFileBytes(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // An estimate, not a limit: most high bytes take two, but 0x80 becomes the three-byte euro
    // sign and the string then grows as needed.
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string truncatedUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // The text is longer than the limit here, so text[end] exists. It is the first byte to be
    // dropped: if it continues a character, that whole character must go. "aé" cut to 2 bytes
    // finds A9 at index 2, steps back to C3 at index 1 and gives "a".
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace zelicon
