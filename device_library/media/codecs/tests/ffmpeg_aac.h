// FFmpeg as the reference of the codec tests: its native AAC encoder makes the streams, its
// AAC and G.711 codecs give the expected output.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

// Encodes interleaved PCM with FFmpeg's "aac" encoder into an ADTS stream. options are the
// encoder's private options ("aac_tns", "aac_pns", "aac_ms", "aac_is", "aac_coder").
Bytes EncodeAdts(const Samples& pcm, int channels, int sampleRate, int bitRate,
                 const std::map<std::string, std::string>& options);

// Decodes an ADTS stream with FFmpeg's "aac" decoder, frame by frame, to interleaved 16-bit PCM.
Samples DecodeAdtsWithFfmpeg(const Bytes& adts);

// Splits an ADTS stream into its frames (headers included).
std::vector<Bytes> SplitAdts(const Bytes& adts);

// FFmpeg's pcm_alaw / pcm_mulaw codecs ("pcm_alaw" or "pcm_mulaw").
Samples FfmpegG711Decode(const std::string& codec, const Bytes& codes);
Bytes FfmpegG711Encode(const std::string& codec, const Samples& pcm);

}  // namespace codec_test
