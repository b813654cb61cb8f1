#include "talk.h"

#include <vector>

#include "codecs/g711.h"
#include "little_endian.h"
#include "log_writer.h"
#include "p2p/json_packet.h"
#include "p2p/ke_trans.h"
#include "p2p/p2p_transport.h"

namespace pallox {

namespace {

constexpr int kReplySize = 4096;
constexpr uint32_t kBlockWaitMs = 10;
// The first captured blocks hold the device's start-up noise.
constexpr int kBlocksDropped = 2;
constexpr uint16_t kTalkCodecAlaw = 0x008D;
constexpr uint8_t kTalkFlags = 0x04;

}  // namespace

int CTalk2VS::Command(const char* name, int number) {
    const std::string text = CJsonPacket::Command(name, number).Print();
    if (SendCommand(session_, kCodeCommand, text) < 0) return -1;
    std::vector<char> reply(kReplySize + 1, 0);
    uint32_t code = 0;
    const int length = ReadCommandReply(session_, &code, reply.data(), kReplySize);
    if (length <= 0) return -1;
    reply[length] = 0;
    CJsonPacket packet;
    if (!packet.Parse(reply.data())) return -1;
    return ReplyResult(packet);
}

void CTalk2VS::EndSession() {
    if (session_ < 0) return;
    Transport().Close(session_);
    session_ = -1;
}

bool CTalk2VS::Begin() {
    const int session = Transport().Connect(deviceId_.c_str());
    if (session < 0) return false;
    session_ = session;
    if (Transport().Check(session_) != 0 || Command("talk_start", 129) != 0) {
        EndSession();
        return false;
    }
    talking_.store(true);
    if (!recorder_.Start()) {
        LogLine("WaveIn Start failed! error:%d\n", static_cast<int>(GetLastError()));
        Stop();
        return false;
    }
    if (Start() != 0) {
        Stop();
        return false;
    }
    return true;
}

void CTalk2VS::Stop() {
    talking_.store(false);
    RequestStop();
    Wait();
    if (session_ >= 0) {
        Command("talk_stop", 130);
        EndSession();
    }
    recorder_.Stop();
}

void* CTalk2VS::Thread() {
    ThreadStarted();
    G711State alaw;
    alaw.law = 'a';
    G711InitEncoder(&alaw);
    uint8_t info[kFrameInfoSize] = {};
    info[0] = kTalkCodecAlaw & 0xFF;
    info[1] = kTalkCodecAlaw >> 8;
    info[2] = kTalkFlags;
    uint8_t block[WaveInRecorder::kBlockBytes];
    int16_t samples[WaveInRecorder::kBlockBytes / 2];
    uint8_t encoded[WaveInRecorder::kBlockBytes / 2];
    int dropped = 0;
    while (!IsStopRequested()) {
        if (!recorder_.GetBlock(block, kBlockWaitMs)) continue;
        if (dropped < kBlocksDropped) {
            ++dropped;
            continue;
        }
        for (size_t i = 0; i < std::size(samples); ++i)
            samples[i] = static_cast<int16_t>(px::GetLe16(block + 2 * i));
        uint16_t count = 0;
        G711Encode(&alaw, samples, static_cast<uint16_t>(std::size(samples)), encoded, &count);
        // A lost frame is not repeated: the next block is newer sound.
        SendTalkFrame(session_, reinterpret_cast<const char*>(encoded), count, info);
    }
    return nullptr;
}

}  // namespace pallox
