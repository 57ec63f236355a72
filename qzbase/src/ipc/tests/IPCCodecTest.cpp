/*
 * Checks the IPC encoder, decoder and descriptions against each other and against fixed bytes.
 * Encoder tests compare frames with literal bytes or take them apart with parseFrame; decoder
 * tests feed frames, whole, split or damaged, and look at the recorded calls or read values back
 * afterwards. Many tests run a table of cases, with SCOPED_TRACE naming the failing one. The
 * limiter of refusal lines is shared over the process, so tests on those lines allow for what
 * earlier tests logged.
 */
#include "ipc/IPCDecoder.h"
#include "ipc/IPCDescription.h"
#include "ipc/IPCEncoder.h"
#include "ipc/IPCInterfaces.h"

#include "CodecTestSupport.h"
#include "qztest/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace qz::base::ipc;
using namespace qztest;
using qz::base::log::LEVEL_ERROR;
using qz::base::log::LEVEL_FATAL;
using Bytes = std::vector<uint8_t>;

// A message whose serialisation is 0x08 0x96 0x01.
IPC::DataDescription message150() {
    // 150 needs two varint bytes: its low seven bits 0x16 with the continuation bit give 0x96, and
    // 150 >> 7 gives 0x01. The 0x08 in front is the tag of the index field.
    IPC::DataDescription message;
    message.set_index(150);
    return message;
}

// After the start bytes, 0x0E announces 14 header bytes: nature 4, id 0, payload size 3, value
// count 1, then a four-byte description with index 0 and size 3. The last three bytes are the
// message.
const Bytes GOLDEN_EVENT = {0x5B, 0x26, 0x0E, 0x08, 0x04, 0x10, 0x00, 0x20, 0x03, 0x28, 0x01,
                            0x32, 0x04, 0x08, 0x00, 0x20, 0x03, 0x08, 0x96, 0x01};

// Comparing with literal bytes catches a change of the wire format that encoder and decoder would
// both follow, which a round trip would not notice.
TEST(IPCEncoder, EventWithOneMessageGivesTheFixedFrame) {
    IPCEncoder encoder(EventEntry("Location", 0));
    ASSERT_TRUE(encoder.encodeMessage(message150()));
    Bytes frame;
    ASSERT_TRUE(encoder.finish(frame));
    EXPECT_EQ(GOLDEN_EVENT, frame);
}

TEST(IPCEncoder, FinishAppendsToTheOutput) {
    // The 0xAA already in the buffer has to survive. The frame after it has a four-byte header,
    // nature 5 and id 7; payload size, value count and token are absent because there is no value
    // and no token to set them.
    Bytes out = {0xAA};
    ASSERT_TRUE(IPCEncoder::buildAttach(7, out));
    EXPECT_EQ((Bytes{0xAA, 0x5B, 0x26, 0x04, 0x08, 0x05, 0x10, 0x07}), out);
}

// Shows each writer's payload bytes on their own. The int32 cases show the zigzag mapping, where
// -1 becomes 1 and the smallest value becomes 0xFFFFFFFF, five varint bytes; the string cases show
// the closing zero byte, which is all an empty string leaves.
TEST(IPCEncoder, ScalarValuesTakeTheirWireForm) {
    struct Case {
        const char* what;
        std::function<void(IPCEncoder&)> write;
        Bytes payload;
    } cases[] = {
        {"int32 -1", [](IPCEncoder& e) { e.writeInt32(-1); }, {0x01}},
        {"int32 max", [](IPCEncoder& e) { e.writeInt32(2147483647); },
         {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"int32 min", [](IPCEncoder& e) { e.writeInt32(std::numeric_limits<int32_t>::min()); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"int32 1", [](IPCEncoder& e) { e.writeInt32(1); }, {0x02}},
        {"uint32 300", [](IPCEncoder& e) { e.writeUInt32(300); }, {0xAC, 0x02}},
        {"uint32 max", [](IPCEncoder& e) { e.writeUInt32(0xFFFFFFFFu); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"empty string", [](IPCEncoder& e) { e.writeString(""); }, {0x00}},
        {"string", [](IPCEncoder& e) { e.writeString("ab"); }, {'a', 'b', 0x00}},
        {"byte", [](IPCEncoder& e) { e.writeByte('x'); }, {'x'}},
        {"bool", [](IPCEncoder& e) { e.writeByte(true); }, {0x01}},
        {"single byte", [](IPCEncoder& e) { e.writeSingleByte(0xF0); }, {0xF0}},
        {"fixed64", [](IPCEncoder& e) { e.writeFixed64(0x0807060504030201ull); },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"uint32 array", [](IPCEncoder& e) { e.writeUInt32Array({1, 300}); }, {0x01, 0xAC, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IPCEncoder encoder(3, IPC::Packet::REQUEST, 9);
        c.write(encoder);
        Bytes frame;
        ASSERT_TRUE(encoder.finish(frame));
        const ParsedFrame parsed = parseFrame(frame);
        ASSERT_TRUE(parsed.m_Valid);
        EXPECT_EQ(c.payload, parsed.m_Payload);
        EXPECT_EQ(c.payload.size(), parsed.m_Header.payload_size());
        // An array counts as one value however many elements it has.
        EXPECT_EQ(1u, parsed.m_Header.value_count());
        EXPECT_EQ(9u, parsed.m_Header.token());
    }
}

TEST(IPCEncoder, UntypedAndTypedDescriptions) {
    IPCEncoder untyped(1, IPC::Packet::EVENT);
    IPCEncoder typed(1, IPC::Packet::EVENT);
    typed.setTypedMode(true);
    for (IPCEncoder* e : {&untyped, &typed}) {
        e->writeString("abc");
        e->writeBytes("xy", 2);
        e->writeUInt32Array({1, 300});
        e->writeUInt32(5);
    }
    Bytes a, b;
    ASSERT_TRUE(untyped.finish(a));
    ASSERT_TRUE(typed.finish(b));
    const IPC::Packet u = parseFrame(a).m_Header;
    const IPC::Packet t = parseFrame(b).m_Header;

    // Untyped, just the bytes and the array are described, as values 1 and 2; the string ends at
    // its zero byte and the number at its last varint byte, so neither needs an entry.
    ASSERT_EQ(2, u.data_size());
    EXPECT_EQ(1u, u.data(0).index());
    EXPECT_EQ(2u, u.data(0).size());
    EXPECT_FALSE(u.data(0).has_type());
    EXPECT_EQ(2u, u.data(1).index());
    EXPECT_EQ(2u, u.data(1).count());
    EXPECT_FALSE(u.data(1).has_size());

    ASSERT_EQ(4, t.data_size());
    const IPC::DataDescription::DataType types[] = {
        IPC::DataDescription::STRING, IPC::DataDescription::BYTE, IPC::DataDescription::UINT32,
        IPC::DataDescription::UINT32};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(uint32_t(k), t.data(k).index());
        EXPECT_EQ(types[k], t.data(k).type());
    }
    EXPECT_EQ(4u, t.data(0).size());
    // The size counts encoded bytes, not elements: 1 takes one byte and 300 takes two.
    EXPECT_EQ(3u, t.data(2).size());
    EXPECT_FALSE(t.data(3).has_size());

    // Copies keep the mode but not the payload.
    IPCEncoder copy(typed);
    EXPECT_TRUE(copy.isTypedMode());
}

TEST(IPCEncoder, HeaderBeyondItsLimitFailsFinish) {
    LogCapture capture;
    IPCEncoder encoder(1, IPC::Packet::EVENT);
    // Each array adds a description of at least six bytes, so 300 of them bring the header to 1800
    // bytes or more while the payload stays small.
    for (int k = 0; k < 300; ++k) encoder.writeUInt32Array({uint32_t(k)});
    Bytes frame;
    EXPECT_FALSE(encoder.finish(frame));
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(1u, capture.count(LEVEL_ERROR, "Can't serialize"));
    // The first failure cleared the encoder's ok state, so the second call stops at once and logs
    // the other message.
    EXPECT_FALSE(encoder.finish(frame));
    EXPECT_EQ(1u, capture.count(LEVEL_ERROR, "Can't create because of encoding issues"));
}

// These shortcuts give a complete frame in one call. A token of 0 in the table means the shortcut
// takes none, and the header must then lack the field rather than carry a zero.
TEST(IPCEncoder, OneCallFramesCarryIdAndToken) {
    struct Case {
        const char* what;
        std::function<bool(Bytes&)> build;
        IPC::Packet::Nature nature;
        uint32_t token;
        uint32_t values;
    } cases[] = {
        {"request failed", [](Bytes& b) { return IPCEncoder::buildRequestFailed(4, 77, b); },
         IPC::Packet::REQUEST_FAILED, 77, 0},
        {"attached", [](Bytes& b) { return IPCEncoder::buildAttached(4, b); },
         IPC::Packet::ATTACHED, 0, 0},
        {"attach failed", [](Bytes& b) { return IPCEncoder::buildAttachFailed(4, b); },
         IPC::Packet::ATTACH_FAILED, 0, 0},
        {"response", [](Bytes& b) {
             const IPC::DataDescription message = message150();
             return IPCEncoder::buildResponse(4, 77, &message, b);
         },
         IPC::Packet::RESPONSE, 77, 1},
        {"response without message",
         [](Bytes& b) { return IPCEncoder::buildResponse(4, 77, nullptr, b); },
         IPC::Packet::RESPONSE, 77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes frame;
        ASSERT_TRUE(c.build(frame));
        const ParsedFrame parsed = parseFrame(frame);
        EXPECT_EQ(c.nature, parsed.m_Header.nature());
        EXPECT_EQ(4u, parsed.m_Header.id());
        EXPECT_EQ(c.token, parsed.m_Header.token());
        EXPECT_EQ(c.token != 0, parsed.m_Header.has_token());
        EXPECT_EQ(c.values, parsed.m_Header.value_count());
    }

    IPC::Packet request;
    request.set_id(12);
    request.set_token(34);
    // The response takes id and token from the request, so the caller can pair the two.
    const IPCEncoder response = IPCEncoder::makeResponse(request);
    EXPECT_EQ(IPC::Packet::RESPONSE, response.packet().nature());
    EXPECT_EQ(12u, response.packet().id());
    EXPECT_EQ(34u, response.packet().token());
}

// The parameter is the typed mode: false leaves scalar values undescribed, true describes every
// value.
class IPCRoundTrip : public ::testing::TestWithParam<bool> {};

// Every writer's value comes back through its reader, in both description modes.
TEST_P(IPCRoundTrip, EveryValueReadsBackInOrder) {
    IPCEncoder encoder(RequestEntry("Call", 5), 42);
    encoder.setTypedMode(GetParam());
    // The readers further down have to be called in the order of these writers, since untyped
    // scalars carry neither type nor position.
    encoder.encodeMessage(message150());
    encoder.writeString("h\xC3\xA9llo");
    encoder.writeString("");
    encoder.writeByte('x');
    encoder.writeByte(true);
    encoder.writeBytes("\x01\x02\x03", 3);
    encoder.writeInt32(-5);
    encoder.writeUInt32(300);
    encoder.writeUInt32Array({1, 300, 70000});
    encoder.writeFixed64(0x0102030405060708ull);
    // An empty byte block at the very end adds nothing to the payload, so just its description and
    // the value count tell the reader it exists.
    encoder.writeBytes("", 0);
    Bytes frame;
    ASSERT_TRUE(encoder.finish(frame));

    PacketRecorder recorder;
    // The recorder does not read strings here, so all values are left for the reads below; they
    // work because the decoder keeps the packet after the handler returns.
    IPCDecoder decoder(&recorder, &recorder);
    ASSERT_TRUE(decoder.decode(frame.data(), frame.size()));
    ASSERT_EQ(std::vector<std::string>{"onRequest"}, recorder.m_Calls);
    EXPECT_TRUE(decoder.matches(RequestEntry("Call", 5)));
    EXPECT_FALSE(decoder.matches(RequestEntry("Other", 6)));
    EXPECT_EQ(42u, decoder.token());

    IPC::DataDescription message;
    ASSERT_TRUE(decoder.readMessage(message));
    EXPECT_EQ(150u, message.index());
    // The second string starts filled, to show that reading an empty string clears the target.
    std::string text, empty = "not empty";
    ASSERT_TRUE(decoder.readString(text));
    EXPECT_EQ("h\xC3\xA9llo", text);
    ASSERT_TRUE(decoder.readString(empty));
    EXPECT_EQ("", empty);
    char c = 0;
    ASSERT_TRUE(decoder.readChar(c));
    EXPECT_EQ('x', c);
    bool flag = false;
    ASSERT_TRUE(decoder.readBool(flag));
    EXPECT_TRUE(flag);
    // Unlike the string reader, readBytes appends: the 0xEE has to stay in front.
    Bytes raw = {0xEE};
    ASSERT_TRUE(decoder.readBytes(raw));
    EXPECT_EQ((Bytes{0xEE, 1, 2, 3}), raw);
    int32_t negative = 0;
    ASSERT_TRUE(decoder.readInt32(negative));
    EXPECT_EQ(-5, negative);
    uint32_t number = 0;
    ASSERT_TRUE(decoder.readUInt32(number));
    EXPECT_EQ(300u, number);
    std::vector<uint32_t> array;
    ASSERT_TRUE(decoder.readUInt32Array(array));
    EXPECT_EQ((std::vector<uint32_t>{1, 300, 70000}), array);
    uint64_t wide = 0;
    ASSERT_TRUE(decoder.readFixed64(wide));
    EXPECT_EQ(0x0102030405060708ull, wide);
    Bytes none;
    ASSERT_TRUE(decoder.readBytes(none));
    EXPECT_TRUE(none.empty());
    // Past the last value.
    EXPECT_FALSE(decoder.readUInt32(number));
}

INSTANTIATE_TEST_SUITE_P(Modes, IPCRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Typed" : "Untyped";
                         });

TEST(IPCDecoder, FrameFedByteByByteDispatchesOnceAfterTheLastByte) {
    PacketRecorder recorder;
    IPCDecoder decoder(nullptr, &recorder);
    for (std::size_t k = 0; k < GOLDEN_EVENT.size(); ++k) {
        // Checked before each byte goes in, so a dispatch with only 19 of the 20 bytes fed would
        // be caught.
        EXPECT_TRUE(recorder.m_Calls.empty()) << "after byte " << k;
        decoder.decode(&GOLDEN_EVENT[k], 1);
    }
    ASSERT_EQ(std::vector<std::string>{"onEvent"}, recorder.m_Calls);
    IPC::DataDescription message;
    ASSERT_TRUE(decoder.readMessage(message));
    EXPECT_EQ(150u, message.index());
}

// Bytes ahead of a frame are passed over and counted, and the frame after them still arrives. In
// the doubled start the second 0x5B must not open a frame with the 0x26 behind it, or the golden
// frame's own first byte would be read as a header length of 91. In the last case 18 bytes are
// skipped, all of a 20-byte frame but its start.
TEST(IPCDecoder, SkipsWhatDoesNotStartAFrame) {
    struct Case {
        const char* what;
        Bytes before;
        uint64_t skipped;
    } cases[] = {
        {"garbage", {0x00, 0x5B, 0x41}, 2},
        {"doubled start", {0x5B, 0x5B, 0x26}, 2},
        {"frame without its start",
         Bytes(GOLDEN_EVENT.begin() + 2, GOLDEN_EVENT.end()), GOLDEN_EVENT.size() - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacketRecorder recorder;
        IPCDecoder decoder(nullptr, &recorder);
        Bytes stream = c.before;
        stream.insert(stream.end(), GOLDEN_EVENT.begin(), GOLDEN_EVENT.end());
        EXPECT_TRUE(decoder.decode(stream.data(), stream.size()));
        EXPECT_EQ(std::vector<std::string>{"onEvent"}, recorder.m_Calls);
        EXPECT_EQ(c.skipped, decoder.skippedBytes());
    }
}

TEST(IPCDecoder, DispatchesByNature) {
    struct Case {
        IPC::Packet::Nature nature;
        const char* handler;  // null: dropped with an error line
    } cases[] = {
        {IPC::Packet::REQUEST, "onRequest"},
        {IPC::Packet::REQUEST_FAILED, "onRequestFailed"},
        {IPC::Packet::RESPONSE, "onResponse"},
        {IPC::Packet::EVENT, "onEvent"},
        {IPC::Packet::ATTACH, "onAttach"},
        {IPC::Packet::ATTACHED, "onAttached"},
        {IPC::Packet::ATTACH_FAILED, "onAttachFailed"},
        {IPC::Packet::NONE, nullptr},
        {IPC::Packet::RESERVED_8, nullptr},
        {IPC::Packet::RESERVED_12, nullptr},
    };
    // All natures in one stream, one after another.
    Bytes stream;
    // finish appends, so the ten frames lie back to back in one buffer. They carry no values, and
    // nature is the only thing that differs between them.
    for (const Case& c : cases) ASSERT_TRUE(IPCEncoder(9, c.nature, 3).finish(stream));
    LogCapture capture;
    PacketRecorder recorder;
    IPCDecoder decoder(&recorder, &recorder);
    decoder.decode(stream.data(), stream.size());

    std::vector<std::string> handled;
    std::vector<std::string> unsupported;
    for (const Case& c : cases) {
        if (c.handler) {
            handled.push_back(c.handler);
        } else {
            unsupported.push_back("not supported nature=" + std::to_string(int(c.nature)));
        }
    }
    EXPECT_EQ(handled, recorder.m_Calls);
    // Each is reported, as far as the limiter of a peer's refusals lets the lines through.
    const std::vector<std::string> errors = capture.texts(LEVEL_ERROR);
    ASSERT_FALSE(errors.empty());
    for (const std::string& error : errors)
        EXPECT_NE(std::find(unsupported.begin(), unsupported.end(), error), unsupported.end()) << error;
}

TEST(IPCDecoder, PacketsForAMissingTargetAreDroppedSilently) {
    LogCapture capture;
    Bytes stream;
    IPCEncoder(1, IPC::Packet::REQUEST, 5).finish(stream);
    IPCEncoder(1, IPC::Packet::EVENT).finish(stream);
    // With both handlers null a request and an event are still decoded; decode returns true, as a
    // packet without a taker does not make the stream unusable.
    IPCDecoder decoder(nullptr, nullptr);
    EXPECT_TRUE(decoder.decode(stream.data(), stream.size()));
    EXPECT_TRUE(capture.texts(LEVEL_ERROR).empty());
    // Without handlers the last packet stays readable after decode.
    EXPECT_EQ(IPC::Packet::EVENT, decoder.nature());
}

TEST(IPCDecoder, MessageOfSizeZeroLeavesTheTargetAlone) {
    IPC::Packet header;
    header.set_nature(IPC::Packet::EVENT);
    header.set_id(1);
    // Two values but one payload byte: value 0 is a message described with size 0, value 1 is the
    // 0x07.
    header.set_value_count(2);
    header.set_payload_size(1);
    IPC::DataDescription* description = header.add_data();
    description->set_index(0);
    description->set_size(0);
    const Bytes frame = buildFrame(header, {0x07});

    IPCDecoder decoder(nullptr, nullptr);
    decoder.decode(frame.data(), frame.size());
    IPC::DataDescription target = message150();
    ASSERT_TRUE(decoder.readMessage(target));
    EXPECT_EQ(150u, target.index());
    uint32_t next = 0;
    // The empty message has to be stepped over as a value, so that this read gets the second one.
    ASSERT_TRUE(decoder.readUInt32(next));
    EXPECT_EQ(7u, next);
}

TEST(IPCDecoder, MessageFromAFrameWithoutPayloadSucceedsWithoutAValue) {
    Bytes frame;
    IPCEncoder(1, IPC::Packet::EVENT).finish(frame);
    IPCDecoder decoder(nullptr, nullptr);
    decoder.decode(frame.data(), frame.size());
    IPC::DataDescription target = message150();
    // Message and string readers differ here: with no value in the frame the message read still
    // returns true and leaves the target at 150, while the string read returns false. A true from
    // readMessage is therefore no proof that a message was sent.
    EXPECT_TRUE(decoder.readMessage(target));
    EXPECT_EQ(150u, target.index());
    std::string text;
    EXPECT_FALSE(decoder.readString(text));
}

TEST(IPCDecoder, MalformedValuesFailTheirReaders) {
    // Each case is a properly framed packet whose header or payload does not fit the read, so the
    // failure has to come from the reader and not from the framing. In descriptions, -1 leaves out
    // the type or size field.
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, std::pair<int, int>>> descriptions;  // index, type, size
        uint32_t valueCount;
        Bytes payload;
        std::function<bool(IPCDecoder&)> read;
    } cases[] = {
        {"typed string read as number", {{0, {IPC::DataDescription::STRING, -1}}}, 1, {'a', 0},
         [](IPCDecoder& d) { uint32_t v; return d.readUInt32(v); }},
        {"unterminated varint", {}, 1, {0x80, 0x80},
         [](IPCDecoder& d) { uint32_t v; return d.readUInt32(v); }},
        {"varint longer than ten bytes", {}, 1, Bytes(11, 0x80),
         [](IPCDecoder& d) { uint32_t v; return d.readUInt32(v); }},
        {"string without its end", {}, 1, {'a', 'b'},
         [](IPCDecoder& d) { std::string v; return d.readString(v); }},
        {"fixed64 too short", {}, 1, {1, 2, 3},
         [](IPCDecoder& d) { uint64_t v; return d.readFixed64(v); }},
        {"size beyond the payload", {{0, {-1, 9}}}, 1, {1, 2},
         [](IPCDecoder& d) { Bytes v; return d.readBytes(v); }},
        {"more values than counted", {}, 0, {1},
         [](IPCDecoder& d) { char v; return d.readChar(v); }},
        {"message that does not parse", {{0, {-1, 2}}}, 1, {0x0A, 0x05},
         [](IPCDecoder& d) { IPC::DataDescription v; return d.readMessage(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IPC::Packet header;
        header.set_nature(IPC::Packet::EVENT);
        header.set_id(1);
        // In the case "more values than counted" this is 0 although a payload byte is there: the
        // count decides, not the bytes left.
        header.set_value_count(c.valueCount);
        header.set_payload_size(static_cast<uint32_t>(c.payload.size()));
        for (const auto& d : c.descriptions) {
            IPC::DataDescription* description = header.add_data();
            description->set_index(d.first);
            if (d.second.first >= 0) {
                description->set_type(IPC::DataDescription::DataType(d.second.first));
            }
            if (d.second.second >= 0) description->set_size(uint32_t(d.second.second));
        }
        const Bytes frame = buildFrame(header, c.payload);
        IPCDecoder decoder(nullptr, nullptr);
        decoder.decode(frame.data(), frame.size());
        EXPECT_FALSE(c.read(decoder));
    }
}

// A peer that announces more than the limits allow gets the frame refused; the stream is
// examined afresh for the next frame.
TEST(IPCDecoder, RefusesAnnouncedSizesBeyondTheLimits) {
    IPC::Packet bigPayload;
    bigPayload.set_nature(IPC::Packet::EVENT);
    // The header is sent with no payload after it: the frame has to be refused on what it
    // announces, before any payload arrives.
    bigPayload.set_payload_size(4096);
    struct Case {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"header", {0x5B, 0x26, 0x81, 0x08}},  // 1025 bytes of header announced
        {"endless length", {0x5B, 0x26, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {"payload", buildFrame(bigPayload, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacketRecorder recorder;
        IPCDecoder decoder(nullptr, &recorder);
        decoder.setLimits(1024, 1024);
        EXPECT_FALSE(decoder.decode(c.stream.data(), c.stream.size()));
        EXPECT_TRUE(recorder.m_Calls.empty());
        // Same decoder as before: after a refusal it must have dropped its state, or the golden
        // frame's bytes would be taken for the rest of the refused one.
        EXPECT_TRUE(decoder.decode(GOLDEN_EVENT.data(), GOLDEN_EVENT.size()));
        EXPECT_EQ(std::vector<std::string>{"onEvent"}, recorder.m_Calls);
    }
}

// A peer can announce oversized frames as often as it likes, on a new connection each time:
// every frame is refused, but of the refusal lines of all decoders only the first ones and
// then fewer and fewer are written, each after dropped ones carrying their count.
TEST(IPCDecoder, RefusalLinesAreLimitedOverAllDecoders) {
    IPC::Packet bigPayload;
    bigPayload.set_nature(IPC::Packet::EVENT);
    bigPayload.set_payload_size(4096);
    struct Case {
        const char* line;
        Bytes stream;
    } cases[] = {
        {"frame header of 1025 bytes announced, limit 1024", {0x5B, 0x26, 0x81, 0x08}},
        {"frame header length of 0 bytes announced, limit 1024",
         {0x5B, 0x26, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
        {"frame payload of 4096 bytes announced, limit 1024", buildFrame(bigPayload, {})},
    };
    // Enough for a line of each kind to pass whatever earlier tests of the process logged.
    constexpr int FRAMES = 1000;
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (int k = 0; k < FRAMES; ++k) {
            // A new decoder for each frame stands for a new connection. A limiter held by each
            // decoder would let every line through, so the upper bound below holds just for a
            // shared one.
            IPCDecoder decoder(nullptr, nullptr);
            decoder.setLimits(1024, 1024);
            ASSERT_FALSE(decoder.decode(c.stream.data(), c.stream.size()));
        }
        EXPECT_GE(capture.count(LEVEL_ERROR, c.line), 1u);
    }
    // Of the 3000 refusals fewer than 300 may be written, and at least one written line has to
    // carry the limiter's own argument.
    std::size_t written = 0;
    bool counted = false;
    for (const LogLine& line : capture.lines()) {
        if (line.m_Text.find(" bytes announced, limit ") == std::string::npos) continue;
        EXPECT_EQ(LEVEL_ERROR, line.m_Level);
        ++written;
        counted = counted || line.m_Argument.find("LimitExponentially") != std::string::npos;
    }
    // About ten of each kind, and one a second besides.
    EXPECT_LT(written, 3u * FRAMES / 10);
    EXPECT_TRUE(counted);
}

// A peer chooses every frame's nature: frames of a nature no one serves are as many refusals.
TEST(IPCDecoder, UnsupportedNatureLinesAreLimitedToo) {
    Bytes stream;
    ASSERT_TRUE(IPCEncoder(9, IPC::Packet::RESERVED_8, 3).finish(stream));
    // Enough for a line to pass whatever refusals earlier tests of the process logged.
    constexpr int FRAMES = 5000;
    LogCapture capture;
    PacketRecorder recorder;
    // The same encoded frame serves all 5000 rounds; at least 1 and fewer than 500 lines may come
    // of it.
    for (int k = 0; k < FRAMES; ++k) {
        IPCDecoder decoder(&recorder, &recorder);
        decoder.decode(stream.data(), stream.size());
    }
    EXPECT_TRUE(recorder.m_Calls.empty());
    std::size_t written = 0;
    for (const LogLine& line : capture.lines())
        if (line.m_Text == "not supported nature=8" && line.m_Level == LEVEL_ERROR) ++written;
    EXPECT_GE(written, 1u);
    EXPECT_LT(written, static_cast<std::size_t>(FRAMES) / 10);
}

TEST(IPCDecoder, SeveralFramesInOneCallAndSplitOverCalls) {
    Bytes stream;
    for (uint32_t id = 1; id <= 3; ++id) {
        IPCEncoder encoder(id, IPC::Packet::EVENT);
        // Strings of 200, 400 and 600 letters, 'b', 'c' and 'd', so length and content tell the
        // frames apart and each payload size takes two varint bytes.
        encoder.writeString(std::string(200 * id, char('a' + id)));
        ASSERT_TRUE(encoder.finish(stream));
    }
    // Cut 0 makes the first call empty, 1 splits the two start bytes, 3 ends just after the header
    // length, and half of the stream falls inside the second frame's string.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(3), stream.size() / 2}) {
        SCOPED_TRACE(cut);
        PacketRecorder recorder;
        IPCDecoder decoder(nullptr, &recorder);
        // Strings are read inside the handler, because the next frame in the same call replaces
        // the packet.
        recorder.m_ReadStrings = true;
        decoder.decode(stream.data(), cut);
        decoder.decode(stream.data() + cut, stream.size() - cut);
        EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), recorder.m_Ids);
        ASSERT_EQ(3u, recorder.m_Strings.size());
        EXPECT_EQ(std::string(600, 'd'), recorder.m_Strings[2]);
    }
}

TEST(IPCDescription, EntriesDescribeTheirValues) {
    LogCapture capture;
    RequestEntry request("LogMessage", 0);
    // addArgument fills in the type alone; an index belongs to a value in a frame, not to an
    // entry.
    request.addArgument(IPC::DataDescription::BYTE);
    ASSERT_EQ(1u, request.m_Arguments.size());
    EXPECT_EQ(IPC::DataDescription::BYTE, request.m_Arguments.at(0).type());
    EXPECT_FALSE(request.m_Arguments.at(0).has_index());
    EXPECT_EQ(0u, request.m_Results.size());

    const IPCDescription copy(request.m_Arguments);
    EXPECT_EQ(1u, copy.size());
    // Index 3 with one element held gives the default description, which has no type, and leaves a
    // fatal log line.
    EXPECT_FALSE(copy.at(3).has_type());
    EXPECT_TRUE(capture.contains(LEVEL_FATAL, "i < m_DataDescription->size()"));
}

}  // namespace
