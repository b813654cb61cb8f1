/*
 * Converts the 16-byte frame information to and from its struct, maps wire codecs to the bytes of
 * record files, and turns timestamps into intervals and a frame rate. FrameRateEstimate keeps
 * state from frame to frame, so one object serves one connection and sees its frames in order.
 */
#include "media_frame.h"

#include <algorithm>

#include "little_endian.h"
#include "record_format.h"

namespace pallox {

MediaFrameInfo ParseMediaFrameInfo(const uint8_t in[kMediaFrameInfoSize]) {
    MediaFrameInfo info;
    info.codec = px::GetLe16(in);
    info.flags = in[2];
    info.timestamp = px::GetLe32(in + 12);
    return info;
}

void PutMediaFrameInfo(const MediaFrameInfo& info, uint8_t out[kMediaFrameInfoSize]) {
    // Bytes 3 to 11 carry no field here and go out as zero.
    for (int i = 0; i < kMediaFrameInfoSize; ++i) out[i] = 0;
    px::PutLe16(out, info.codec);
    out[2] = info.flags;
    px::PutLe32(out + 12, info.timestamp);
}

uint8_t VideoCodecByte(uint16_t wireCodec) {
    return wireCodec == kWireHevc ? record::kVideoHevc : record::kVideoH264;
}

uint8_t AudioCodecByte(uint16_t wireCodec) {
    if (wireCodec == kWireAac) return record::kAudioAac;
    if (wireCodec == kWireAlaw) return record::kAudioAlaw;
    return record::kAudioMulaw;
}

uint32_t TimestampInterval(uint32_t previous, uint32_t current) {
    // Unsigned subtraction survives the wrap of the counter: 0xFFFFFFF0 to 0x10 gives 32. A step
    // back from 1000 to 900 gives 4294967196, which the limit turns into 0.
    uint32_t interval = current - previous;
    return interval > 60000 ? 0 : interval;
}

FrameRateEstimate::Step FrameRateEstimate::Next(uint32_t timestamp) {
    constexpr uint64_t kWindowMs = 500;
    constexpr unsigned kMaxRate = 30;
    Step step;
    step.interval = first_ ? 0 : TimestampInterval(previous_, timestamp);
    step.renewed = first_;
    // Comes after the interval and the first-frame flag are taken, since it overwrites both of
    // their sources.
    Pass(timestamp);
    // A 0 ms interval is a clock that went back or a repeated stamp: no time to count it over.
    if (step.interval == 0) return step;
    accumulatedMs_ += step.interval;
    ++counted_;
    if (accumulatedMs_ >= kWindowMs) {
        // Adding half the divisor rounds to nearest: 13 intervals of 40 ms make 520 ms, and (13000
        // + 260) / 520 gives 25.
        const uint64_t rate = (uint64_t(counted_) * 1000 + accumulatedMs_ / 2) / accumulatedMs_;
        step.rate = static_cast<unsigned>(std::clamp<uint64_t>(rate, 1, kMaxRate));
        step.renewed = true;
        counted_ = 0;
        accumulatedMs_ = 0;
    }
    return step;
}

void FrameRateEstimate::Pass(uint32_t timestamp) {
    first_ = false;
    previous_ = timestamp;
}

}  // namespace pallox
