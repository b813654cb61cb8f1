// Contents of the memory card's recordings: AVI files holding the camera's Annex-B video and
// its encoded sound (without the wire's 4-byte audio prefix). Any file FFmpeg can read with
// H.264 or HEVC video is played as well.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/civil_time.h"
#include "camsim/media.h"

namespace camsim {

// Writes a recording of `seconds` made by repeating the loops and returns its file name.
// Throws std::runtime_error when the file cannot be written.
std::string WriteSdClip(const std::string& folder, const CivilTime& start, int seconds, int kind,
                        const VideoLoop& video, const AudioLoop& audio);

class ClipReader {
public:
    struct Packet {
        bool video = false;
        bool key = false;
        int64_t ms = 0;             // from the start of the file
        std::vector<uint8_t> data;  // video: normal Annex-B form; audio: with the wire prefix
    };

    // Throws std::runtime_error when the file cannot be opened or has no H.264/HEVC video.
    explicit ClipReader(const std::string& path);
    ~ClipReader();

    VideoCodec ClipVideoCodec() const { return videoCodec_; }
    AudioCodec ClipAudioCodec() const { return audioCodec_; }

    // Positions at the key frame at or before `ms`.
    void Seek(int64_t ms);
    // The next packet in file order; nullopt at the end or on a read error.
    std::optional<Packet> Next();

private:
    struct State;
    std::unique_ptr<State> state_;
    VideoCodec videoCodec_ = VideoCodec::kH264;
    AudioCodec audioCodec_ = AudioCodec::kNone;
};

}  // namespace camsim
