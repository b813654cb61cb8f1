#include <vector>

#include "audio_backends.h"
#include "mmsystem.h"
#include "paced_device.h"

namespace px::media {

MMRESULT NullAudioBackend::openOutput(UINT, const PcmFormat& format, AudioOutputSource& source,
                                      std::unique_ptr<AudioDevice>& opened) {
    opened = openPacedOutput(clock(), format, source, [](const uint8_t*, size_t, size_t) {});
    return MMSYSERR_NOERROR;
}

MMRESULT NullAudioBackend::openCapture(UINT, const PcmFormat& format, AudioCaptureSink& sink,
                                       std::unique_ptr<AudioDevice>& opened) {
    opened = std::make_unique<PacedDevice>(
        clock(), format,
        [&sink, value = format.silence(), silence = std::vector<uint8_t>()](size_t bytes) mutable {
            silence.resize(bytes, value);
            sink.push(silence.data(), bytes);
        });
    return MMSYSERR_NOERROR;
}

}  // namespace px::media
