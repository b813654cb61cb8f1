// The frame and message layouts of docs/p2p.md, and what the parser refuses.
#include "wire.h"

#include "PPCS_API.h"

#include <gtest/gtest.h>

namespace px::p2p::wire {
namespace {

// Runs encoded bytes through a fresh FrameReader and hands back the one frame they must hold. The
// second Next has to come back empty, so an encoder that wrote two frames is caught. The checks
// are EXPECTs because ASSERT needs a void function; a missing frame therefore becomes a default
// Frame and the caller's own checks go on.
Frame Only(const std::vector<uint8_t>& bytes) {
    FrameReader reader;
    reader.Feed(bytes.data(), bytes.size());
    auto frame = reader.Next();
    EXPECT_TRUE(frame);
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Failed());
    return frame.value_or(Frame{});
}

// Compares literal bytes, which a round trip cannot replace: an encoder and a decoder sharing one
// mistake would still agree with each other. The length 21 is 1 version byte, 8 of owner, 4 of
// address, 2 of port, 1 length byte and 5 characters.
TEST(Wire, RegisterIsLaidOutFieldByField) {
    auto bytes = Encode(Register{0x1122334455667788ull, {0x7F000001u, 0x1234}, "DID-1"});
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00, 21,   0,    0,    0,     // header: Register, length 21
        0x01,                                            // version
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // owner, little-endian
        127,  0,    0,    1,    0x34, 0x12,              // address in dotted order, port LE
        5,    'D',  'I',  'D',  '-',  '1'};
    EXPECT_EQ(bytes, expected);
    auto decoded = DecodeRegister(Only(bytes).payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->owner, 0x1122334455667788ull);
    EXPECT_EQ(decoded->direct, (Endpoint{0x7F000001u, 0x1234}));
    EXPECT_EQ(decoded->did, "DID-1");
}

TEST(Wire, MessagesRoundTrip) {
    // The two relays differ in address and port, so swapped entries would show, and port 65535
    // needs both of its bytes.
    LookupResult lookup{Status::kOk, {0x0A000001u, 80}, {{0x7F4D0001u, 1}, {0x7F4D0002u, 65535}}};
    auto decodedLookup = DecodeLookupResult(Only(Encode(lookup)).payload);
    ASSERT_TRUE(decodedLookup);
    EXPECT_EQ(decodedLookup->direct, lookup.direct);
    EXPECT_EQ(decodedLookup->relays, lookup.relays);

    // 65536 has its low 16 bits clear, so a window cut to 16 bits would come out as 0.
    auto hello = DecodeHello(Only(Encode(Hello{65536, "X"})).payload);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->window, 65536u);
    EXPECT_EQ(hello->did, "X");

    auto helloResult = DecodeHelloResult(Only(Encode(HelloResult{Status::kOk, 7})).payload);
    ASSERT_TRUE(helloResult);
    EXPECT_EQ(helloResult->window, 7u);

    // All eight bytes of the token differ, so a wrong byte order cannot go unnoticed.
    EXPECT_EQ(DecodeToken(Only(EncodeToken(Type::kIncoming, 0xFEDCBA9876543210ull)).payload),
              0xFEDCBA9876543210ull);
    EXPECT_EQ(DecodeStatus(Only(EncodeStatus(Type::kRelayResult, Status::kNoAnswer)).payload),
              Status::kNoAnswer);
    EXPECT_EQ(DecodeDidMessage(Only(EncodeDidMessage(Type::kLookup, "ABC")).payload), "ABC");
    // The frame is kept whole here because the channel of a credit travels in the header, while
    // the payload gives the amount.
    Frame credit = Only(EncodeCredit(7, 0x01020304));
    EXPECT_EQ(credit.type, Type::kCredit);
    EXPECT_EQ(credit.channel, 7);
    EXPECT_EQ(DecodeCredit(credit.payload), 0x01020304u);
}

// Joins a message, a Data frame and a credit into one stream. FrameReader gets it byte by byte,
// and the frames it yields are then the reference for FrameStream.
TEST(Wire, FramesSplitAnywhereComeOutWhole) {
    std::vector<uint8_t> stream = EncodeDidMessage(Type::kLookup, "ONE");
    // Only the header is written here; its length 4 must match the bytes added next, or the credit
    // behind them would be read from the wrong place.
    AppendHeader(stream, Type::kData, 3, 4);
    stream.insert(stream.end(), {1, 2, 3, 4});
    auto tail = EncodeCredit(3, 4);
    stream.insert(stream.end(), tail.begin(), tail.end());
    FrameReader reader;
    std::vector<Frame> frames;
    for (uint8_t byte : stream) {
        // Next is drained after each byte, so it is also asked many times in the middle of a
        // header or payload and must then yield nothing.
        reader.Feed(&byte, 1);
        while (auto frame = reader.Next()) frames.push_back(*frame);
    }
    // An ASSERT, since the lines below index into frames.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].type, Type::kData);
    EXPECT_EQ(frames[1].payload, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(reader.TakeRest().empty());

    // The session's parser, with the stream cut in three at every pair of places: messages whole,
    // Data payload in the pieces that came.
    for (size_t first = 0; first <= stream.size(); ++first) {
        // Starting at first lets the pieces be empty too: with both cuts at 0, the first two calls
        // to Parse get no bytes at all.
        for (size_t second = first; second <= stream.size(); ++second) {
            FrameStream inPlace;
            std::vector<std::pair<Type, std::vector<uint8_t>>> seen;
            bool continuing = false;
            auto collect = [&](const FrameView& frame) {
                // A new entry starts only when the piece before it ended its frame. Data 1 2 3 4
                // cut after the 2 arrives as {1, 2} with 2 left and {3, 4} with 0 left, and both
                // land in one entry.
                if (!continuing) seen.emplace_back(frame.type, std::vector<uint8_t>());
                seen.back().second.insert(seen.back().second.end(), frame.payload,
                                          frame.payload + frame.size);
                continuing = frame.left > 0;
                return true;
            };
            ASSERT_TRUE(inPlace.Parse(stream.data(), first, collect));
            ASSERT_TRUE(inPlace.Parse(stream.data() + first, second - first, collect));
            ASSERT_TRUE(inPlace.Parse(stream.data() + second, stream.size() - second, collect));
            ASSERT_EQ(seen.size(), 3u) << first << ' ' << second;
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(seen[i].first, frames[i].type);
                EXPECT_EQ(seen[i].second, frames[i].payload);
            }
        }
    }
}

// Checks that a caller can take part of a Data payload past the parser, as long as it reports the
// count through SkipData.
TEST(Wire, TheRestOfADataPayloadCanBeTakenDirectly) {
    std::vector<uint8_t> stream;
    AppendHeader(stream, Type::kData, 6, 5);
    stream.insert(stream.end(), {1, 2, 3, 4, 5});
    auto credit = EncodeCredit(6, 5);
    stream.insert(stream.end(), credit.begin(), credit.end());
    FrameStream parser;
    std::vector<FrameView> seen;
    auto collect = [&](const FrameView& frame) {
        seen.push_back(frame);
        return true;
    };
    ASSERT_TRUE(parser.Parse(stream.data(), kHeaderSize + 1, collect));  // the header and one byte
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].left, 4u);
    EXPECT_EQ(parser.DataLeft(), 4u);
    EXPECT_EQ(parser.DataChannel(), 6);
    parser.SkipData(3);  // read by the caller into its own buffer
    // Of the 4 bytes left, SkipData took off 3 (the values 2, 3 and 4), so parsing resumes at
    // payload offset 4, the value 5. A wrong count on either side would make the parser read the
    // credit's header as payload, or payload as a header.
    ASSERT_TRUE(parser.Parse(stream.data() + kHeaderSize + 4, stream.size() - kHeaderSize - 4, collect));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].size, 1u);
    EXPECT_EQ(seen[1].payload[0], 5);
    EXPECT_EQ(seen[1].left, 0u);
    EXPECT_EQ(seen[2].type, Type::kCredit);
    EXPECT_EQ(DecodeCredit({seen[2].payload, seen[2].size}), 5u);
}

TEST(Wire, MalformedHeadersStopTheStream) {
    struct Case {
        const char* name;
        std::vector<uint8_t> header;
    };
    // Each case is a bare header, so the refusal must come before any payload arrives. The last
    // four bytes are the little-endian length: "data too long" is 65537 and "message too long" is
    // 513.
    const Case cases[] = {
        {"unknown type", {0x30, 0, 0, 0, 0, 0, 0, 0}},
        {"type zero", {0x00, 0, 0, 0, 0, 0, 0, 0}},
        {"reserved bits", {0x20, 0, 1, 0, 0, 0, 0, 0}},
        {"channel 8", {0x20, 8, 0, 0, 0, 0, 0, 0}},
        {"channel on a message", {0x03, 1, 0, 0, 0, 0, 0, 0}},
        {"data too long", {0x20, 0, 0, 0, 0x01, 0x00, 0x01, 0x00}},
        {"message too long", {0x01, 0, 0, 0, 0x01, 0x02, 0x00, 0x00}},
        {"huge length", {0x21, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        FrameReader reader;
        reader.Feed(c.header.data(), c.header.size());
        EXPECT_FALSE(reader.Next()) << c.name;
        EXPECT_TRUE(reader.Failed()) << c.name;
        // Failure has to last: once a header is refused, where the next frame starts is unknown,
        // so even a well-formed credit must yield nothing.
        auto good = EncodeCredit(0, 1);
        reader.Feed(good.data(), good.size());
        EXPECT_FALSE(reader.Next()) << c.name << ": the stream cannot resynchronise";
        FrameStream stream;
        EXPECT_FALSE(stream.Parse(c.header.data(), c.header.size(), [](const FrameView&) { return true; }))
            << c.name;
        EXPECT_TRUE(stream.Failed()) << c.name;
        EXPECT_FALSE(stream.Parse(good.data(), good.size(), [](const FrameView&) { return true; })) << c.name;
    }
}

// Each bad payload differs from a good one in a single respect, so a refusal points at that one
// rule. The unchanged payload is checked as accepted first, or the refusals would prove little.
TEST(Wire, MalformedPayloadsAreRefused) {
    // Cuts the header off by its fixed size, so the payload reaches the decoder without passing
    // through FrameReader.
    auto payloadOf = [](const std::vector<uint8_t>& frame) {
        return std::vector<uint8_t>(frame.begin() + kHeaderSize, frame.end());
    };
    auto registerPayload = payloadOf(Encode(Register{1, {}, "DID"}));
    auto badVersion = registerPayload;
    badVersion[0] = 2;
    ASSERT_FALSE(registerPayload.empty());
    const std::vector<uint8_t> truncated(registerPayload.begin(), registerPayload.end() - 1);
    auto trailing = registerPayload;
    trailing.push_back(0);
    // The encoder is given these DIDs as they are; the refusal is expected from the decoder. The
    // long one is a single character over the limit.
    auto spaceInDid = payloadOf(EncodeDidMessage(Type::kLookup, "D D"));
    auto longDid = payloadOf(EncodeDidMessage(Type::kLookup, std::string(PPCS_MAX_DID_LENGTH + 1, 'A')));
    EXPECT_TRUE(DecodeRegister(registerPayload));
    EXPECT_FALSE(DecodeRegister(badVersion));
    EXPECT_FALSE(DecodeRegister(truncated));
    EXPECT_FALSE(DecodeRegister(trailing));
    EXPECT_FALSE(DecodeDidMessage(spaceInDid));
    EXPECT_FALSE(DecodeDidMessage(longDid));
    EXPECT_FALSE(DecodeDidMessage(std::vector<uint8_t>{1, 0}));     // empty DID
    EXPECT_FALSE(DecodeHello(payloadOf(Encode(Hello{0, "DID"}))));  // no window
    EXPECT_FALSE(DecodeHelloResult(payloadOf(Encode(HelloResult{Status::kOk, 0}))));
    EXPECT_FALSE(DecodeStatus(std::vector<uint8_t>{9}));
    EXPECT_FALSE(DecodeCredit(std::vector<uint8_t>{1, 2, 3}));
    // Read in order: status 0, the direct endpoint in 1 to 6, then a count of 2. Two relays need
    // 12 bytes and only 6 follow.
    EXPECT_FALSE(DecodeLookupResult(
        std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 2, 1, 2, 3, 4, 5, 6}));  // one relay short
}

}  // namespace
}  // namespace px::p2p::wire
