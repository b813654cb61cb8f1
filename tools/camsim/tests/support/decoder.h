// Video and sound decoding with libavcodec, for tests that check what a camera sent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/media_types.h"

namespace camsim::testing {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::optional<std::string> frame_number;  // the overlay's first line, read back
};

class VideoDecoder {
public:
    explicit VideoDecoder(VideoCodec codec);
    ~VideoDecoder();
    // Decodes one access unit; nullopt when it gives no picture.
    std::optional<DecodedPicture> Decode(const std::vector<uint8_t>& accessUnit);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Decodes one audio frame (without the wire prefix); the number of samples, -1 on error.
// AAC frames are raw AAC-LC at 16 kHz mono.
int DecodeAudioSamples(AudioCodec codec, const std::vector<uint8_t>& frame, double* rms = nullptr);

}  // namespace camsim::testing
