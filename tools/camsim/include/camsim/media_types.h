// Media formats a simulated camera streams, and their codes on the wire.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace camsim {

enum class VideoCodec { kH264, kHevc };
enum class AudioCodec { kNone, kAlaw, kUlaw, kAac };

struct VideoFormat {
    VideoCodec codec = VideoCodec::kH264;
    int width = 640;
    int height = 360;
    int fps = 25;
    auto operator<=>(const VideoFormat&) const = default;
};

uint16_t FrameCodecOf(VideoCodec codec);
uint16_t FrameCodecOf(AudioCodec codec);

// Names used on the command line ("h264", "hevc"; "alaw", "ulaw", "aac", "none") and the
// camera's own codec texts ("H264", "H265").
std::string_view CommandLineName(VideoCodec codec);
std::string_view CommandLineName(AudioCodec codec);
std::optional<VideoCodec> ParseVideoCodec(std::string_view name);
std::optional<AudioCodec> ParseAudioCodec(std::string_view name);
std::string_view CameraCodecText(VideoCodec codec);
std::optional<VideoCodec> ParseCameraCodecText(std::string_view text);  // case-insensitive

// "WxH" with both sides even and between 16 and 4096.
std::optional<std::pair<int, int>> ParseSize(std::string_view text);
std::string SizeText(int width, int height);

}  // namespace camsim
