/*
 * Turns protocol messages into framed bytes and back. Encoders build a payload with Writer and put
 * a header before it; decoders run Reader over a payload and accept it only if each field fitted
 * and no byte is left. Between them stand two ways to cut a received stream: FrameReader buffers
 * until a frame is whole, while FrameStream hands out Data payload as it arrives. Both pass each
 * header through CheckHeader before trusting its length, and both stay failed after a bad one.
 * Field order in an encoder and its decoder must match.
 */
#include "wire.h"

#include "PPCS_API.h"

#include <algorithm>
#include <cstring>

namespace px::p2p::wire {
namespace {

// The P2P layer links nothing of the platform (it stands where an outside connection library
// would), so its frames keep their own little-endian field codec rather than platform/base's.
class Writer {
public:
    explicit Writer(Type type) : type_(type) {}
    Writer& U8(uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    // Low byte first: 0x1234 goes out as 34 12. The wider writers build on this one and inherit
    // the order.
    Writer& U16(uint16_t value) { return U8(value & 0xFF).U8(value >> 8); }
    Writer& U32(uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
    Writer& U64(uint64_t value) { return U32(value & 0xFFFFFFFFu).U32(value >> 32); }
    Writer& Endpoint(const Endpoint& endpoint) {
        for (int shift = 24; shift >= 0; shift -= 8) U8((endpoint.address >> shift) & 0xFF);
        return U16(endpoint.port);
    }
    // The length prefix is a single byte, so did must not exceed 255 bytes.
    Writer& Did(std::string_view did) {
        U8(static_cast<uint8_t>(did.size()));
        bytes_.insert(bytes_.end(), did.begin(), did.end());
        return *this;
    }
    std::vector<uint8_t> Frame() const { return EncodeFrame(type_, bytes_); }

private:
    Type type_;
    std::vector<uint8_t> bytes_;
};

// Reads a payload field by field; any overrun or left-over byte makes the message malformed.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t U8() {
        // An overrun yields 0 and is remembered in ok_, so decoders can read all their fields in a
        // row and ask Complete once at the end.
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[at_++];
    }
    uint16_t U16() {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated. U32 and U64 do the same.
        uint16_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    uint32_t U32() {
        uint32_t low = U16();
        return low | uint32_t{U16()} << 16;
    }
    uint64_t U64() {
        uint64_t low = U32();
        return low | uint64_t{U32()} << 32;
    }
    Endpoint ReadEndpoint() {
        Endpoint endpoint;
        for (int i = 0; i < 4; ++i) endpoint.address = endpoint.address << 8 | U8();
        endpoint.port = U16();
        return endpoint;
    }
    std::string Did() {
        size_t size = U8();
        // at_ never passes the end, so the subtraction cannot wrap.
        if (bytes_.size() - at_ < size) {
            ok_ = false;
            return {};
        }
        std::string did(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        if (!IsValidDid(did)) ok_ = false;
        return did;
    }
    void Version() {
        if (U8() != kProtocolVersion) ok_ = false;
    }
    // Left-over bytes count as malformed too, so a payload with extra fields at its end is
    // refused.
    bool Complete() const { return ok_ && at_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

bool IsChannelType(Type type) { return type == Type::kData || type == Type::kCredit; }

bool IsKnownType(uint8_t type) {
    return (type >= 0x01 && type <= 0x08) || type == 0x10 || type == 0x11 || type == 0x20 || type == 0x21;
}

std::optional<Status> KnownStatus(uint8_t value) {
    // Relies on the status values running without gaps from 0 to kUnknownDid; a status added after
    // it needs this bound moved.
    if (value > static_cast<uint8_t>(Status::kUnknownDid)) return std::nullopt;
    return static_cast<Status>(value);
}

}  // namespace

bool IsValidDid(std::string_view did) {
    if (did.empty() || did.size() > PPCS_MAX_DID_LENGTH) return false;
    for (char c : did) {
        // Admits printable ASCII without the space. Bytes from 0x80 up fail either way: as
        // negative values where char is signed, as values above 0x7E where it is not.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

void FrameReader::Feed(const uint8_t* data, size_t size) {
    if (failed_) return;
    // Consumed bytes are dropped only once they make up at least half the buffer, so an erase
    // never moves more bytes than it frees. With 100 bytes buffered, 40 consumed stay put, while
    // 60 are erased and 40 move.
    if (head_ > 0 && head_ >= buffer_.size() / 2) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<Frame> FrameReader::Next() {
    Frame frame;
    if (!Next(frame)) return std::nullopt;
    return frame;
}

std::optional<Header> CheckHeader(const uint8_t* bytes, std::string& error) {
    uint8_t type = bytes[0];
    uint8_t channel = bytes[1];
    uint16_t reserved = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
    uint32_t length =
        uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8 | uint32_t{bytes[6]} << 16 | uint32_t{bytes[7]} << 24;
    auto fail = [&error](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    if (!IsKnownType(type)) return fail("unknown frame type " + std::to_string(type));
    if (reserved != 0) return fail("reserved header bits set");
    Type kind = static_cast<Type>(type);
    // Only Data and Credit may name a channel; any other type must carry 0.
    if (IsChannelType(kind) ? channel >= PPCS_CHANNEL_COUNT : channel != 0) {
        return fail("bad channel " + std::to_string(channel));
    }
    uint32_t limit = kind == Type::kData ? kMaxDataPayload : kMaxMessagePayload;
    if (length > limit) return fail("payload of " + std::to_string(length) + " bytes too long");
    return Header{kind, channel, length};
}

bool FrameReader::Next(Frame& frame) {
    if (failed_ || buffer_.size() - head_ < kHeaderSize) return false;
    const uint8_t* start = buffer_.data() + head_;
    auto header = CheckHeader(start, error_);
    if (!header) {
        failed_ = true;
        return false;
    }
    // head_ stays on the header while the payload is incomplete, so the next call checks the same
    // header again.
    if (buffer_.size() - head_ < kHeaderSize + header->length) return false;
    frame.type = header->type;
    frame.channel = header->channel;
    frame.payload.assign(start + kHeaderSize, start + kHeaderSize + header->length);
    head_ += kHeaderSize + header->length;
    return true;
}

bool FrameStream::Parse(const uint8_t* data, size_t size,
                        const std::function<bool(const FrameView&)>& onFrame) {
    // Each turn of the loop continues from the state the last one left: inside a Data payload
    // (dataLeft_ > 0), inside a cut message (inMessage_), or at a header. Only a bad header sets
    // failed_; a false from onFrame just stops the call.
    if (failed_) return false;
    while (true) {
        if (dataLeft_ > 0) {
            if (size == 0) return true;
            auto piece = static_cast<uint32_t>(std::min<size_t>(size, dataLeft_));
            // Reduced before the callback, so DataLeft() already agrees with the view's left while
            // onFrame runs. For a 100-byte payload arriving as 60 and 40 bytes, left is 40, then
            // 0.
            dataLeft_ -= piece;
            if (!onFrame({Type::kData, current_.channel, data, piece, dataLeft_})) return false;
            data += piece;
            size -= piece;
            continue;
        }
        if (inMessage_) {
            size_t part = std::min(size, current_.length - message_.size());
            message_.insert(message_.end(), data, data + part);
            data += part;
            size -= part;
            if (message_.size() < current_.length) return true;
            inMessage_ = false;
            if (!onFrame({current_.type, current_.channel, message_.data(), current_.length, 0}))
                return false;
            continue;
        }
        const uint8_t* header;
        // A header that lies whole in the input is checked in place. One cut by the end of data is
        // gathered in header_: with 5 bytes now, headerHave_ becomes 5 and the next call adds the
        // other 3.
        if (headerHave_ == 0 && size >= kHeaderSize) {
            header = data;
        } else {
            size_t part = std::min(size, kHeaderSize - headerHave_);
            std::memcpy(header_ + headerHave_, data, part);
            headerHave_ += part;
            data += part;
            size -= part;
            if (headerHave_ < kHeaderSize) return true;
            headerHave_ = 0;
            header = header_;
        }
        auto checked = CheckHeader(header, error_);
        if (!checked) {
            failed_ = true;
            return false;
        }
        // A header gathered in header_ was already stepped over while copying, so only one read in
        // place is skipped here.
        if (header == data) {
            data += kHeaderSize;
            size -= kHeaderSize;
        }
        current_ = *checked;
        if (current_.type == Type::kData) {
            dataLeft_ = current_.length;
            // An empty Data frame never enters the payload branch, so it is announced here, once,
            // with size 0.
            if (dataLeft_ == 0 && !onFrame({Type::kData, current_.channel, data, 0, 0})) return false;
        } else if (size >= current_.length) {
            if (!onFrame({current_.type, current_.channel, data, current_.length, 0})) return false;
            data += current_.length;
            size -= current_.length;
        } else {
            // Drops the bytes of the previous cut message; the next turn starts copying this one.
            message_.clear();
            inMessage_ = true;
        }
    }
}

// Empties the buffer but leaves failed_ and the error text as they were.
std::vector<uint8_t> FrameReader::TakeRest() {
    std::vector<uint8_t> rest(buffer_.begin() + static_cast<std::ptrdiff_t>(head_), buffer_.end());
    buffer_.clear();
    head_ = 0;
    return rest;
}

void WriteHeader(uint8_t* out, Type type, uint8_t channel, uint32_t length) {
    out[0] = static_cast<uint8_t>(type);
    out[1] = channel;
    out[2] = 0;
    out[3] = 0;
    // Writing byte by byte gives the same result on any host and needs no alignment of out: a
    // length of 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
}

void AppendHeader(std::vector<uint8_t>& out, Type type, uint8_t channel, uint32_t length) {
    uint8_t header[kHeaderSize];
    WriteHeader(header, type, channel, length);
    out.insert(out.end(), header, header + kHeaderSize);
}

std::vector<uint8_t> EncodeFrame(Type type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    // The channel is fixed at 0, as the header check demands for types other than Data and Credit.
    AppendHeader(out, type, 0, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> Encode(const Register& message) {
    return Writer(Type::kRegister)
        .U8(kProtocolVersion)
        .U64(message.owner)
        .Endpoint(message.direct)
        .Did(message.did)
        .Frame();
}

std::vector<uint8_t> EncodeStatus(Type type, Status status) {
    return Writer(type).U8(static_cast<uint8_t>(status)).Frame();
}

std::vector<uint8_t> EncodeDidMessage(Type type, std::string_view did) {
    return Writer(type).U8(kProtocolVersion).Did(did).Frame();
}

std::vector<uint8_t> Encode(const LookupResult& message) {
    Writer writer(Type::kLookupResult);
    writer.U8(static_cast<uint8_t>(message.status))
        .Endpoint(message.direct)
        .U8(static_cast<uint8_t>(message.relays.size()));
    // The count written above must equal the entries appended here, and it has one byte to fit in.
    for (const Endpoint& relay : message.relays) writer.Endpoint(relay);
    return writer.Frame();
}

std::vector<uint8_t> EncodeToken(Type type, uint64_t token) { return Writer(type).U64(token).Frame(); }

std::vector<uint8_t> Encode(const Hello& message) {
    return Writer(Type::kHello).U8(kProtocolVersion).U32(message.window).Did(message.did).Frame();
}

std::vector<uint8_t> Encode(const HelloResult& message) {
    return Writer(Type::kHelloResult).U8(static_cast<uint8_t>(message.status)).U32(message.window).Frame();
}

// Built without Writer, whose frames carry channel 0. The payload is the 4-byte amount, low byte
// first: 65536 becomes 00 00 01 00.
std::vector<uint8_t> EncodeCredit(uint8_t channel, uint32_t bytes) {
    std::vector<uint8_t> out;
    AppendHeader(out, Type::kCredit, channel, 4);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bytes >> shift));
    return out;
}

std::optional<Register> DecodeRegister(std::span<const uint8_t> payload) {
    Reader reader(payload);
    reader.Version();
    Register message;
    message.owner = reader.U64();
    message.direct = reader.ReadEndpoint();
    message.did = reader.Did();
    if (!reader.Complete()) return std::nullopt;
    return message;
}

std::optional<Status> DecodeStatus(std::span<const uint8_t> payload) {
    Reader reader(payload);
    uint8_t value = reader.U8();
    if (!reader.Complete()) return std::nullopt;
    return KnownStatus(value);
}

std::optional<std::string> DecodeDidMessage(std::span<const uint8_t> payload) {
    Reader reader(payload);
    reader.Version();
    std::string did = reader.Did();
    if (!reader.Complete()) return std::nullopt;
    return did;
}

std::optional<LookupResult> DecodeLookupResult(std::span<const uint8_t> payload) {
    Reader reader(payload);
    auto status = KnownStatus(reader.U8());
    LookupResult message;
    message.direct = reader.ReadEndpoint();
    size_t count = reader.U8();
    // The cap bounds the work whatever the count says. A message with 65 full entries leaves the
    // last 6 bytes unread, so Complete refuses it.
    for (size_t i = 0; i < count && i < 64; ++i) message.relays.push_back(reader.ReadEndpoint());
    if (!status || !reader.Complete()) return std::nullopt;
    message.status = *status;
    return message;
}

std::optional<uint64_t> DecodeToken(std::span<const uint8_t> payload) {
    Reader reader(payload);
    uint64_t token = reader.U64();
    if (!reader.Complete()) return std::nullopt;
    return token;
}

std::optional<Hello> DecodeHello(std::span<const uint8_t> payload) {
    Reader reader(payload);
    reader.Version();
    Hello message;
    message.window = reader.U32();
    message.did = reader.Did();
    // A Hello must offer a window above zero.
    if (!reader.Complete() || message.window == 0) return std::nullopt;
    return message;
}

std::optional<HelloResult> DecodeHelloResult(std::span<const uint8_t> payload) {
    Reader reader(payload);
    auto status = KnownStatus(reader.U8());
    HelloResult message;
    message.window = reader.U32();
    if (!status || !reader.Complete()) return std::nullopt;
    message.status = *status;
    // Only a successful answer needs a window; a refusal may carry 0.
    if (message.status == Status::kOk && message.window == 0) return std::nullopt;
    return message;
}

// Checks the size alone: an amount of 0 decodes as well, and weighing the value is up to the
// caller.
std::optional<uint32_t> DecodeCredit(std::span<const uint8_t> payload) {
    Reader reader(payload);
    uint32_t bytes = reader.U32();
    if (!reader.Complete()) return std::nullopt;
    return bytes;
}

}  // namespace px::p2p::wire
