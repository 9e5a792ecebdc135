/*
 * Turns the messages of a conversation into bytes and back. The encode functions collect a payload
 * and let frame put the header before it; decodeFrame checks that header field by field and gives
 * readPayload a reader over the declared payload. On top of this, joinTextLines and splitTextLines
 * convert between a list of lines and text data, with appendEscaped and unescaped as each other's
 * inverse. Nothing is kept between calls, so after Truncated a caller must pass the frame again
 * from its first byte.
 */
#include "platform/HandoverWire.h"

#include <limits>

namespace zelicon::handover {

namespace {

void putText(ByteWriter &out, std::string_view text)
{
    // Service, topic and item names are short; a longer one is cut rather than wrapping its count.
    const std::size_t size = std::min<std::size_t>(text.size(), std::numeric_limits<std::uint16_t>::max());
    // The count is taken after the cut, so it matches the bytes that follow: 70000 bytes of text
    // go out as count 65535 and the first 65535 bytes.
    out.u16le(static_cast<std::uint16_t>(size));
    out.bytes(asBytes(text.data(), size));
}

Bytes frame(FrameKind kind, const ByteWriter &payload)
{
    ByteWriter out;
    // The widths written here must add up to kHeaderBytes, 4 + 1 + 1 + 4 = 10, because decodeFrame
    // takes the payload from that offset.
    out.u32le(kMagic);
    out.u8(kVersion);
    out.u8(static_cast<std::uint8_t>(kind));
    out.u32le(static_cast<std::uint32_t>(payload.size()));
    out.bytes(payload.view());
    return out.take();
}

bool readText(ByteReader &in, std::string &out)
{
    std::uint16_t size = 0;
    ByteView bytes;
    if (!in.u16le(size) || !in.bytes(size, bytes))
        return false;
    out.assign(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return true;
}

void readRest(ByteReader &in, std::string &out)
{
    ByteView bytes;
    // Asks for exactly what is left, so the read cannot come up short and its result needs no
    // check.
    in.bytes(in.remaining(), bytes);
    out.assign(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

bool readPayload(ByteReader in, Frame &frame)
{
    // Kinds with fixed fields must end exactly at the payload's end, so surplus bytes make them
    // fail. Execute and Poke have no such check, since whatever follows the format is their data.
    switch (frame.kind) {
    case FrameKind::Connect:
        return readText(in, frame.service) && readText(in, frame.topic) && in.atEnd();
    case FrameKind::Accept:
    case FrameKind::Refuse:
    case FrameKind::Ack:
        return in.atEnd();
    case FrameKind::Execute:
        if (!in.u16le(frame.format))
            return false;
        readRest(in, frame.data);
        return true;
    case FrameKind::Poke:
        if (!readText(in, frame.item) || !in.u16le(frame.format))
            return false;
        readRest(in, frame.data);
        return true;
    }
    return false;
}

// A line's CR, LF and escape-like ED travel as U+DC00 + the byte in UTF-8's three bytes (HandoverWire.h).
constexpr char kEscapeLead = char(0xED);
constexpr char kCrEscape[] = "\xED\xB0\x8D";
constexpr char kLfEscape[] = "\xED\xB0\x8A";
constexpr char kLeadEscape[] = "\xED\xB3\xAD";
constexpr std::size_t kEscapeBytes = 3;

// Whether the byte after an ED would make it read as the start of an escape: a lone surrogate's second
// byte (B0..BF), which valid UTF-8 never has after ED.
bool startsEscape(std::string_view text, std::size_t at)
{
    // An ED that ends the line stays as it is: joinTextLines writes CR after it, which lies
    // outside B0..BF.
    if (text[at] != kEscapeLead || at + 1 >= text.size())
        return false;
    const auto next = static_cast<unsigned char>(text[at + 1]);
    return next >= 0xB0 && next <= 0xBF;
}

void appendEscaped(std::string &out, std::string_view line)
{
    // A line holding the bytes ED B0 8D itself goes out as ED B3 AD B0 8D. Read back, the first
    // three give ED and the other two stand for themselves, so no false CR appears.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\r')
            out += kCrEscape;
        else if (line[i] == '\n')
            out += kLfEscape;
        else if (startsEscape(line, i))
            out += kLeadEscape;
        else
            out += line[i];
    }
}

std::string unescaped(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Near the end this view is shorter than three bytes and so equals none of the escapes,
        // which spares a bounds check.
        const std::string_view rest = line.substr(i, kEscapeBytes);
        if (rest == kCrEscape || rest == kLfEscape || rest == kLeadEscape) {
            out += rest == kCrEscape ? '\r' : rest == kLfEscape ? '\n' : kEscapeLead;
            // Skips two bytes; the loop's own step passes the third.
            i += kEscapeBytes - 1;
        } else {
            out += line[i];
        }
    }
    return out;
}

bool isKnownKind(std::uint8_t kind)
{
    // Relies on the kinds being numbered without gaps. A kind added after Ack needs this upper
    // bound moved and a case in readPayload.
    return kind >= static_cast<std::uint8_t>(FrameKind::Connect) && kind <= static_cast<std::uint8_t>(FrameKind::Ack);
}

} // namespace

Bytes encodeConnect(std::string_view service, std::string_view topic)
{
    ByteWriter payload;
    putText(payload, service);
    putText(payload, topic);
    return frame(FrameKind::Connect, payload);
}

Bytes encodeAccept() { return frame(FrameKind::Accept, ByteWriter{}); }
Bytes encodeRefuse() { return frame(FrameKind::Refuse, ByteWriter{}); }
Bytes encodeAck() { return frame(FrameKind::Ack, ByteWriter{}); }

Bytes encodeExecute(std::uint16_t format, std::string_view data)
{
    ByteWriter payload;
    // The data carries no count of its own, so it has to be the last field.
    payload.u16le(format);
    payload.bytes(asBytes(data.data(), data.size()));
    return frame(FrameKind::Execute, payload);
}

Bytes encodePoke(std::string_view item, std::uint16_t format, std::string_view data)
{
    ByteWriter payload;
    putText(payload, item);
    payload.u16le(format);
    payload.bytes(asBytes(data.data(), data.size()));
    return frame(FrameKind::Poke, payload);
}

ReadResult<Frame> decodeFrame(ByteView bytes)
{
    ByteReader in(bytes);
    std::uint32_t magic = 0, length = 0;
    std::uint8_t version = 0, kind = 0;
    if (!in.u32le(magic) || !in.u8(version) || !in.u8(kind) || !in.u32le(length))
        return in.failure();
    // These checks come before the one for missing payload bytes, so a foreign or oversized frame
    // is refused once its header is here instead of being waited for. The numbers given with the
    // failures are offsets in the frame: magic at 0, kind at 5, length at 6.
    if (magic != kMagic || version != kVersion)
        return ReadFailure::notThisFormat(0);
    if (length > kMaxPayloadBytes)
        return ReadFailure::tooLarge(6);
    if (!isKnownKind(kind))
        return ReadFailure::corrupt(5);
    if (in.remaining() < length)
        return ReadFailure::truncated(in.size());
    Frame frame;
    frame.kind = static_cast<FrameKind>(kind);
    // Bytes beyond this frame are no error; this size tells where the next one starts. A Connect
    // with names of 3 and 4 bytes has a payload of 2 + 3 + 2 + 4 = 11 and a size of 21.
    frame.sizeBytes = kHeaderBytes + length;
    // The narrowed reader makes readRest stop at this frame's end even when another frame follows
    // in the buffer.
    if (!readPayload(in.sub(kHeaderBytes, length), frame))
        return ReadFailure::corrupt(kHeaderBytes);
    return frame;
}

std::vector<std::string> splitTextLines(std::string_view data)
{
    data = data.substr(0, data.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = start;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        // Escapes are turned back only after the line is cut out; done earlier, a CR or LF inside
        // a file name would split it.
        lines.push_back(unescaped(data.substr(start, end - start)));
        if (end < data.size()) {
            const bool crLf = data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n';
            end += crLf ? 2 : 1;
        }
        // For "a\r\nb" the start moves from 0 to 3. After a final break it equals the size and the
        // loop ends, while two breaks in a row do give an empty line.
        start = end;
    }
    return lines;
}

std::string joinTextLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines) {
        appendEscaped(out, line);
        out += "\r\n";
    }
    // An empty list becomes this NUL alone, which splitTextLines reads back as no lines.
    out += '\0';
    return out;
}

bool canCarryLine(std::string_view line) { return line.find('\0') == std::string_view::npos; }

} // namespace zelicon::handover
