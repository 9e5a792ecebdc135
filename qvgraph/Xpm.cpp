// X pixmaps. GraphicsMagick reads them; its colour names follow the web's table, where four X11 names
// mean other colours ("green" is 0,128,0 there, 0,255,0 in X11); pixmaps are X11 files, so the colour
// lines are read here and those names written as their X11 values before GraphicsMagick sees the text.
// The writer is ours and names no colour at all: every reader maps names by a table of its own, so each
// colour is written as #RRGGBB, and the transparent colour as None. No comment parts the colours from the
// pixel rows, which PIL's reader cannot skip.
#include "qvgraph/MagickSupport.h"
#include "qvgraph/Pixels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qvgraph {

using zelicon::ByteView;

namespace {

struct XpmColourLine {
    std::size_t offset = 0;  // of the text between the quotes
    std::string text;
};

struct XpmHeader {
    std::int64_t width = 0, height = 0, colours = 0, charsPerPixel = 0;
    std::vector<XpmColourLine> colourLines;
};

// The next C string literal from `at` on; false when there is none.
bool nextString(std::string_view text, std::size_t &at, std::string_view &out)
{
    const std::size_t open = text.find('"', at);
    if (open == std::string_view::npos)
        return false;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos)
        return false;
    out = text.substr(open + 1, close - open - 1);
    at = close + 1;
    return true;
}

int readXpmHeader(ByteView file, XpmHeader &header)
{
    const std::string_view text(reinterpret_cast<const char *>(file.data()), file.size());
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (text.substr(at, 9) != "/* XPM */")
        return kNotThisFormat;
    std::string_view values;
    if (!nextString(text, at, values))
        return kBadImage;
    std::int64_t numbers[4] = {0, 0, 0, 0};
    std::size_t p = 0;
    for (std::int64_t &n : numbers) {
        while (p < values.size() && values[p] == ' ')
            ++p;
        bool digits = false;
        for (; p < values.size() && std::isdigit(static_cast<unsigned char>(values[p])); ++p, digits = true)
            n = std::min<std::int64_t>(n * 10 + (values[p] - '0'), 1'000'000'000);
        if (!digits)
            return kBadImage;
    }
    header.width = numbers[0], header.height = numbers[1], header.colours = numbers[2], header.charsPerPixel = numbers[3];
    if (header.colours < 1 || header.charsPerPixel < 1 || header.charsPerPixel > 8)
        return kBadImage;
    // Each line must be in the file, which bounds the count.
    for (std::int64_t i = 0; i < header.colours; ++i) {
        std::string_view line;
        if (!nextString(text, at, line))
            return kBadImage;
        header.colourLines.push_back({std::size_t(line.data() - text.data()), std::string(line)});
    }
    return checkImageSize(header.width, header.height);
}

// The colour-class value of a colour line ("c"), lower case without spaces; empty when it has none.
std::string colourName(const std::string &line, std::int64_t charsPerPixel)
{
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = std::size_t(charsPerPixel); i <= line.size(); ++i) {
        if (i == line.size() || std::isspace(static_cast<unsigned char>(line[i]))) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += char(std::tolower(static_cast<unsigned char>(line[i])));
        }
    }
    auto isKey = [](const std::string &w) { return w == "c" || w == "m" || w == "g" || w == "g4" || w == "s"; };
    std::string name;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "c")
            continue;
        for (std::size_t j = i + 1; j < words.size() && !isKey(words[j]); ++j)
            name += words[j];
        break;
    }
    return name;
}

// The X11 value of the names whose X11 colour differs from the web's; -1 for every other name.
std::int64_t x11OnlyColour(const std::string &name)
{
    struct Entry { const char *name; std::uint32_t colour; };
    static const Entry kEntries[] = {
        {"gray", 0xBEBEBE}, {"grey", 0xBEBEBE}, {"green", 0x00FF00}, {"maroon", 0xB03060}, {"purple", 0xA020F0},
    };
    for (const Entry &e : kEntries)
        if (name == e.name)
            return e.colour;
    return -1;
}

// The file with each colour line whose colour is one of those names rewritten as "<key> c #RRGGBB".
// Built in one pass from the front, so a file of many such lines costs no more than its length.
std::string withX11Colours(ByteView file, const XpmHeader &header)
{
    const std::string_view original(reinterpret_cast<const char *>(file.data()), file.size());
    std::string text;
    text.reserve(original.size());
    std::size_t copied = 0;
    for (const auto &line : header.colourLines) {
        const std::int64_t colour = x11OnlyColour(colourName(line.text, header.charsPerPixel));
        if (colour < 0 || line.text.size() < std::size_t(header.charsPerPixel) || line.offset < copied)
            continue;
        char value[16];
        std::snprintf(value, sizeof value, " c #%06X", unsigned(colour));
        text.append(original.substr(copied, line.offset - copied));
        text.append(line.text.substr(0, std::size_t(header.charsPerPixel)));
        text.append(value);
        copied = line.offset + line.text.size();
    }
    text.append(original.substr(std::min(copied, original.size())));
    return text;
}

// The characters that name palette entries in the pixel rows: printable, none of them a quote or a
// backslash; two of them per pixel above 92 colours.
constexpr std::string_view kXpmKeys =
    " .XoO+@#$%&*=-;:>,<1234567890qwertyuipasdfghjklzxcvbnmMNBVCZASDFGHJKLPIUYTREWQ!~^/()_`'][{}|";

std::string xpmKey(int index, int charsPerPixel)
{
    const std::size_t n = kXpmKeys.size();
    std::string key(1, kXpmKeys[std::size_t(index) % n]);
    if (charsPerPixel == 2)
        key += kXpmKeys[std::size_t(index) / n];
    return key;
}

// A palette entry's colour as #RRGGBB, or None when it is the transparent colour.
std::string xpmColour(const ImageBody &body, int index)
{
    const std::uint32_t colour = body.palette[std::size_t(index)] & 0xFFFFFF;
    if (body.transparentColour != kNoTransparentColour && colour == (std::uint32_t(body.transparentColour) & 0xFFFFFF))
        return "None";
    char value[8];
    std::snprintf(value, sizeof value, "#%06X", unsigned(colour));
    return value;
}

} // namespace

int decodeXpm(ByteView file, INFOSTR &record)
{
    XpmHeader header;
    if (const int result = readXpmHeader(file, header); result != kOk)
        return result;
    const std::string text = withX11Colours(file, header);
    UniqueImage images;
    if (const int result = decodeBlob(zelicon::asBytes(text), "XPM", 1, images); result != kOk)
        return result;
    INFOSTR loaded;
    if (const int result = readAnyImage(images.get(), loaded); result != kOk)
        return result;
    record = std::move(loaded);
    return kOk;
}

int encodeXpm(const INFOSTR &record, zelicon::Bytes &out)
{
    const int bits = record.bitCount;
    if ((bits != 1 && bits != 4 && bits != 8) || !record.hasPixels())
        return kCommandNotSupported;
    const int full = 1 << bits;
    const int count = record.paletteCount >= 1 && record.paletteCount <= full ? record.paletteCount : full;
    const int charsPerPixel = count <= int(kXpmKeys.size()) ? 1 : 2;
    std::string text = "/* XPM */\nstatic char *image[] = {\n/* columns rows colors chars-per-pixel */\n";
    text += '"' + std::to_string(record.width) + ' ' + std::to_string(record.height) + ' ' + std::to_string(count) +
            ' ' + std::to_string(charsPerPixel) + "\",\n";
    for (int i = 0; i < count; ++i)
        text += '"' + xpmKey(i, charsPerPixel) + " c " + xpmColour(record, i) + "\",\n";
    for (int y = 0; y < record.height; ++y) {
        text += '"';
        for (int x = 0; x < record.width; ++x)
            text += xpmKey(std::min(indexAt(record, x, y), count - 1), charsPerPixel);
        text += y + 1 < record.height ? "\",\n" : "\"\n";
    }
    text += "};\n";
    const zelicon::ByteView bytes = zelicon::asBytes(text);
    out.assign(bytes.begin(), bytes.end());
    return kOk;
}

} // namespace qvgraph
