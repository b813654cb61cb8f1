// Framed messages on the channels of a P2P session, and the synchronous command exchange.
//
// A frame is a 12-byte little-endian header {payload length, code, reserved} and its payload.
// Channel 0 carries JSON commands and replies; the media channels carry a 16-byte frame info and
// the data. The operations keep no state: the owner of a session serialises its commands.
//
// Keeping channel 0 aligned on headers: a command goes out whole or not at all, and a reply too
// large for the caller is read and dropped. Any other negative result of ReadCommandReply (a
// time-out or a session error in the middle of a frame) leaves the channel out of step; the owner
// must close the session.
#pragma once

#include <cstdint>
#include <string_view>

namespace pallox {

enum P2PChannel : int {
    kChannelCommand = 0,
    kChannelVideo = 1,
    kChannelAudio = 2,
    kChannelTalk = 3,
    kChannelPlayback = 4,
    kChannelUpload = 6,
    kChannelDownload = 7,
};

constexpr uint32_t kCodeCommand = 0x80A0;
constexpr uint32_t kCodeKeepAlive = 0x80A1;
constexpr uint32_t kCodeTalkAudio = 1;

constexpr int kFrameHeaderSize = 12;
constexpr int kFrameInfoSize = 16;
// Writes wait while more than this is queued unsent, so that commands stay responsive.
constexpr unsigned kWriteBacklogLimit = 5120;
constexpr unsigned kChannelReadTimeoutMs = 10000;

constexpr int kErrFrameTooLarge = -102;  // reply or frame larger than the caller's buffer
constexpr int kErrChannelBusy = -103;    // held back by the backlog check; nothing was written
constexpr int kErrLostSync = -104;       // a media channel is no longer on a message boundary

// No frame the library can take is longer than its 4 MB video queue. A media message declaring
// more is no frame but bytes out of step, which no amount of reading brings back in step.
constexpr uint32_t kMaxMediaFrameLength = 0x400000;

struct FrameHeader {
    uint32_t length = 0;
    uint32_t code = 0;
    uint32_t reserved = 0;
};

void PutFrameHeader(const FrameHeader& header, uint8_t out[kFrameHeaderSize]);
FrameHeader ParseFrameHeader(const uint8_t in[kFrameHeaderSize]);

// How long a command waits for its reply in all, in milliseconds (15 s by default).
unsigned CommandReplyTimeoutMs();
void SetCommandReplyTimeoutMs(unsigned ms);

// Sends header and payload together on channel 0. Returns the payload length, kErrChannelBusy
// when more than kWriteBacklogLimit bytes wait unsent, or a negative P2P error.
int SendCommand(int session, uint32_t code, std::string_view text);

// Reads one reply from channel 0 into buffer. Returns the payload length (0 leaves the buffer
// untouched), kErrFrameTooLarge after dropping a payload longer than size, -3 when no whole reply
// came within CommandReplyTimeoutMs(), or another negative P2P error. No NUL is added.
int ReadCommandReply(int session, uint32_t* code, char* buffer, int size);
// Why a command whose send or reply read failed with `result` ends its session, as hosts are
// told (NET_LINK_*).
uint32_t LinkFailureOf(int result);

// Reads one media frame: its 16-byte frame info into info and the data into data. Returns the
// data length; kErrFrameTooLarge when the frame does not fit data (it is read and dropped, so
// the channel stays in step); kErrLostSync for a declared length beyond kMaxMediaFrameLength
// (nothing more is read) or a time-out in the middle of a message; or a negative P2P error (a
// time-out before the message began included). After kErrLostSync the owner closes the session.
int ReadMediaFrame(int session, int channel, uint32_t* code, char* data, int dataSize,
                   uint8_t info[kFrameInfoSize]);

// Sends a talk frame on channel 3: header {length + 16, 1, 3}, frame info and data together.
int SendTalkFrame(int session, const char* data, int length, const uint8_t info[kFrameInfoSize]);

// Writes raw bytes on a channel. Returns the bytes written, 0 when more than kWriteBacklogLimit
// bytes wait unsent (nothing written), or a negative P2P error.
int WriteChannel(int session, int channel, const char* data, int length);

}  // namespace pallox
