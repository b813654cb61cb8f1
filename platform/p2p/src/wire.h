// Frames and messages of the P2P transport and of the p2pd service protocol (docs/p2p.md).
#pragma once

#include "init_string.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace px::p2p::wire {

// Every frame: u8 type, u8 channel, u16 reserved (0), u32 payload length (little-endian).
constexpr size_t kHeaderSize = 8;
constexpr uint32_t kMaxDataPayload = 64 * 1024;
constexpr uint32_t kMaxMessagePayload = 512;
constexpr uint8_t kProtocolVersion = 1;

enum class Type : uint8_t {
    kRegister = 0x01,        // device -> p2pd, on the control connection
    kRegisterResult = 0x02,  // p2pd -> device
    kLookup = 0x03,          // client -> p2pd
    kLookupResult = 0x04,    // p2pd -> client
    kIncoming = 0x05,        // p2pd -> device: a client waits at the relay
    kRelayConnect = 0x06,    // client -> p2pd relay
    kRelayAccept = 0x07,     // device -> p2pd: answer to Incoming on a new connection
    kRelayResult = 0x08,     // p2pd -> both relay ends; after status 0 the connection is a pipe
    kHello = 0x10,           // client -> device: session start
    kHelloResult = 0x11,     // device -> client
    kData = 0x20,            // channel bytes
    kCredit = 0x21,          // receive window handed back for a channel
};

struct Frame {
    Type type{};
    uint8_t channel = 0;
    std::vector<uint8_t> payload;
};

// A frame seen where it lies in received bytes, or a piece of a Data frame's payload; valid
// during the call that hands it out.
struct FrameView {
    Type type{};
    uint8_t channel = 0;
    const uint8_t* payload = nullptr;
    uint32_t size = 0;
    uint32_t left = 0;  // bytes of the Data frame's payload still to come after this piece
};

// A header that passed the checks.
struct Header {
    Type type{};
    uint8_t channel = 0;
    uint32_t length = 0;
};
// Checks the kHeaderSize bytes at bytes: a known type, reserved bits clear, a channel only on Data
// and Credit and below 8, a payload within its type's limit. nullopt, with the reason in error,
// for anything else.
std::optional<Header> CheckHeader(const uint8_t* bytes, std::string& error);

// Accumulates stream bytes and cuts them into frames. A malformed header (unknown type, reserved
// bits set, channel on a non-channel frame or above 7, payload over its type's limit) puts the
// reader into a failed state for good: the stream cannot be resynchronised.
class FrameReader {
public:
    void Feed(const uint8_t* data, size_t size);
    // The next complete frame, or nullopt when more bytes are needed or the stream failed.
    std::optional<Frame> Next();
    // The same into frame, reusing its payload's storage; false for nullopt.
    bool Next(Frame& frame);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    // Bytes received after the last frame taken (handed on when a connection changes owner).
    std::vector<uint8_t> TakeRest();

private:
    std::vector<uint8_t> buffer_;
    size_t head_ = 0;
    bool failed_ = false;
    std::string error_;
};

// Cuts a session's stream into frames as its bytes come, holding back no Data payload: messages
// are handed on whole, a Data frame's payload piece by piece as it arrives. The caller may also
// take the rest of a Data payload itself (read it straight into where it belongs) and say so with
// skipData. Fails for good on a malformed header, like FrameReader.
class FrameStream {
public:
    // Hands each message and each piece of Data payload in data (which follows what came before)
    // to onFrame where it lies; only a message cut by the end of data is copied, to be completed by
    // the next call. Stops and returns false when the stream fails or onFrame returns false.
    bool Parse(const uint8_t* data, size_t size, const std::function<bool(const FrameView&)>& onFrame);
    // Within a Data frame: the payload bytes still to come, and its channel.
    uint32_t DataLeft() const { return dataLeft_; }
    uint8_t DataChannel() const { return current_.channel; }
    // The caller took count (at most DataLeft()) bytes of the payload itself.
    void SkipData(uint32_t count) { dataLeft_ -= count; }
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    uint8_t header_[kHeaderSize] = {};
    size_t headerHave_ = 0;
    Header current_;
    uint32_t dataLeft_ = 0;
    bool inMessage_ = false;
    std::vector<uint8_t> message_;
    bool failed_ = false;
    std::string error_;
};

// Writes the kHeaderSize bytes of a frame header at out.
void WriteHeader(uint8_t* out, Type type, uint8_t channel, uint32_t length);
void AppendHeader(std::vector<uint8_t>& out, Type type, uint8_t channel, uint32_t length);
std::vector<uint8_t> EncodeFrame(Type type, const std::vector<uint8_t>& payload);

// Status codes carried by the result messages.
enum class Status : uint8_t {
    kOk = 0,
    kNotOnline = 1,   // no live registration of the DID
    kDidTaken = 2,    // registered live by another owner
    kBadRequest = 3,  // malformed message, invalid DID, unsupported version
    kNoAnswer = 4,    // the device did not come to the relay in time
    kUnknownDid = 5,  // Hello for a DID the device does not hold
};

struct Register {
    uint64_t owner = 0;
    Endpoint direct;  // address 0: no direct sessions; address 0.0.0.0 with a port: the address
                      // p2pd sees the control connection come from
    std::string did;
};
struct LookupResult {
    Status status = Status::kOk;
    Endpoint direct;  // port 0: the device takes no direct sessions
    std::vector<Endpoint> relays;
};
struct Hello {
    uint32_t window = 0;
    std::string did;
};
struct HelloResult {
    Status status = Status::kOk;
    uint32_t window = 0;
};

bool IsValidDid(std::string_view did);

std::vector<uint8_t> Encode(const Register& message);
std::vector<uint8_t> EncodeStatus(Type type, Status status);             // RegisterResult, RelayResult
std::vector<uint8_t> EncodeDidMessage(Type type, std::string_view did);  // Lookup, RelayConnect
std::vector<uint8_t> Encode(const LookupResult& message);
std::vector<uint8_t> EncodeToken(Type type, uint64_t token);  // Incoming, RelayAccept
std::vector<uint8_t> Encode(const Hello& message);
std::vector<uint8_t> Encode(const HelloResult& message);
std::vector<uint8_t> EncodeCredit(uint8_t channel, uint32_t bytes);

// Decoders take a frame's payload; nullopt when it is malformed.
std::optional<Register> DecodeRegister(std::span<const uint8_t> payload);
std::optional<Status> DecodeStatus(std::span<const uint8_t> payload);
std::optional<std::string> DecodeDidMessage(std::span<const uint8_t> payload);
std::optional<LookupResult> DecodeLookupResult(std::span<const uint8_t> payload);
std::optional<uint64_t> DecodeToken(std::span<const uint8_t> payload);
std::optional<Hello> DecodeHello(std::span<const uint8_t> payload);
std::optional<HelloResult> DecodeHelloResult(std::span<const uint8_t> payload);
std::optional<uint32_t> DecodeCredit(std::span<const uint8_t> payload);

}  // namespace px::p2p::wire
