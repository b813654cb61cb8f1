/*
 * Calls the owner once per period from a thread of its own, at times counted from the thread's
 * start so that delays do not add up. OpenPacedOutput() turns that into an output by pulling,
 * padding and passing on each period's bytes.
 */
#include "paced_device.h"

#include <cstring>
#include <vector>

namespace px::media {

PacedDevice::PacedDevice(Clock& clock, const PcmFormat& format, std::function<void(size_t)> period)
    : m_clock(clock), m_format(format), m_period(std::move(period)) {
    SetClock(&clock);
    Start();
}

PacedDevice::~PacedDevice() {
    // The request comes before the poke, so that the woken thread finds it and leaves its loop.
    RequestStop();
    m_waiter.Poke();
    Wait();
}

void* PacedDevice::Thread() {
    ThreadStarted();
    const uint64_t start = m_clock.Now();
    uint64_t periods = 0;
    uint64_t framesDone = 0;
    while (!IsStopRequested()) {
        const uint64_t due = start + (periods + 1) * kPeriodMs;
        if (m_clock.Now() < due) {
            m_clock.Wait(m_waiter, due);
            continue;
        }
        ++periods;
        // Frames up to the period's end, so that rates that are not a multiple of 100 Hz
        // come out exact over time.
        const uint64_t framesDue = periods * kPeriodMs * m_format.sampleRate / 1000;
        // At 11025 Hz the first three periods get 110 frames each and the fourth 441 - 330 = 111.
        m_period(static_cast<size_t>(framesDue - framesDone) * m_format.FrameBytes());
        framesDone = framesDue;
    }
    return nullptr;
}

std::unique_ptr<AudioDevice> OpenPacedOutput(Clock& clock, const PcmFormat& format, AudioOutputSource& source,
                                             PlayedPeriod played) {
    return std::make_unique<PacedDevice>(
        clock, format,
        [&source, format, played = std::move(played), buffer = std::vector<uint8_t>()](size_t bytes) mutable {
            buffer.resize(bytes);
            // The cut keeps bytes - supplied from wrapping around if a source reports more than
            // was asked.
            const size_t supplied = std::min(source.Pull(buffer.data(), bytes), bytes);
            std::memset(buffer.data() + supplied, format.Silence(), bytes - supplied);
            played(buffer.data(), supplied, bytes);
        });
}

}  // namespace px::media
