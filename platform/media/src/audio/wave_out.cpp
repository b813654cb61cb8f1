// Wave output: the device pulls the queued headers' bytes in order; a header is done once its
// last byte has been taken.
#include <algorithm>
#include <cstring>

#include "wave_stream.h"

namespace px::media {
namespace {

// The device calls Pull on its own thread while the application queues or resets from others;
// m_mutex guards the queue and the position within its front header.
class WaveOut final : public WaveStream, public AudioOutputSource {
public:
    explicit WaveOut(const WaveNotifier& notifier) : WaveStream(notifier, {WOM_OPEN, WOM_CLOSE, WOM_DONE}) {}

    static UINT Devices(AudioBackend& backend) { return backend.OutputDevices(); }
    static MMRESULT OpenDevice(AudioBackend& backend, UINT device, const PcmFormat& format, WaveOut& stream,
                               std::unique_ptr<AudioDevice>& opened) {
        return backend.OpenOutput(device, format, stream, opened);
    }

    size_t Pull(uint8_t* data, size_t bytes) override {
        Lock lock(m_mutex);
        m_deviceThread = std::this_thread::get_id();
        size_t supplied = 0;
        // The second test finishes zero-length headers even once the request is met. With two
        // 300-byte headers, a pull of 400 finishes the first and leaves m_played at 100 in the
        // second.
        while (!m_queue.empty() && (supplied < bytes || m_queue.front()->dwBufferLength == m_played)) {
            const WAVEHDR& header = *m_queue.front();
            const size_t taken = std::min<size_t>(header.dwBufferLength - m_played, bytes - supplied);
            std::memcpy(data + supplied, header.lpData + m_played, taken);
            supplied += taken;
            m_played += taken;
            if (m_played == header.dwBufferLength) {
                // The offset belongs to the front header, so it returns to zero before the next
                // one takes its place.
                m_played = 0;
                FinishFront(m_finished);
            }
        }
        // Notifications wait until the copying is over, because Deliver releases the lock and a
        // callback may queue more headers.
        Deliver(lock, m_finished);
        // Fewer bytes than asked for means the queue ran dry; the device decides what to play for
        // the rest.
        return supplied;
    }

private:
    // The header the offset refers to is about to leave the queue; a stale offset would start the
    // next one partway through, or beyond its end.
    void OnReset() override { m_played = 0; }

    size_t m_played = 0;               // bytes of the front header already played
    std::vector<WAVEHDR*> m_finished;  // the device thread's, kept to spare allocations
};

WaveStreams<WaveOut>& waveOuts() {
    // One table for all the waveOut calls, built on first use.
    static WaveStreams<WaveOut> streams;
    return streams;
}

}  // namespace
}  // namespace px::media

using px::media::WaveOut;
using px::media::waveOuts;

UINT waveOutGetNumDevs() { return px::media::CurrentAudioBackend().OutputDevices(); }

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen) {
    return waveOuts().Open(phwo, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return waveOuts().Prepare(hwo, pwh, cbwh);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return waveOuts().Unprepare(hwo, pwh, cbwh);
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
    return waveOuts().With(hwo, [&](WaveOut& stream) { return stream.Enqueue(pwh, cbwh); });
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
    // Headers come back marked done with their WOM_DONE message, just as if they had been played.
    return waveOuts().With(hwo, [](WaveOut& stream) { return stream.Reset(); });
}

MMRESULT waveOutClose(HWAVEOUT hwo) { return waveOuts().Close(hwo); }
