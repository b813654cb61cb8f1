#include "media_frame.h"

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
    uint32_t interval = current - previous;
    return interval > 60000 ? 0 : interval;
}

FrameRateEstimate::Step FrameRateEstimate::Next(uint32_t timestamp) {
    constexpr uint64_t kWindowMs = 500;
    Step step;
    step.interval = first_ ? 0 : TimestampInterval(previous_, timestamp);
    step.renewed = first_;
    Pass(timestamp);
    accumulatedMs_ += step.interval;
    if (accumulatedMs_ >= kWindowMs && counted_ > 0) {
        const double rate = 1000.0 / (double(accumulatedMs_) / counted_) + 1;
        step.rate = rate > 30 || rate <= 0 ? 30 : static_cast<unsigned>(rate);
        step.renewed = true;
        counted_ = 0;
        accumulatedMs_ = 0;
    } else {
        ++counted_;
    }
    return step;
}

void FrameRateEstimate::Pass(uint32_t timestamp) {
    first_ = false;
    previous_ = timestamp;
}

}  // namespace pallox
