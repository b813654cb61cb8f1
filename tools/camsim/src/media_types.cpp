/*
 * Translates codecs and picture sizes between enum values, the codec numbers put into frame
 * headers, command-line words and the text a camera uses. The parsers return nullopt for text they
 * do not know. The audio parser compares against the same name function that prints, so the two
 * directions cannot drift apart, while the video one also takes "h265" for HEVC.
 */
#include "camsim/media_types.h"

#include <strings.h>

#include <charconv>

#include "camsim/wire.h"

namespace camsim {

uint16_t FrameCodecOf(VideoCodec codec) {
    return codec == VideoCodec::kHevc ? kFrameCodecHevc : kFrameCodecH264;
}

uint16_t FrameCodecOf(AudioCodec codec) {
    switch (codec) {
        case AudioCodec::kAlaw: return kFrameCodecAlaw;
        case AudioCodec::kUlaw: return kFrameCodecUlaw;
        case AudioCodec::kAac: return kFrameCodecAac;
        case AudioCodec::kNone: break;
    }
    // No audio has no frame codec, so it maps to 0.
    return 0;
}

std::string_view CommandLineName(VideoCodec codec) { return codec == VideoCodec::kHevc ? "hevc" : "h264"; }

std::string_view CommandLineName(AudioCodec codec) {
    switch (codec) {
        case AudioCodec::kAlaw: return "alaw";
        case AudioCodec::kUlaw: return "ulaw";
        case AudioCodec::kAac: return "aac";
        case AudioCodec::kNone: break;
    }
    return "none";
}

std::optional<VideoCodec> ParseVideoCodec(std::string_view name) {
    if (name == "h264") return VideoCodec::kH264;
    if (name == "hevc" || name == "h265") return VideoCodec::kHevc;
    return std::nullopt;
}

std::optional<AudioCodec> ParseAudioCodec(std::string_view name) {
    for (auto codec : {AudioCodec::kNone, AudioCodec::kAlaw, AudioCodec::kUlaw, AudioCodec::kAac}) {
        if (name == CommandLineName(codec)) return codec;
    }
    return std::nullopt;
}

std::string_view CameraCodecText(VideoCodec codec) { return codec == VideoCodec::kHevc ? "H265" : "H264"; }

std::optional<VideoCodec> ParseCameraCodecText(std::string_view text) {
    for (auto codec : {VideoCodec::kH264, VideoCodec::kHevc}) {
        const auto known = CameraCodecText(codec);
        // The sizes are compared first because a string_view need not end in a zero byte; then
        // "h265" matches "H265" but "H265+" does not.
        if (text.size() == known.size() && strncasecmp(text.data(), known.data(), known.size()) == 0) {
            return codec;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int width = 0;
    int height = 0;
    const auto w = std::from_chars(text.data(), text.data() + x, width);
    const auto h = std::from_chars(text.data() + x + 1, text.data() + text.size(), height);
    // Both numbers must use up their part of the text: "640x480" passes, while "640x480x2" fails
    // because the second number stops at the next 'x'.
    if (w.ec != std::errc() || w.ptr != text.data() + x || h.ec != std::errc() ||
        h.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    const auto valid = [](int side) { return side >= 16 && side <= 4096 && side % 2 == 0; };
    if (!valid(width) || !valid(height)) return std::nullopt;
    return std::pair{width, height};
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace camsim
