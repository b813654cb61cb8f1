/*
 * Offers SDL's playback and capture devices through the AudioBackend interface; a backend is
 * obtained from Start and gives up SDL's audio when destroyed.
 */
#pragma once

#include "audio_device.h"

namespace px::media {

class SdlAudioBackend final : public AudioBackend {
public:
    // Null when SDL's audio cannot start.
    static std::unique_ptr<AudioBackend> Start();
    ~SdlAudioBackend() override;

    UINT OutputDevices() const override;
    UINT CaptureDevices() const override;
    MMRESULT OpenOutput(UINT device, const PcmFormat& format, AudioOutputSource& source,
                        std::unique_ptr<AudioDevice>& opened) override;
    MMRESULT OpenCapture(UINT device, const PcmFormat& format, AudioCaptureSink& sink,
                         std::unique_ptr<AudioDevice>& opened) override;

private:
    // Private so that an instance exists only after Start has initialised the audio subsystem its
    // destructor quits.
    SdlAudioBackend() = default;
};

}  // namespace px::media
