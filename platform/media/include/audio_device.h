// Audio devices: one small interface for every kind of output and capture device, and the
// process-wide choice of the backend that provides them.
//
// An output device pulls what it plays from its source, a period at a time, on the device's
// own thread; a capture device pushes what it records into its sink the same way. A device
// runs from the moment it is opened until it is destroyed, and its destructor returns only
// after the device's last call into its source or sink. The wave, DirectSound and PlaySound
// calls (mmsystem.h, dsound.h) are built on this interface alone, so they behave the same on
// every backend:
//   sdl         the desktop's sound server or ALSA through SDL2 audio
//   null        an ideal device paced on a clock: plays into nothing, records silence
//   file:PATH   like null, and writes what is played to WAV files (PATH, PATH-2.wav, ...)
//   recording   like null, and keeps what is played in memory; captures are fed from
//               samples that the test supplies (audio_backends.h)
//   none        no device at all: the open calls fail as on a PC without sound hardware
// The process backend is chosen by the environment variable PX_AUDIO on first use; without it,
// sdl when SDL finds an output device, else null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "wintypes.h"

using MMRESULT = UINT;

namespace px::media {

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples.
struct PcmFormat {
    WORD channels = 1;
    DWORD sampleRate = 8000;
    WORD bitsPerSample = 16;

    DWORD FrameBytes() const { return static_cast<DWORD>(channels) * bitsPerSample / 8; }
    DWORD BytesPerSecond() const { return sampleRate * FrameBytes(); }
    // The byte value of silence.
    uint8_t Silence() const { return bitsPerSample == 8 ? 0x80 : 0x00; }
    // What the devices take: 1 or 2 channels, 8 or 16 bits, 1000 to 192000 Hz.
    bool Playable() const;
    bool operator==(const PcmFormat&) const = default;
};

class AudioOutputSource {
public:
    // Fills up to `bytes` (a whole number of frames) on the device's thread and returns how
    // many it supplied; the device plays silence for the rest.
    virtual size_t Pull(uint8_t* data, size_t bytes) = 0;

protected:
    ~AudioOutputSource() = default;
};

class AudioCaptureSink {
public:
    // Recorded frames, on the device's thread.
    virtual void Push(const uint8_t* data, size_t bytes) = 0;

protected:
    ~AudioCaptureSink() = default;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
};

// Device numbers run from 0 to the count - 1; kDefaultDevice is the system's choice.
class AudioBackend {
public:
    static constexpr UINT kDefaultDevice = 0xFFFFFFFFu;

    virtual ~AudioBackend() = default;
    virtual UINT OutputDevices() const = 0;
    virtual UINT CaptureDevices() const = 0;
    // MMSYSERR_NOERROR with the running device in `opened`, or the failure (the caller has
    // checked the device number and the format's shape).
    virtual MMRESULT OpenOutput(UINT device, const PcmFormat& format, AudioOutputSource& source,
                                std::unique_ptr<AudioDevice>& opened) = 0;
    virtual MMRESULT OpenCapture(UINT device, const PcmFormat& format, AudioCaptureSink& sink,
                                 std::unique_ptr<AudioDevice>& opened) = 0;
};

// The backend named by a PX_AUDIO value ("sdl", "null", "file:PATH", "none"); null for a
// name it does not know or an sdl that cannot start.
std::unique_ptr<AudioBackend> MakeAudioBackend(std::string_view name);

// The backend the wave, DirectSound and PlaySound calls use.
AudioBackend& CurrentAudioBackend();

// Installs a backend as CurrentAudioBackend() for its lifetime (tests, tools). Devices opened from it
// must be closed before it goes.
class ScopedAudioBackend {
public:
    explicit ScopedAudioBackend(AudioBackend& backend);
    ~ScopedAudioBackend();
    ScopedAudioBackend(const ScopedAudioBackend&) = delete;
    ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;

private:
    AudioBackend* m_previous;
};

}  // namespace px::media
