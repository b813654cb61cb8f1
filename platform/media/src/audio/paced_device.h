// A device that keeps an ideal device's timing on a clock: every period it hands its owner
// the bytes that the format plays in that period. Lateness is caught up period by period, so
// on a virtual clock a jump of time delivers exactly what real time would have delivered.
#pragma once

#include <functional>

#include "audio_device.h"
#include "jthread.h"
#include "winclock.h"

namespace px::media {

class PacedDevice final : public AudioDevice, private JThread {
public:
    static constexpr DWORD kPeriodMs = 10;

    // `period` runs on the device's thread with the byte count of one period (whole frames).
    PacedDevice(Clock& clock, const PcmFormat& format, std::function<void(size_t bytes)> period);
    ~PacedDevice() override;

private:
    void* Thread() override;

    Clock& m_clock;
    const PcmFormat m_format;
    const std::function<void(size_t)> m_period;
    Waiter m_waiter;  // the object's own, so the destructor can poke it while the thread ends
};

// An output on a PacedDevice: each period is pulled from the source, padded with silence, and
// handed to `played` with the number of bytes the source supplied.
using PlayedPeriod = std::function<void(const uint8_t* data, size_t supplied, size_t bytes)>;
std::unique_ptr<AudioDevice> OpenPacedOutput(Clock& clock, const PcmFormat& format, AudioOutputSource& source,
                                             PlayedPeriod played);

}  // namespace px::media
