/*
 * Checks the byte format of the handover: frames with a fixed header and a payload, and the lists
 * of text lines carried inside them. Frames are encoded and decoded again, or built by hand where
 * the encoder would not produce the fault. The line tests pair splitTextLines with joinTextLines,
 * including the escapes that let a line hold a break of its own. No socket is involved.
 */
#include "platform/HandoverWire.h"

#include <gtest/gtest.h>

using namespace zelicon;
using namespace zelicon::handover;

namespace {

ByteView view(const Bytes &bytes) { return bytes; }

// Builds the 10 header bytes by hand, 4 + 1 + 1 + 4, so that a test can put a wrong value in one
// field and keep the others right. The length counts the payload only.
Bytes header(std::uint32_t magic, std::uint8_t version, std::uint8_t kind, std::uint32_t length)
{
    ByteWriter out;
    out.u32le(magic);
    out.u8(version);
    out.u8(kind);
    out.u32le(length);
    return out.take();
}

} // namespace

TEST(HandoverWire, FramesReadBackAsWritten)
{
    // The length is given because the text holds a NUL: 7 bytes with it, while a plain literal
    // would stop at 6.
    const std::string data("a\r\nb\r\n\0", 7);
    const ReadResult<Frame> connect = decodeFrame(view(encodeConnect("Librarian", "ddeServer")));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->kind, FrameKind::Connect);
    EXPECT_EQ(connect->service, "Librarian");
    EXPECT_EQ(connect->topic, "ddeServer");

    const Bytes executeBytes = encodeExecute(kTextFormat, data);
    const ReadResult<Frame> execute = decodeFrame(view(executeBytes));
    ASSERT_TRUE(execute);
    EXPECT_EQ(execute->kind, FrameKind::Execute);
    EXPECT_EQ(execute->format, kTextFormat);
    EXPECT_EQ(execute->data, data);
    // The size covers header and payload, so a reader can skip to the next frame by it.
    EXPECT_EQ(execute->sizeBytes, executeBytes.size());

    const ReadResult<Frame> poke = decodeFrame(view(encodePoke("ddeServerItem", kTextFormat, "/x/y")));
    ASSERT_TRUE(poke);
    EXPECT_EQ(poke->item, "ddeServerItem");
    EXPECT_EQ(poke->data, "/x/y");

    EXPECT_EQ(decodeFrame(view(encodeAccept()))->kind, FrameKind::Accept);
    EXPECT_EQ(decodeFrame(view(encodeRefuse()))->kind, FrameKind::Refuse);
    EXPECT_EQ(decodeFrame(view(encodeAck()))->kind, FrameKind::Ack);
    EXPECT_EQ(encodeAck().size(), kHeaderBytes);
}

TEST(HandoverWire, OnlyTheFirstFrameOfABufferIsRead)
{
    Bytes two = encodeExecute(kTextFormat, "one");
    const Bytes second = encodeExecute(kTextFormat, "two");
    // Taken before the second frame is appended, as two grows in the next line.
    const std::size_t firstSize = two.size();
    two.insert(two.end(), second.begin(), second.end());
    const ReadResult<Frame> first = decodeFrame(view(two));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, "one");
    EXPECT_EQ(first->sizeBytes, firstSize);
}

TEST(HandoverWire, RejectsBrokenFrames)
{
    // Kinds are written as plain numbers here: 1 is a connect, 2 an accept, 4 an execute.
    Bytes connectWithLongTopic = header(kMagic, kVersion, 1, 4);
    for (const std::uint8_t b : {0, 0, 9, 0})  // service "", topic claims 9 bytes of a 4-byte payload
        connectWithLongTopic.push_back(std::byte{b});
    Bytes acceptWithPayload = header(kMagic, kVersion, 2, 1);
    acceptWithPayload.push_back(std::byte{0});
    Bytes executeWithoutFormat = header(kMagic, kVersion, 4, 1);
    executeWithoutFormat.push_back(std::byte{1});

    const Bytes accept = encodeAccept();
    const Bytes execute = encodeExecute(kTextFormat, "abc");
    struct Case {
        const char *fault;
        Bytes bytes;
        ReadError expected;
    };
    // Truncated stands for a good beginning that lacks bytes; the other errors cannot be cured by
    // more input. The two cases with a large length have no payload at all and still expect
    // TooLarge, so the limit has to be checked before the payload is looked for.
    const Case cases[] = {
        {"nothing yet", {}, ReadError::Truncated},
        {"half a header", Bytes(accept.begin(), accept.begin() + 5), ReadError::Truncated},
        {"payload not all there", Bytes(execute.begin(), execute.end() - 1), ReadError::Truncated},
        {"bad magic", header(0x12345678, kVersion, 4, 0), ReadError::NotThisFormat},
        {"other version", header(kMagic, 2, 4, 0), ReadError::NotThisFormat},
        {"length over the cap", header(kMagic, kVersion, 4, kMaxPayloadBytes + 1), ReadError::TooLarge},
        {"huge length", header(kMagic, kVersion, 4, 0xFFFFFFFF), ReadError::TooLarge},
        {"unknown kind", header(kMagic, kVersion, 9, 0), ReadError::Corrupt},
        {"kind zero", header(kMagic, kVersion, 0, 0), ReadError::Corrupt},
        {"text past its payload", connectWithLongTopic, ReadError::Corrupt},
        {"accept with a payload", acceptWithPayload, ReadError::Corrupt},
        {"execute without its format", executeWithoutFormat, ReadError::Corrupt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(decodeFrame(view(c.bytes)).error(), c.expected);
    }
}

TEST(HandoverWire, SplitsTextLikeTheOldStringLists)
{
    using Lines = std::vector<std::string>;
    struct Case {
        const char *rule;
        std::string data;
        Lines expected;
    };
    // In "a\n\rb" the LF ends "a" and the CR ends an empty line, since only CR followed by LF
    // counts as one break. A lone break gives one empty line, but a lone NUL gives no line at all.
    const Case cases[] = {
        {"CR LF ends a line", std::string("a\r\nb\r\n\0", 7), {"a", "b"}},
        {"LF alone ends a line", "a\nb\n", {"a", "b"}},
        {"CR alone ends a line", "a\rb", {"a", "b"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"empty lines kept", "a\r\n\r\nb", {"a", "", "b"}},
        {"a trailing break adds no line", "a\r\n", {"a"}},
        {"text ends at the NUL", std::string("a\r\n\0b\r\n", 7), {"a"}},
        {"last line without a break", "a\r\nb", {"a", "b"}},
        {"nothing", std::string("\0", 1), {}},
        {"only a break", "\r\n", {""}},
        {"blanks kept", " a b \r\n", {" a b "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(splitTextLines(c.data), c.expected);
    }
}

TEST(HandoverWire, JoinedLinesEndInCrLfAndOneNul)
{
    // 10 + 2 bytes for the first line, 8 + 2 for the second and 1 for the NUL make 23. An empty
    // list still has its NUL.
    EXPECT_EQ(joinTextLines({"/a b/x.icl", "bare.icl"}), std::string("/a b/x.icl\r\nbare.icl\r\n\0", 23));
    EXPECT_EQ(joinTextLines({}), std::string("\0", 1));
    EXPECT_EQ(splitTextLines(joinTextLines({"x", "", "y"})), (std::vector<std::string>{"x", "", "y"}));
}

TEST(HandoverWire, LinesHoldingBreaksTravelEscapedAndReadBackByteForByte)
{
    using namespace std::string_literals;
    struct Case {
        const char *line;
        std::string text;
        std::string wire;  // the line as joinTextLines writes it, before its CR LF
    };
    // A break byte b travels as the three-byte form of U+DC00 + b, a surrogate that valid UTF-8
    // never holds: LF, 0x0A, becomes ED B0 8A. An ED that would otherwise read as the start of an
    // escape is itself escaped as ED B3 AD; before other bytes it stays. The literals are split
    // before "b" because a hex escape would take it as a further digit.
    const Case cases[] = {
        {"line feed", "/x/a\nb.ico", "/x/a\xED\xB0\x8A" "b.ico"},
        {"carriage return", "/x/a\rb.ico", "/x/a\xED\xB0\x8D" "b.ico"},
        {"CR LF in the name", "a\r\nb", "a\xED\xB0\x8D\xED\xB0\x8A" "b"},
        {"only a break", "\n", "\xED\xB0\x8A"},
        {"the escape's own bytes", "a\xED\xB0\x8A" "b", "a\xED\xB3\xAD\xB0\x8A" "b"},
        {"the lead's escape itself", "\xED\xB3\xAD", "\xED\xB3\xAD\xB3\xAD"},
        {"ED before a break", "\xED\n", "\xED\xED\xB0\x8A"},
        {"ED at the end", "x\xED", "x\xED"},
        {"ED of valid UTF-8 (Hangul)", "\xED\x95\x9C", "\xED\x95\x9C"},
        {"bytes that are not UTF-8", "/x/caf\xE9 \xFF", "/x/caf\xE9 \xFF"},
        {"plain", "/a b/x.icl", "/a b/x.icl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(joinTextLines({c.text}), c.wire + "\r\n\0"s);
        // The second line proves that the break inside the first one did not split it.
        EXPECT_EQ(splitTextLines(joinTextLines({c.text, "next"})), (std::vector<std::string>{c.text, "next"}));
        EXPECT_TRUE(canCarryLine(c.text));
    }
    // The NUL ends the whole text, and a line holding one is refused rather than escaped.
    EXPECT_FALSE(canCarryLine("a\0b"s));
}

// ED 9F BF is the last character before the surrogates, and in the last line a plain letter
// follows ED. Neither forms an escape, so the bytes must come back unchanged. The text also lacks
// a final NUL, so its end has to serve as the end of the list.
TEST(HandoverWire, AnOlderSendersPlainLinesReadAsTheyWere)
{
    // Lines as a sender that escapes nothing writes them: valid UTF-8, and names that are not UTF-8.
    const std::vector<std::string> lines = {"/home/u/Gr\xC3\xBC\xC3\x9F.icl", "/x/caf\xE9.ico", "/x/\xED\x9F\xBF",
                                            "/x/\xED" "a"};
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    EXPECT_EQ(splitTextLines(text), lines);
}
