#pragma once
// The bytes of the hand-over between the suite's programs (what DDE carried on the old system).
//
// A conversation runs over one local stream socket. Every message is a frame: magic (u32le), version (u8),
// kind (u8), payload length (u32le), payload. The client opens with Connect (service, topic), the server
// answers Accept or Refuse, then the client sends Execute (format, data) or Poke (item, format, data).
// Texts inside a payload are a u16le byte count and UTF-8 bytes; data runs to the end of the payload.
// Text data is CF_TEXT as the old system had it: lines ended by CR LF, the whole ended by one NUL.
//
// A line may itself hold CR or LF (a Linux file name may). Such a byte travels escaped as base/PathCodec
// keeps a byte that is not UTF-8: as the lone surrogate U+DC00 + byte, here in the three bytes UTF-8 would
// give it (CR as ED B0 8D, LF as ED B0 8A). Valid UTF-8 never holds those, so an older sender's plain lines
// read as they always did. A byte ED of the line itself that would start such a sequence travels as
// ED B3 AD (U+DCED), so that every line reads back byte for byte. A NUL cannot travel: the text ends there.
//
// Pure functions over byte buffers; any thread. Frames come from other processes, so decoding checks
// every size against what it has and caps the payload before anything waits for it.

#include "base/ByteReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon::handover {

constexpr std::uint32_t kMagic = 0x3144485A;  // "ZHD1"
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 10;
// Far above any command line; a length over it is refused before its bytes are waited for.
constexpr std::uint32_t kMaxPayloadBytes = 16u * 1024 * 1024;
// The text format of the old clipboard, the only one the programs exchange.
constexpr std::uint16_t kTextFormat = 1;

// Ack: the server's answer once the handler of one request has returned, in request order.
enum class FrameKind : std::uint8_t { Connect = 1, Accept = 2, Refuse = 3, Execute = 4, Poke = 5, Ack = 6 };

// One decoded frame; only the fields of its kind are filled. `sizeBytes` is the whole frame with header.
struct Frame {
    FrameKind kind = FrameKind::Accept;
    std::string service;
    std::string topic;
    std::string item;
    std::uint16_t format = 0;
    std::string data;
    std::size_t sizeBytes = 0;
};

Bytes encodeConnect(std::string_view service, std::string_view topic);
Bytes encodeAccept();
Bytes encodeRefuse();
Bytes encodeAck();
Bytes encodeExecute(std::uint16_t format, std::string_view data);
Bytes encodePoke(std::string_view item, std::uint16_t format, std::string_view data);

// The first frame at the start of `bytes`. Truncated: not all of it has arrived yet (read more and try
// again). NotThisFormat: bad magic or version; TooLarge: a payload over the cap; Corrupt: an unknown kind
// or a payload its fields do not fit. Every failure but Truncated ends the connection.
ReadResult<Frame> decodeFrame(ByteView bytes);

// The lines of text data by the old string-list rules: a line ends at CR LF, LF or CR; the text ends at
// the first NUL; a break at the very end adds no empty line. Each line's escapes are turned back into
// their bytes.
std::vector<std::string> splitTextLines(std::string_view data);
// Each line escaped and followed by CR LF, the whole followed by one NUL. Lines holding a NUL are not
// for this (see canCarryLine): the receiver's text would end there.
std::string joinTextLines(const std::vector<std::string> &lines);
// Whether `line` reaches the receiver whole as one line of text data: it holds no NUL.
bool canCarryLine(std::string_view line);

} // namespace zelicon::handover
