#include "PathCodec.h"

namespace zelicon {

namespace {
constexpr bool isSeparator(char c) { return c == '\\' || c == '/'; }
constexpr bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

constexpr bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of the well-formed UTF-8 sequence at the start of `in` and its length; 0 when the bytes
// there are no such sequence (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(std::string_view in, char32_t &code)
{
    const auto byte = [in](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (in.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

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

constexpr bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

bool isWindowsAbsolutePath(std::string_view stored)
{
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
            length = 1;
        } else if (code >= 0x10000) {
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
    while (libraryFolder.size() > 1 && libraryFolder.back() == '/')
        libraryFolder.remove_suffix(1);
    if (libraryFolder.empty() || native.size() <= libraryFolder.size() + 1 ||
        native.substr(0, libraryFolder.size()) != libraryFolder || native[libraryFolder.size()] != '/')
        return std::string(native);
    std::string rest(native.substr(libraryFolder.size()));
    for (char &c : rest) {
        if (c == '/')
            c = '\\';
    }
    return rest;
}

} // namespace zelicon
