/*
 * Converts paths between stored text, native bytes and UTF-16. Between stored and native form,
 * paths below the library folder gain or lose its prefix, while full paths and those outside it
 * pass through unchanged. The two UTF-16 functions carry bytes that are not UTF-8 as lone low
 * surrogates, so both must keep to the same escape range. Nothing here touches the file system or
 * keeps state.
 */
#include "PathCodec.h"

#include "TextUtil.h"

namespace zelicon {

namespace {
constexpr bool isSeparator(char c) { return c == '\\' || c == '/'; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

constexpr bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

bool isWindowsAbsolutePath(std::string_view stored)
{
    // The separator after the colon is required: "C:a.icl" does not count as a full path.
    if (stored.size() >= 3 && isLetter(stored[0]) && stored[1] == ':' && isSeparator(stored[2]))
        return true;
    return stored.size() >= 2 && stored[0] == '\\' && stored[1] == '\\';
}

bool isAbsoluteStoredPath(std::string_view stored)
{
    return (!stored.empty() && stored[0] == '/') || isWindowsAbsolutePath(stored);
}

std::vector<std::string> storedPathParts(std::string_view stored)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < stored.size()) {
        // Skipping whole runs of separators drops empty parts: "\A\\B/" gives "A" and "B".
        while (i < stored.size() && isSeparator(stored[i]))
            ++i;
        std::size_t end = i;
        while (end < stored.size() && !isSeparator(stored[end]))
            ++end;
        if (end > i)
            parts.emplace_back(stored.substr(i, end - i));
        i = end;
    }
    return parts;
}

std::string joinStoredPath(const std::vector<std::string> &parts)
{
    if (parts.empty())
        return "\\";
    std::string out;
    for (const std::string &part : parts)
        out += "\\" + part;
    return out;
}

std::u16string nativePathToUtf16(std::string_view native)
{
    std::u16string out;
    out.reserve(native.size());
    while (!native.empty()) {
        char32_t code = 0;
        std::size_t length = decodeUtf8(native, code);
        if (length == 0) {
            // The lead byte is not valid UTF-8 here (bytes below 0x80 always are).
            out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(native.front()));
            // Only this byte is consumed, so decoding resumes at the next one; 0xFF alone becomes
            // U+DCFF.
            length = 1;
        } else if (code >= 0x10000) {
            // U+1F600 leaves 0xF600: its top bits 0x3D give 0xD83D, its low ten bits 0x200 give
            // 0xDE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        native.remove_prefix(length);
    }
    return out;
}

std::string utf16ToNativePath(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Pairs must be tested before escapes: the low half of a pair may itself lie in
        // U+DC80..U+DCFF and would otherwise turn into a raw byte.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += static_cast<char>(c - kEscapeBase);
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    // Leading slashes of the name go, so "/b" still lands below the folder.
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    if (!out.empty() && out.back() != '/' && !name.empty())
        out += '/';
    out += name;
    return out;
}

std::string storedToNative(std::string_view stored, std::string_view libraryFolder)
{
    if (isAbsoluteStoredPath(stored))
        return std::string(stored);
    // Parts hold no separator, so each joins as joinPath would, appended in place (lists resolve every path).
    std::string out(libraryFolder);
    out.reserve(libraryFolder.size() + stored.size() + 1);
    for (const std::string &part : storedPathParts(stored)) {
        if (!out.empty() && out.back() != '/')
            out += '/';
        out += part;
    }
    return out;
}

std::string nativeToStored(std::string_view native, std::string_view libraryFolder)
{
    // Trailing slashes are dropped first, so "/lib/" and "/lib" give the same stored path.
    while (libraryFolder.size() > 1 && libraryFolder.back() == '/')
        libraryFolder.remove_suffix(1);
    // The byte after the prefix must be "/", or "/lib2/a.icl" would pass as lying below "/lib".
    if (libraryFolder.empty() || native.size() <= libraryFolder.size() + 1 ||
        native.substr(0, libraryFolder.size()) != libraryFolder || native[libraryFolder.size()] != '/')
        return std::string(native);
    // The cut keeps the slash after the folder, which becomes the leading backslash:
    // "/lib/A/B.icl" gives "\A\B.icl".
    std::string rest(native.substr(libraryFolder.size()));
    for (char &c : rest) {
        if (c == '/')
            c = '\\';
    }
    return rest;
}

} // namespace zelicon
