/*
 * Refuses every output and capture with MMSYSERR_BADDEVICEID and leaves the caller's device
 * pointer untouched, as on a machine without sound devices.
 */
#include "audio_backends.h"
#include "mmsystem.h"

namespace px::media {

MMRESULT AbsentAudioBackend::OpenOutput(UINT, const PcmFormat&, AudioOutputSource&,
                                        std::unique_ptr<AudioDevice>&) {
    return MMSYSERR_BADDEVICEID;
}

MMRESULT AbsentAudioBackend::OpenCapture(UINT, const PcmFormat&, AudioCaptureSink&,
                                         std::unique_ptr<AudioDevice>&) {
    return MMSYSERR_BADDEVICEID;
}

}  // namespace px::media
