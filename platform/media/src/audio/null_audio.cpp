/*
 * Keeps a real device's timing without any hardware: outputs pull from their source and drop the
 * bytes, captures push silence of the format into their sink.
 */
#include <vector>

#include "audio_backends.h"
#include "mmsystem.h"
#include "paced_device.h"

namespace px::media {

MMRESULT NullAudioBackend::OpenOutput(UINT, const PcmFormat& format, AudioOutputSource& source,
                                      std::unique_ptr<AudioDevice>& opened) {
    opened = OpenPacedOutput(BackendClock(), format, source, [](const uint8_t*, size_t, size_t) {});
    return MMSYSERR_NOERROR;
}

MMRESULT NullAudioBackend::OpenCapture(UINT, const PcmFormat& format, AudioCaptureSink& sink,
                                       std::unique_ptr<AudioDevice>& opened) {
    // The callback holds the sink by reference, so the sink must outlive the device.
    opened = std::make_unique<PacedDevice>(
        BackendClock(), format,
        [&sink, value = format.Silence(), silence = std::vector<uint8_t>()](size_t bytes) mutable {
            silence.resize(bytes, value);
            sink.Push(silence.data(), bytes);
        });
    return MMSYSERR_NOERROR;
}

}  // namespace px::media
