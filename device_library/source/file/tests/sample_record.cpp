#include "sample_record.h"

#include <filesystem>
#include <stdexcept>

#include "camsim/media.h"
#include "record_writer.h"

namespace pallox::samples {

std::vector<std::vector<uint8_t>> SamplePictures(const SampleRecord& sample) {
    std::vector<std::vector<uint8_t>> pictures;
    if (sample.videoCodec == record::kVideoMjpeg) {
        for (int k = 0; k < sample.frames; ++k)
            pictures.push_back({0xFF, 0xD8, uint8_t(k), uint8_t(k >> 8), 0xFF, 0xD9});
        return pictures;
    }
    camsim::VideoFormat format;
    format.codec = sample.videoCodec == record::kVideoHevc ? camsim::VideoCodec::kHevc : camsim::VideoCodec::kH264;
    format.width = 64;
    format.height = 48;
    format.fps = sample.keyInterval;
    camsim::VideoLoop loop = camsim::EncodeVideoLoop(format, sample.frames, "");
    for (camsim::AccessUnit& unit : loop.units) pictures.push_back(std::move(unit.data));
    return pictures;
}

std::vector<uint8_t> SampleSound(int frame) { return std::vector<uint8_t>(160, uint8_t(frame)); }

void WriteSampleRecord(const std::string& path, const SampleRecord& sample,
                       const std::vector<std::vector<uint8_t>>& pictures) {
    px::VirtualClock clock;
    record::RecordWriter writer(clock);
    if (!writer.Open(path)) throw std::runtime_error("cannot create " + path);
    record::StreamInfo info;
    info.videoCodec = sample.videoCodec;
    info.audioCodec = sample.sound ? record::kAudioAlaw : record::kAudioNone;
    info.width = 64;
    info.height = 48;
    info.frameRate = uint8_t(sample.fps);
    writer.WriteHeader(info);
    const uint32_t step = 1000u / uint32_t(sample.fps);
    for (int k = 0; k < sample.frames; ++k) {
        record::FrameHeader video;
        video.length = uint32_t(pictures.at(k).size());
        video.kind = k % sample.keyInterval == 0 ? record::kFrameTypeKey : record::kFrameTypeOther;
        video.width = 64;
        video.height = 48;
        video.timestamp = sample.firstTimestamp + uint32_t(k) * step;
        writer.WriteFrame(video, pictures[k].data());
        auto writeSound = [&](const std::vector<uint8_t>& payload) {
            std::vector<uint8_t> data(4, 0xD5);  // the device's prefix
            data.insert(data.end(), payload.begin(), payload.end());
            record::FrameHeader sound;
            sound.audio = true;
            sound.kind = record::kAudioAlaw;
            sound.length = uint32_t(payload.empty() ? 2 : data.size());
            sound.timestamp = video.timestamp;
            writer.WriteFrame(sound, data.data());
        };
        if (sample.shortSoundFrame && k == 0) writeSound({});
        if (sample.sound) writeSound(SampleSound(k));
        clock.advance(step);
    }
    const int64_t framesEnd = writer.Position();
    writer.Close();
    if (!sample.indexTail) std::filesystem::resize_file(path, uint64_t(framesEnd));
}

}  // namespace pallox::samples
