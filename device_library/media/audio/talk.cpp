/*
 * Brings up the channel, the recorder and the worker in that order, and undoes a failure of the
 * later two through Stop. The worker takes captured blocks from the recorder, skips the first
 * ones, and passes the rest through the encoder to the channel. Stop waits for the worker before
 * closing either end, since the worker uses both.
 */
#include "talk.h"

#include <iterator>

#include "codecs/g711.h"
#include "little_endian.h"
#include "log_writer.h"

namespace pallox {

namespace {

constexpr uint32_t kBlockWaitMs = 10;
// The first captured blocks hold the device's start-up noise.
constexpr int kBlocksDropped = 2;

}  // namespace

bool CTalk2VS::Begin() {
    if (!channel_.Open(deviceId_.c_str())) return false;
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
    channel_.Close();
    recorder_.Stop();
}

void* CTalk2VS::Thread() {
    ThreadStarted();
    G711State alaw;
    alaw.law = 'a';
    G711InitEncoder(&alaw);
    uint8_t block[WaveInRecorder::kBlockBytes];
    int16_t samples[WaveInRecorder::kBlockBytes / 2];
    uint8_t encoded[WaveInRecorder::kBlockBytes / 2];
    int dropped = 0;
    while (!IsStopRequested()) {
        // A wait without a block returns here to test the stop flag again, so a silent recorder
        // cannot hold up Stop.
        if (!recorder_.GetBlock(block, kBlockWaitMs)) continue;
        if (dropped < kBlocksDropped) {
            ++dropped;
            continue;
        }
        for (size_t i = 0; i < std::size(samples); ++i)
            samples[i] = static_cast<int16_t>(px::GetLe16(block + 2 * i));
        uint16_t count = 0;
        G711Encode(&alaw, samples, static_cast<uint16_t>(std::size(samples)), encoded, &count);
        channel_.SendAlaw(encoded, count);
    }
    return nullptr;
}

}  // namespace pallox
