/*
 * Runs a talk over its own P2P session: Open connects and asks the device to play, SendAlaw wraps
 * samples in talk frames, and Close ends both. The state is session_, -1 when closed; nothing
 * locks it, so calls must not overlap.
 */
#include "talk_channel.h"

#include <string>
#include <vector>

#include "json_packet.h"
#include "ke_trans.h"
#include "little_endian.h"
#include "p2p_transport.h"

namespace pallox {

namespace {

constexpr int kReplySize = 4096;
// The frame information of talk frames: the codec G.711 A-law and the flags the devices expect.
constexpr uint16_t kTalkCodecAlaw = 0x008D;
constexpr uint8_t kTalkFlags = 0x04;

}  // namespace

int TalkChannel::Command(const char* name, int number) {
    const std::string text = CJsonPacket::Command(name, number).Print();
    if (SendCommand(session_, kCodeCommand, text) < 0) return -1;
    // The extra byte leaves room for the terminating NUL after a full 4096-byte reply.
    std::vector<char> reply(kReplySize + 1, 0);
    uint32_t code = 0;
    const int length = ReadCommandReply(session_, &code, reply.data(), kReplySize);
    if (length <= 0) return -1;
    reply[length] = 0;
    CJsonPacket packet;
    if (!packet.Parse(reply.data())) return -1;
    return ReplyResult(packet);
}

void TalkChannel::CloseSession() {
    if (session_ < 0) return;
    Transport().Close(session_);
    session_ = -1;
}

bool TalkChannel::Open(const char* deviceId) {
    const int session = Transport().Connect(deviceId);
    if (session < 0) return false;
    // Set before the checks because Command and CloseSession work on session_.
    session_ = session;
    if (Transport().Check(session_) != 0 || Command("talk_start", 129) != 0) {
        CloseSession();
        return false;
    }
    return true;
}

void TalkChannel::SendAlaw(const uint8_t* data, int length) {
    if (session_ < 0) return;
    uint8_t info[kFrameInfoSize] = {};
    px::PutLe16(info, kTalkCodecAlaw);
    info[2] = kTalkFlags;
    SendTalkFrame(session_, reinterpret_cast<const char*>(data), length, info);
}

void TalkChannel::Close() {
    if (session_ < 0) return;
    // The result is ignored because the session closes either way, but the call can block until
    // the reply time-out.
    Command("talk_stop", 130);
    CloseSession();
}

}  // namespace pallox
