// A client's bytes on a channel as the camera reads them: messages, each a header and the payload
// it declares, delivered in pieces of any size with time-outs between them, and the session
// ending at the end of the input. Every message read is the next one of the stream, whole; a
// length out of bounds stops reading at once, with nothing of the payload taken.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "camsim/link.h"
#include "camsim/wire.h"

using namespace camsim;

namespace {

constexpr int kSessionOver = -12;

// The input's bytes on every channel, handed out in pieces the input's first byte decides.
class ScriptedLink final : public DeviceLink {
public:
    ScriptedLink(const uint8_t* data, size_t size, unsigned seed) : data_(data), size_(size), pieces_(seed) {}

    int Read(int, uint8_t* data, int* size, int) override {
        if (pieces_() % 4 == 0) {
            *size = 0;
            return kLinkTimeout;
        }
        const size_t piece = 1 + pieces_() % static_cast<unsigned>(*size);
        const size_t given = std::min(piece, size_ - taken_);
        std::memcpy(data, data_ + taken_, given);
        taken_ += given;
        const bool whole = given == static_cast<size_t>(*size);
        *size = static_cast<int>(given);
        if (whole) return 0;
        return taken_ == size_ ? kSessionOver : kLinkTimeout;
    }
    int Write(int, const uint8_t*, int size) override { return size; }
    int64_t Queued(int) override { return 0; }
    void Close() override {}

    size_t Taken() const { return taken_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t taken_ = 0;
    std::minstd_rand pieces_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The talk channel's bounds or the command channel's.
    const bool talk = data[0] & 1;
    const uint32_t minLength = talk ? kFrameInfoSize : 0;
    const uint32_t maxLength = 64 * 1024;
    ScriptedLink link(data + 2, size - 2, data[1]);
    std::stop_source stop;
    MessageHeader header;
    std::vector<uint8_t> payload;
    size_t at = 2;
    for (;;) {
        const MessageRead read = ReadMessage(link, talk ? kChannelTalk : kChannelCommand, minLength,
                                             maxLength, header, payload, stop.get_token());
        if (read == MessageRead::kEnded) break;
        const MessageHeader expected =
            DecodeHeader(std::span<const uint8_t, kMessageHeaderSize>(data + at, kMessageHeaderSize));
        if (header.length != expected.length || header.code != expected.code) __builtin_trap();
        at += kMessageHeaderSize;
        if (read == MessageRead::kBadLength) {
            if (header.length >= minLength && header.length <= maxLength) __builtin_trap();
            if (link.Taken() != at - 2) __builtin_trap();
            break;
        }
        if (payload.size() != header.length || at + payload.size() > size ||
            (!payload.empty() && std::memcmp(payload.data(), data + at, payload.size()) != 0))
            __builtin_trap();
        at += payload.size();
    }
    return 0;
}
