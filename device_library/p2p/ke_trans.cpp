/*
 * Packs messages into length-prefixed frames and reads them back over Transport(). Sending puts
 * header and payload into one buffer; receiving reads the header first, then exactly the bytes it
 * declares, so that the next read begins on a header again. Replies share one time budget across
 * their reads, while a media read ends at its first time-out. Two readers on one channel would
 * split a frame between them, so calls must not overlap there.
 */
#include "ke_trans.h"

#include "Pallox.h"
#include "p2p_transport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>
#include "little_endian.h"

namespace pallox {
namespace {

// Atomic because one thread may set it while another reads a reply. ReadCommandReply loads it
// once, so a change counts from the next reply.
std::atomic<unsigned> gReplyTimeoutMs{15000};

// Reads exactly count bytes. With a budget, time-outs are retried until the budget (the sum of
// the time-outs that ran out) is spent; without one, the first time-out ends the read. taken
// (when given) receives how many bytes were read, also when the read failed.
int ReadExact(int session, int channel, char* buffer, int count, unsigned* budgetMs, int* taken = nullptr) {
    int got = 0, result = 0;
    while (got < count) {
        // With a budget of 15000 ms the first silent read waits 10000 and leaves 5000. The second
        // waits 5000, which is no longer less than the budget, so its time-out is returned.
        unsigned timeout = budgetMs ? std::min(kChannelReadTimeoutMs, *budgetMs) : kChannelReadTimeoutMs;
        int size = count - got;
        result = Transport().Read(session, channel, buffer + got, &size, timeout);
        // Counted before the result is looked at, because a read that times out may still have
        // delivered part of the data.
        if (size > 0) got += std::min(size, count - got);
        if (result == kPpcsTimeout && budgetMs && timeout < *budgetMs) {
            *budgetMs -= timeout;
            result = 0;
            continue;
        }
        if (result < 0) break;
    }
    if (taken) *taken = got;
    return result < 0 ? result : 0;
}

// Reads and drops count bytes, so that the channel stays aligned on the next header.
int Drain(int session, int channel, uint32_t count, unsigned* budgetMs) {
    char scratch[4096];
    while (count > 0) {
        int chunk = static_cast<int>(std::min<uint32_t>(count, sizeof scratch));
        int result = ReadExact(session, channel, scratch, chunk, budgetMs);
        if (result < 0) return result;
        count -= static_cast<uint32_t>(chunk);
    }
    return 0;
}

// Writes a whole frame in one piece unless the backlog check holds it back.
int WriteFrame(int session, int channel, const std::vector<char>& frame) {
    unsigned queued = 0;
    int result = Transport().CheckBuffer(session, channel, &queued, nullptr);
    if (result < 0) return result;
    // Tested before the first byte goes out, so a refused frame leaves the channel aligned.
    // Exactly 5120 queued bytes still pass.
    if (queued > kWriteBacklogLimit) return kErrChannelBusy;
    result = Transport().Write(session, channel, frame.data(), static_cast<int>(frame.size()));
    return result < 0 ? result : 0;
}

// The caller must set header.length to the summed size of the parts; it is not computed here.
std::vector<char> MakeFrame(const FrameHeader& header, std::initializer_list<std::string_view> parts) {
    std::vector<char> frame(kFrameHeaderSize);
    PutFrameHeader(header, reinterpret_cast<uint8_t*>(frame.data()));
    for (std::string_view part : parts) frame.insert(frame.end(), part.begin(), part.end());
    return frame;
}

}  // namespace

void PutFrameHeader(const FrameHeader& header, uint8_t out[kFrameHeaderSize]) {
    px::PutLe32(out, header.length);
    px::PutLe32(out + 4, header.code);
    px::PutLe32(out + 8, header.reserved);
}

FrameHeader ParseFrameHeader(const uint8_t in[kFrameHeaderSize]) {
    return {px::GetLe32(in), px::GetLe32(in + 4), px::GetLe32(in + 8)};
}

unsigned CommandReplyTimeoutMs() { return gReplyTimeoutMs.load(); }
void SetCommandReplyTimeoutMs(unsigned ms) { gReplyTimeoutMs.store(ms); }

int SendCommand(int session, uint32_t code, std::string_view text) {
    FrameHeader header{static_cast<uint32_t>(text.size()), code, 0};
    int result = WriteFrame(session, kChannelCommand, MakeFrame(header, {text}));
    return result < 0 ? result : static_cast<int>(text.size());
}

int ReadCommandReply(int session, uint32_t* code, char* buffer, int size) {
    // One budget covers header, payload and dropping, so a device that stalls in several places
    // does not get the full wait each time.
    unsigned budget = CommandReplyTimeoutMs();
    uint8_t raw[kFrameHeaderSize];
    int result = ReadExact(session, kChannelCommand, reinterpret_cast<char*>(raw), kFrameHeaderSize, &budget);
    if (result < 0) return result;
    FrameHeader header = ParseFrameHeader(raw);
    // Raising a negative size to 0 keeps the cast from turning it into a huge limit.
    if (header.length > static_cast<uint32_t>(std::max(size, 0))) {
        result = Drain(session, kChannelCommand, header.length, &budget);
        // A failed drain returns its own error, since only a complete one ends on the next header.
        return result < 0 ? result : kErrFrameTooLarge;
    }
    if (header.length > 0) {
        result = ReadExact(session, kChannelCommand, buffer, static_cast<int>(header.length), &budget);
        if (result < 0) return result;
    }
    if (code) *code = header.code;
    return static_cast<int>(header.length);
}

int ReadMediaFrame(int session, int channel, uint32_t* code, char* data, int dataSize,
                   uint8_t info[kFrameInfoSize]) {
    uint8_t raw[kFrameHeaderSize];
    int taken = 0;
    int result = ReadExact(session, channel, reinterpret_cast<char*>(raw), kFrameHeaderSize, nullptr, &taken);
    // A time-out leaves the channel in step only when the message had not begun.
    auto failed = [](int error) { return error == kPpcsTimeout ? kErrLostSync : error; };
    if (result < 0) return taken > 0 ? failed(result) : result;
    FrameHeader header = ParseFrameHeader(raw);
    // Tested before any draining, because a false length could make Drain wait for gigabytes that
    // never come.
    if (header.length > kMaxMediaFrameLength + kFrameInfoSize) return kErrLostSync;
    // A length of 10, say, cannot hold the frame info: the 10 bytes are dropped and reported like
    // an oversized frame. This also keeps the subtraction below from wrapping.
    if (header.length < kFrameInfoSize) {
        result = Drain(session, channel, header.length, nullptr);
        return result < 0 ? failed(result) : kErrFrameTooLarge;
    }
    result = ReadExact(session, channel, reinterpret_cast<char*>(info), kFrameInfoSize, nullptr);
    if (result < 0) return failed(result);
    uint32_t dataLength = header.length - kFrameInfoSize;
    if (dataLength > static_cast<uint32_t>(std::max(dataSize, 0))) {
        result = Drain(session, channel, dataLength, nullptr);
        return result < 0 ? failed(result) : kErrFrameTooLarge;
    }
    result = ReadExact(session, channel, data, static_cast<int>(dataLength), nullptr);
    if (result < 0) return failed(result);
    if (code) *code = header.code;
    return static_cast<int>(dataLength);
}

// For 160 bytes of sound the header declares 176, the write is 192 bytes and the result is 160.
// Unlike WriteFrame, this makes no backlog check.
int SendTalkFrame(int session, const char* data, int length, const uint8_t info[kFrameInfoSize]) {
    FrameHeader header{static_cast<uint32_t>(length + kFrameInfoSize), kCodeTalkAudio, 3};
    std::vector<char> frame =
        MakeFrame(header, {std::string_view(reinterpret_cast<const char*>(info), kFrameInfoSize),
                           std::string_view(data, static_cast<size_t>(length))});
    int result = Transport().Write(session, kChannelTalk, frame.data(), static_cast<int>(frame.size()));
    return result < 0 ? result : length;
}

// The result can be below length when the transport takes only part; the caller then continues
// from there.
int WriteChannel(int session, int channel, const char* data, int length) {
    unsigned queued = 0;
    int result = Transport().CheckBuffer(session, channel, &queued, nullptr);
    if (result < 0) return result;
    if (queued > kWriteBacklogLimit) return 0;
    return Transport().Write(session, channel, data, length);
}

// Errors without a case of their own, kErrChannelBusy included, count as a broken link.
uint32_t LinkFailureOf(int result) {
    if (result == kPpcsTimeout) return NET_LINK_NO_ANSWER;
    if (result == kErrFrameTooLarge) return NET_LINK_ANSWER_TOO_LONG;
    return NET_LINK_BROKEN;
}

}  // namespace pallox
