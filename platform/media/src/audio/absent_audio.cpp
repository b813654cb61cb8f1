#include "audio_backends.h"
#include "mmsystem.h"

namespace px::media {

MMRESULT AbsentAudioBackend::openOutput(UINT, const PcmFormat&, AudioOutputSource&,
                                        std::unique_ptr<AudioDevice>&) {
    return MMSYSERR_BADDEVICEID;
}

MMRESULT AbsentAudioBackend::openCapture(UINT, const PcmFormat&, AudioCaptureSink&,
                                         std::unique_ptr<AudioDevice>&) {
    return MMSYSERR_BADDEVICEID;
}

}  // namespace px::media
