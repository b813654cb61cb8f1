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
    Register = 0x01,        // device -> p2pd, on the control connection
    RegisterResult = 0x02,  // p2pd -> device
    Lookup = 0x03,          // client -> p2pd
    LookupResult = 0x04,    // p2pd -> client
    Incoming = 0x05,        // p2pd -> device: a client waits at the relay
    RelayConnect = 0x06,    // client -> p2pd relay
    RelayAccept = 0x07,     // device -> p2pd: answer to Incoming on a new connection
    RelayResult = 0x08,     // p2pd -> both relay ends; after status 0 the connection is a pipe
    Hello = 0x10,           // client -> device: session start
    HelloResult = 0x11,     // device -> client
    Data = 0x20,            // channel bytes
    Credit = 0x21,          // receive window handed back for a channel
};

struct Frame {
    Type type{};
    uint8_t channel = 0;
    std::vector<uint8_t> payload;
};

// A frame seen where it lies in received bytes; valid during the call that hands it out.
struct FrameView {
    Type type{};
    uint8_t channel = 0;
    const uint8_t* payload = nullptr;
    uint32_t size = 0;
};

// Accumulates stream bytes and cuts them into frames. A malformed header (unknown type, reserved
// bits set, channel on a non-channel frame or above 7, payload over its type's limit) puts the
// reader into a failed state for good: the stream cannot be resynchronised.
class FrameReader {
public:
    // Cuts the frames of data, which follows what came before, and hands each to onFrame where it
    // lies; only a frame cut by the end of data is copied, to be completed by the next call. Stops
    // and returns false when the stream fails or onFrame returns false. Not to be mixed with feed.
    bool parse(const uint8_t* data, size_t size, const std::function<bool(const FrameView&)>& onFrame);

    void feed(const uint8_t* data, size_t size);
    // The next complete frame, or nullopt when more bytes are needed or the stream failed.
    std::optional<Frame> next();
    // The same into frame, reusing its payload's storage; false for nullopt.
    bool next(Frame& frame);
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Bytes received after the last frame taken (handed on when a connection changes owner).
    std::vector<uint8_t> takeRest();

private:
    // Checks the header at bytes; the whole frame's size, or 0 after failing the stream.
    size_t frameSize(const uint8_t* header);
    FrameView view(const uint8_t* frame) const;

    std::vector<uint8_t> buffer_;
    size_t head_ = 0;
    bool failed_ = false;
    std::string error_;
};

void appendHeader(std::vector<uint8_t>& out, Type type, uint8_t channel, uint32_t length);
std::vector<uint8_t> encodeFrame(Type type, const std::vector<uint8_t>& payload);

// Status codes carried by the result messages.
enum class Status : uint8_t {
    Ok = 0,
    NotOnline = 1,   // no live registration of the DID
    DidTaken = 2,    // registered live by another owner
    BadRequest = 3,  // malformed message, invalid DID, unsupported version
    NoAnswer = 4,    // the device did not come to the relay in time
    UnknownDid = 5,  // Hello for a DID the device does not hold
};

struct Register {
    uint64_t owner = 0;
    Endpoint direct;  // address 0: no direct sessions; address 0.0.0.0 with a port: the address
                      // p2pd sees the control connection come from
    std::string did;
};
struct LookupResult {
    Status status = Status::Ok;
    Endpoint direct;  // port 0: the device takes no direct sessions
    std::vector<Endpoint> relays;
};
struct Hello {
    uint32_t window = 0;
    std::string did;
};
struct HelloResult {
    Status status = Status::Ok;
    uint32_t window = 0;
};

bool isValidDid(std::string_view did);

std::vector<uint8_t> encode(const Register& message);
std::vector<uint8_t> encodeStatus(Type type, Status status);             // RegisterResult, RelayResult
std::vector<uint8_t> encodeDidMessage(Type type, std::string_view did);  // Lookup, RelayConnect
std::vector<uint8_t> encode(const LookupResult& message);
std::vector<uint8_t> encodeToken(Type type, uint64_t token);  // Incoming, RelayAccept
std::vector<uint8_t> encode(const Hello& message);
std::vector<uint8_t> encode(const HelloResult& message);
std::vector<uint8_t> encodeCredit(uint8_t channel, uint32_t bytes);

// Decoders take a frame's payload; nullopt when it is malformed.
std::optional<Register> decodeRegister(std::span<const uint8_t> payload);
std::optional<Status> decodeStatus(std::span<const uint8_t> payload);
std::optional<std::string> decodeDidMessage(std::span<const uint8_t> payload);
std::optional<LookupResult> decodeLookupResult(std::span<const uint8_t> payload);
std::optional<uint64_t> decodeToken(std::span<const uint8_t> payload);
std::optional<Hello> decodeHello(std::span<const uint8_t> payload);
std::optional<HelloResult> decodeHelloResult(std::span<const uint8_t> payload);
std::optional<uint32_t> decodeCredit(std::span<const uint8_t> payload);

}  // namespace px::p2p::wire
