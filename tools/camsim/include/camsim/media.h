// Encoded media of the simulated cameras. Pictures and sound are encoded once, when a format
// is first asked for, into a short loop that the streams then repeat with fresh timestamps.
// The library is shared by all cameras of a process, so cameras with equal settings share
// one loop.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camsim/media_types.h"

namespace camsim {

struct AccessUnit {
    std::vector<uint8_t> data;  // normal form of annexb.h
    bool key = false;
};

// GOP-aligned: the loop starts with a key frame and every fps-th frame is one.
struct VideoLoop {
    VideoFormat format;
    std::vector<AccessUnit> units;
};

// Frames of encoded sound, each behind the device's 4-byte audio prefix.
struct AudioLoop {
    AudioCodec codec = AudioCodec::kNone;
    int sample_rate = 0;
    int samples_per_frame = 0;
    std::vector<std::vector<uint8_t>> frames;
};

inline constexpr int kAudioPrefixSize = 4;
// The prefix holds the codec's silence, so a receiver that does not strip it hears nothing.
uint8_t AudioPrefixByte(AudioCodec codec);

struct MediaOptions {
    int loop_seconds = 2;
    std::string input_path;  // a video file to take the pictures from; empty: test pattern
};

class MediaLibrary {
public:
    explicit MediaLibrary(MediaOptions options) : options_(std::move(options)) {}

    // Encodes on first use; concurrent callers for one format wait for the same encode.
    // Throws std::runtime_error when the encoder or the input file fails.
    std::shared_ptr<const VideoLoop> Video(const VideoFormat& format);
    std::shared_ptr<const AudioLoop> Audio(AudioCodec codec);

    const MediaOptions& Options() const { return options_; }

private:
    const MediaOptions options_;
    std::mutex mutex_;
    std::map<VideoFormat, std::shared_future<std::shared_ptr<const VideoLoop>>> video_;
    std::map<AudioCodec, std::shared_future<std::shared_ptr<const AudioLoop>>> audio_;
};

// The encoders behind MediaLibrary, usable on their own (SD clips, tests).
VideoLoop EncodeVideoLoop(const VideoFormat& format, int frameCount, const std::string& inputPath);
AudioLoop EncodeAudioLoop(AudioCodec codec, int seconds);

}  // namespace camsim
