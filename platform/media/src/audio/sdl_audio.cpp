// Sound through SDL2 audio: the desktop's sound server (PulseAudio, PipeWire) or ALSA, as SDL
// finds them. SDL converts between the suite's formats and the device's.
#include "sdl_audio.h"

#include <SDL.h>

#include <cstring>

#include "mmsystem.h"

namespace px::media {
namespace {

// About 20 ms per device period, a power of two as SDL prefers.
Uint16 PeriodFrames(DWORD sampleRate) {
    // At 44100 Hz the target is 882 frames, so doubling stops at 1024, about 23 ms; at 8000 Hz it
    // is 160, which gives 256 frames or 32 ms. The cap of 4096 also keeps the value within Uint16.
    Uint16 frames = 64;
    while (frames < 4096 && frames < sampleRate / 50) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// One open SDL device with what its callback feeds from or into.
class SdlDevice final : public AudioDevice {
public:
    // Exactly one of source and sink is set, and Open takes the direction from which one it is.
    SdlDevice(AudioOutputSource* source, AudioCaptureSink* sink, uint8_t silence)
        : m_source(source), m_sink(sink), m_silence(silence) {}
    // Returns after SDL's last callback on the device.
    ~SdlDevice() override {
        // The id is still 0 when opening failed, and then there is nothing to close.
        if (m_id) SDL_CloseAudioDevice(m_id);
    }

    MMRESULT Open(UINT device, const PcmFormat& format) {
        const bool capture = m_sink != nullptr;
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(format.sampleRate);
        wanted.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        wanted.channels = static_cast<Uint8>(format.channels);
        wanted.samples = PeriodFrames(format.sampleRate);
        wanted.callback = capture ? &SdlDevice::PushCapture : &SdlDevice::PullOutput;
        // SDL keeps this raw pointer for its callbacks, so the object must stay at one address
        // until the device is closed.
        wanted.userdata = this;
        // A null name asks SDL for its default device. SDL also gives null for an index it cannot
        // name, so device 0 still opens when DeviceCount reports 1 for an unlisted default.
        const char* name = device == AudioBackend::kDefaultDevice
                               ? nullptr
                               : SDL_GetAudioDeviceName(static_cast<int>(device), capture);
        // No obtained spec and no allowed changes: SDL converts as needed, so the callbacks see
        // exactly the wanted format.
        m_id = SDL_OpenAudioDevice(name, capture ? 1 : 0, &wanted, nullptr, 0);
        if (m_id == 0) return MMSYSERR_NODRIVER;
        // SDL opens devices paused; callbacks begin only after this call.
        SDL_PauseAudioDevice(m_id, 0);
        return MMSYSERR_NOERROR;
    }

private:
    static void PullOutput(void* user, Uint8* stream, int length) {
        auto* self = static_cast<SdlDevice*>(user);
        const size_t bytes = static_cast<size_t>(length);
        // The clamp keeps the subtraction below from wrapping. If 300 of 400 bytes are supplied,
        // the last 100 become silence, as SDL2 expects the callback to fill the whole buffer.
        const size_t supplied = std::min(self->m_source->Pull(stream, bytes), bytes);
        std::memset(stream + supplied, self->m_silence, bytes - supplied);
    }

    static void PushCapture(void* user, Uint8* stream, int length) {
        static_cast<SdlDevice*>(user)->m_sink->Push(stream, static_cast<size_t>(length));
    }

    AudioOutputSource* const m_source;
    AudioCaptureSink* const m_sink;
    const uint8_t m_silence;
    SDL_AudioDeviceID m_id = 0;
};

MMRESULT OpenDevice(std::unique_ptr<SdlDevice> device, UINT number, const PcmFormat& format,
                    std::unique_ptr<AudioDevice>& opened) {
    const MMRESULT status = device->Open(number, format);
    // On failure the caller's pointer is left alone and the device is destroyed on return.
    if (status == MMSYSERR_NOERROR) opened = std::move(device);
    return status;
}

UINT DeviceCount(bool capture) {
    const int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
    // -1: the driver cannot list its devices but has a default one.
    return count < 0 ? 1 : static_cast<UINT>(count);
}

}  // namespace

std::unique_ptr<AudioBackend> SdlAudioBackend::Start() {
    // SDL counts subsystem starts, so this one is paired with the single quit in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<AudioBackend>(new SdlAudioBackend());
}

SdlAudioBackend::~SdlAudioBackend() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

UINT SdlAudioBackend::OutputDevices() const { return DeviceCount(false); }
UINT SdlAudioBackend::CaptureDevices() const { return DeviceCount(true); }

MMRESULT SdlAudioBackend::OpenOutput(UINT device, const PcmFormat& format, AudioOutputSource& source,
                                     std::unique_ptr<AudioDevice>& opened) {
    return OpenDevice(std::make_unique<SdlDevice>(&source, nullptr, format.Silence()), device, format,
                      opened);
}

MMRESULT SdlAudioBackend::OpenCapture(UINT device, const PcmFormat& format, AudioCaptureSink& sink,
                                      std::unique_ptr<AudioDevice>& opened) {
    return OpenDevice(std::make_unique<SdlDevice>(nullptr, &sink, format.Silence()), device, format, opened);
}

}  // namespace px::media
