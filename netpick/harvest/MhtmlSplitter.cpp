/*
 * Cuts an MHTML message into its parts and picks out the wanted images as decoded bytes.
 * readMhtmlParts() finds the boundary in the top headers and walks from delimiter to delimiter,
 * noting each body as a view into the message. splitMhtmlImages() then matches the addresses by
 * harvestKey(), decodes the matching bodies and checks their first bytes, so the format comes from
 * the content and not from the declared type. No state is kept between calls, but the message must
 * outlive the parts that point into it.
 */
#include "netpick/harvest/MhtmlSplitter.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace zelicon::netpick {

namespace {

std::string_view asText(ByteView bytes) { return {reinterpret_cast<const char *>(bytes.data()), bytes.size()}; }

bool startsWith(ByteView bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

struct Headers {
    std::string location;
    std::string contentType;
    std::string transferEncoding;
};

void keepHeader(std::string_view line, Headers &headers)
{
    // Splits at the first colon, so colons within an address stay in the value. A line without one
    // is ignored, as is the empty text that readHeaders() passes on its first turn. When a header
    // repeats, the last one wins.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string name = lower(trim(line.substr(0, colon)));
    const std::string value(trim(line.substr(colon + 1)));
    if (name == "content-location")
        headers.location = value;
    else if (name == "content-type")
        headers.contentType = value;
    else if (name == "content-transfer-encoding")
        headers.transferEncoding = lower(value);
}

// Reads the header block at `at` up to its blank line, joining folded lines; the offset after the blank
// line, or npos when the text ends first.
std::size_t readHeaders(std::string_view text, std::size_t at, Headers &headers)
{
    // Holds the header being put together. It is passed on only when the next line proves not to
    // be a continuation, so the blank line that ends the block also delivers the last header.
    std::string current;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            return std::string_view::npos;
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            current += ' ';
            current += trim(line);
            continue;
        }
        keepHeader(current, headers);
        current.assign(line);
        if (line.empty())
            return at;
    }
    return std::string_view::npos;
}

std::string boundaryOf(std::string_view contentType)
{
    // The search runs on a lower-case copy, but the value is cut from the original because
    // boundaries are case-sensitive. Both have the same length, so the offset fits either; 9 is
    // the length of "boundary=".
    const std::string lowered = lower(contentType);
    const std::size_t found = lowered.find("boundary=");
    if (found == std::string::npos)
        return {};
    std::string_view value = contentType.substr(found + 9);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        // Without a closing quote, find() gives npos and the rest of the text is taken.
        return std::string(value.substr(0, value.find('"')));
    }
    return std::string(trim(value.substr(0, value.find_first_of("; \t"))));
}

// The next delimiter line "--boundary" at or after `from` that starts a line; npos when none.
std::size_t findDelimiter(std::string_view text, std::string_view delimiter, std::size_t from)
{
    while (from <= text.size()) {
        const void *hit = memmem(text.data() + from, text.size() - from, delimiter.data(), delimiter.size());
        if (!hit)
            return std::string_view::npos;
        const std::size_t at = std::size_t(static_cast<const char *>(hit) - text.data());
        // A hit in the middle of a line is body content, so the search resumes one byte further
        // on.
        if (at == 0 || text[at - 1] == '\n')
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes whole groups of four digits by table look-up and falls back to single characters around
// line breaks, blanks and padding. It fails on a foreign character, on a lone digit left at the
// end, or when the output would pass `maxBytes`. After a failure `out` holds unfinished data and
// must not be used.
bool decodeBase64(std::string_view text, std::size_t maxBytes, Bytes &out)
{
    // Each byte's class: 0 to 63 a digit, kSkip a line break or blank, kEnd the padding, kBad anything else.
    static constexpr signed char kBad = -1, kSkip = -2, kEnd = -3;
    static const auto table = [] {
        std::array<signed char, 256> values {};
        values.fill(kBad);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            values[std::size_t(static_cast<unsigned char>(alphabet[i]))] = static_cast<signed char>(i);
        for (const char c : {'\r', '\n', ' ', '\t'})
            values[std::size_t(c)] = kSkip;
        values[std::size_t('=')] = kEnd;
        return values;
    }();
    // Room for every digit's bits, never more than the cap allows (and three over, for the last group).
    out.resize(std::min(text.size() / 4 * 3 + 3, maxBytes + 3));
    std::byte *const begin = out.data();
    std::byte *o = begin;
    // The buffer may be up to three bytes larger than the cap, so writing is bounded by the
    // smaller of the two.
    std::byte *const limit = begin + std::min(out.size(), maxBytes);
    const auto valueOf = [](char c) { return table[std::size_t(static_cast<unsigned char>(c))]; };
    // The same digits already in place within a group of four; bit 31 marks a byte that is no digit.
    static const auto shifted = [] {
        std::array<std::array<std::uint32_t, 256>, 4> values {};
        // The four digits shift by 18, 12, 6 and 0 and fill 24 bits, which keeps bit 31 free as
        // the mark. For "TWFu" the values 19, 22, 5 and 46 combine to 0x4D616E, the bytes of
        // "Man".
        for (std::size_t c = 0; c < 256; ++c)
            for (int k = 0; k < 4; ++k)
                values[std::size_t(k)][c] = table[c] < 0 ? 0x80000000u : std::uint32_t(table[c]) << (18 - 6 * k);
        return values;
    }();
    const auto digits = [](const char *at) {
        return shifted[0][static_cast<unsigned char>(at[0])] | shifted[1][static_cast<unsigned char>(at[1])]
             | shifted[2][static_cast<unsigned char>(at[2])] | shifted[3][static_cast<unsigned char>(at[3])];
    };
    std::uint32_t bits = 0;
    int count = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        // The common case: four digits in a row, starting a group.
        if (count == 0 && size - i >= 4) {
            const std::uint32_t group = digits(text.data() + i);
            // One marked character sends the group to the slow path below, which uses up a single
            // character per turn. With no digits pending, the fast path is tried again right after
            // a line break.
            if (!(group & 0x80000000u)) {
                if (limit - o < 3)
                    return false;
                o[0] = std::byte(group >> 16);
                o[1] = std::byte(group >> 8);
                o[2] = std::byte(group);
                o += 3;
                i += 4;
                continue;
            }
        }
        const signed char value = valueOf(text[i++]);
        if (value < 0) {
            if (value == kSkip)
                continue;
            // Padding ends the decoding; whatever follows it is not looked at.
            if (value == kEnd)
                break;
            return false;
        }
        bits = (bits << 6) | std::uint32_t(value);
        if (++count == 4) {
            if (limit - o < 3)
                return false;
            o[0] = std::byte(bits >> 16);
            o[1] = std::byte(bits >> 8);
            o[2] = std::byte(bits);
            o += 3;
            bits = 0;
            count = 0;
        }
    }
    // A single leftover digit carries six bits, too few for a byte. Two leave one byte and three
    // leave two, whether or not padding follows.
    if (count == 1 || limit - o < std::max(count - 1, 0))
        return false;
    // Two digits hold 12 bits, of which the low 4 are dropped; three hold 18 and drop 2. "TWE="
    // gives 79236: shifted by 10 that is 77, "M", and shifted by 2 its low byte is 97, "a".
    if (count == 2)
        *o++ = std::byte(bits >> 4);
    else if (count == 3) {
        *o++ = std::byte(bits >> 10);
        *o++ = std::byte(bits >> 2);
    }
    // Cuts the roomy buffer down to the bytes written.
    out.resize(std::size_t(o - begin));
    return true;
}

// Fails only at the size cap: an "=" without two hex digits or a line break after it is kept as it
// stands.
bool decodeQuotedPrintable(std::string_view text, std::size_t maxBytes, Bytes &out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            if (i + 1 < text.size() && text[i + 1] == '\n') { // soft break
                ++i;
                continue;
            }
            if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
                i += 2;
                continue;
            }
            // Looks ahead only within the text, so an "=" near the end counts as having no valid
            // digits. "=3D" gives 3 * 16 + 13 = 61, the "=" itself.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                c = char(high * 16 + low);
                i += 2;
            }
        }
        if (out.size() >= maxBytes)
            return false;
        out.push_back(std::byte(static_cast<unsigned char>(c)));
    }
    return true;
}

} // namespace

// Addresses in the wanted set must be passed through this same function, or the look-up misses
// them. An address ending in "pic.png#top" gives a key ending in "pic.png".
std::string harvestKey(std::string_view address)
{
    const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())));
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded).toStdString();
}

std::string_view imageExtensionOf(ByteView bytes)
{
    struct Signature {
        std::string_view bytes;
        std::string_view extension;
    };
    // Signatures with zero bytes need their length spelled out, since a plain literal would end at
    // the first zero.
    static constexpr Signature signatures[] = {
        {std::string_view("\x89PNG\r\n\x1A\n", 8), "png"}, {"GIF87a", "gif"}, {"GIF89a", "gif"},
        {"\xFF\xD8\xFF", "jpg"}, {"BM", "bmp"}, {std::string_view("\0\0\1\0", 4), "ico"},
        {std::string_view("\0\0\2\0", 4), "cur"}, {std::string_view("II*\0", 4), "tif"},
        {std::string_view("MM\0*", 4), "tif"},
    };
    for (const Signature &signature : signatures)
        if (startsWith(bytes, signature.bytes))
            return signature.extension;
    return {};
}

ReadResult<std::vector<MhtmlPart>> readMhtmlParts(ByteView message)
{
    const std::string_view text = asText(message);
    Headers top;
    const std::size_t bodyAt = readHeaders(text, 0, top);
    const std::string boundary = boundaryOf(top.contentType);
    // A header block that never reaches its blank line is refused in the same way as a missing
    // boundary.
    if (bodyAt == std::string_view::npos || boundary.empty())
        return ReadFailure::notThisFormat(0, "no multipart boundary");
    const std::string delimiter = "--" + boundary;
    std::vector<MhtmlPart> parts;
    std::size_t at = findDelimiter(text, delimiter, bodyAt);
    while (at != std::string_view::npos) {
        const std::size_t after = at + delimiter.size();
        if (text.substr(after, 2) == "--")
            break; // the closing delimiter
        // Skips the rest of the delimiter line; the part's headers start on the next one.
        const std::size_t lineEnd = text.find('\n', after);
        if (lineEnd == std::string_view::npos)
            break;
        Headers headers;
        const std::size_t bodyStart = readHeaders(text, lineEnd + 1, headers);
        if (bodyStart == std::string_view::npos)
            break;
        const std::size_t next = findDelimiter(text, delimiter, bodyStart);
        if (next == std::string_view::npos)
            break; // cut short: left out
        std::size_t bodyEnd = next;
        // The line break before a delimiter belongs to the delimiter, so one LF and the CR before
        // it are taken off. The checks against bodyStart keep an empty body from reaching back
        // into its headers.
        if (bodyEnd > bodyStart && text[bodyEnd - 1] == '\n')
            --bodyEnd;
        if (bodyEnd > bodyStart && text[bodyEnd - 1] == '\r')
            --bodyEnd;
        parts.push_back({std::move(headers.location), std::move(headers.contentType), std::move(headers.transferEncoding),
                         message.subspan(bodyStart, bodyEnd - bodyStart)});
        // The delimiter that ended this part opens the next one or closes the message, so the walk
        // goes on from it and not from behind it.
        at = next;
    }
    return parts;
}

bool decodeMhtmlBody(const MhtmlPart &part, std::size_t maxBytes, Bytes &out)
{
    const std::string_view text = asText(part.body);
    // The names compare directly because keepHeader() stored them in lower case. An unknown or
    // missing encoding falls through to a plain copy.
    if (part.transferEncoding == "base64")
        return decodeBase64(text, maxBytes, out);
    if (part.transferEncoding == "quoted-printable")
        return decodeQuotedPrintable(text, maxBytes, out);
    if (part.body.size() > maxBytes)
        return false;
    out.assign(part.body.begin(), part.body.end());
    return true;
}

ReadResult<std::vector<HarvestedImage>> splitMhtmlImages(ByteView message, const std::unordered_set<std::string> &wanted,
                                                         const MhtmlLimits &limits, const std::atomic<bool> *stop)
{
    ReadResult<std::vector<MhtmlPart>> parts = readMhtmlParts(message);
    if (!parts)
        return parts.failure();
    std::vector<HarvestedImage> images;
    std::unordered_set<std::string> taken;
    std::uint64_t totalBytes = 0;
    // One buffer serves all parts; a taken image gets its own copy below, so the next decoding
    // cannot change it.
    Bytes decoded;
    for (const MhtmlPart &part : parts.value()) {
        if (images.size() >= limits.maxImages || (stop && stop->load()))
            break;
        std::string key = harvestKey(part.location);
        // Tested before decoding, so unwanted and repeated parts cost little. A key counts as
        // taken only after success, so a later part with the same address can still supply an
        // image that failed before.
        if (!wanted.count(key) || taken.count(key))
            continue;
        if (!decodeMhtmlBody(part, limits.maxImageBytes, decoded))
            continue;
        const std::string_view extension = imageExtensionOf(decoded);
        if (extension.empty())
            continue;
        // The total never passes the cap, so the subtraction cannot wrap. With a cap of 100 and 70
        // taken, an image of 40 exceeds the 30 left and ends the split, even if a smaller one
        // follows.
        if (decoded.size() > limits.maxTotalBytes - totalBytes)
            break;
        totalBytes += decoded.size();
        // The key must be copied into the set before the next statement moves it into the image.
        taken.insert(key);
        images.push_back({std::move(key), std::string(extension), std::make_shared<const Bytes>(decoded)});
    }
    return images;
}

} // namespace zelicon::netpick
