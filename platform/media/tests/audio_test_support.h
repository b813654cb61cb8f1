// What the audio tests share: a recording backend on virtual time, formats, sample patterns
// and WAV images.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio_backends.h"
#include "mmsystem.h"

namespace px::media::test {

inline WAVEFORMATEX WaveFormat(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// The talk format: 8000 Hz mono 16-bit, 16000 bytes a second.
inline WAVEFORMATEX TalkFormat() { return WaveFormat(1, 8000, 16); }

// Bytes that tell blocks apart: block b, byte i.
inline std::vector<uint8_t> Pattern(size_t block, size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(block * 37 + i * 7 + 1);
    return data;
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RIFF WAVE image: "fmt " with the given fields, then "data" with the samples.
inline std::vector<uint8_t> WaveImage(const WAVEFORMATEX& format, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> image = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLe(image, 16, 4);
    PutLe(image, format.wFormatTag, 2);
    PutLe(image, format.nChannels, 2);
    PutLe(image, format.nSamplesPerSec, 4);
    PutLe(image, format.nAvgBytesPerSec, 4);
    PutLe(image, format.nBlockAlign, 2);
    PutLe(image, format.wBitsPerSample, 2);
    image.insert(image.end(), {'d', 'a', 't', 'a'});
    PutLe(image, static_cast<uint32_t>(samples.size()), 4);
    image.insert(image.end(), samples.begin(), samples.end());
    const auto riffSize = static_cast<uint32_t>(image.size() - 8);
    std::memcpy(image.data() + 4, &riffSize, 4);
    return image;
}

// Devices on a virtual clock that stands still until the test moves it.
class VirtualAudio : public ::testing::Test {
protected:
    // Moves time on in device periods, once the devices' threads wait for it.
    void Advance(uint64_t milliseconds, size_t devices = 1) {
        clock_.WaitForTimedWaiters(devices);
        clock_.Advance(milliseconds);
    }

    px::VirtualClock clock_;
    px::ScopedClock installedClock_{clock_};
    RecordingAudioBackend backend_{&clock_};
    ScopedAudioBackend installedBackend_{backend_};
};

}  // namespace px::media::test
