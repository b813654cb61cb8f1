// Wave input: while started, the device's sound fills the queued headers in order; a header
// is returned when it is full. Sound that finds no header is lost.
#include <algorithm>
#include <cstring>

#include "wave_stream.h"

namespace px::media {
namespace {

// The device calls Push on its own thread while the application queues headers and starts or stops
// from others; m_mutex guards the queue, the headers' fill counts and m_started.
class WaveIn final : public WaveStream, public AudioCaptureSink {
public:
    explicit WaveIn(const WaveNotifier& notifier) : WaveStream(notifier, {WIM_OPEN, WIM_CLOSE, WIM_DATA}) {}

    static UINT Devices(AudioBackend& backend) { return backend.CaptureDevices(); }
    static MMRESULT OpenDevice(AudioBackend& backend, UINT device, const PcmFormat& format, WaveIn& stream,
                               std::unique_ptr<AudioDevice>& opened) {
        return backend.OpenCapture(device, format, stream, opened);
    }

    void Push(const uint8_t* data, size_t bytes) override {
        Lock lock(m_mutex);
        // Noted before anything is delivered, so a Reset made from a callback on this thread can
        // tell that it must not wait for itself.
        m_deviceThread = std::this_thread::get_id();
        if (!m_started) return;
        // The Full test lets a zero-length header finish even when no bytes remain. With two
        // 100-byte headers, a push of 150 finishes the first and leaves 50 in the second, which
        // stays at the front.
        while (!m_queue.empty() && (bytes > 0 || Full(*m_queue.front()))) {
            WAVEHDR& header = *m_queue.front();
            const size_t taken = std::min<size_t>(header.dwBufferLength - header.dwBytesRecorded, bytes);
            std::memcpy(header.lpData + header.dwBytesRecorded, data, taken);
            header.dwBytesRecorded += static_cast<DWORD>(taken);
            data += taken;
            bytes -= taken;
            if (Full(header)) FinishFront(m_finished);
        }
        // Done only after the loop, because Deliver releases the lock and callbacks may then
        // change the queue.
        Deliver(lock, m_finished);
    }

    MMRESULT Start() {
        std::lock_guard lock(m_mutex);
        if (m_closed) return MMSYSERR_INVALHANDLE;
        m_started = true;
        return MMSYSERR_NOERROR;
    }

    // Stops recording and returns the header being filled, if it holds anything.
    MMRESULT Stop() {
        // A local list, since m_finished may be in use by the device thread while it delivers with
        // the lock released.
        std::vector<WAVEHDR*> finished;
        Lock lock(m_mutex);
        if (m_closed) return MMSYSERR_INVALHANDLE;
        m_started = false;
        // Only the front header can be partly filled. One with nothing recorded stays queued for
        // the next start.
        if (!m_queue.empty() && m_queue.front()->dwBytesRecorded > 0) FinishFront(finished);
        Deliver(lock, finished);
        return MMSYSERR_NOERROR;
    }

private:
    static bool Full(const WAVEHDR& header) { return header.dwBytesRecorded == header.dwBufferLength; }
    // Runs before the queue is returned, so sound arriving while Reset has the lock released
    // cannot fill headers queued by a callback.
    void OnReset() override { m_started = false; }

    bool m_started = false;
    std::vector<WAVEHDR*> m_finished;  // the device thread's, kept to spare allocations
};

WaveStreams<WaveIn>& waveIns() {
    // Built on first use and shared by all the waveIn calls, so a handle from waveInOpen is found
    // by the others.
    static WaveStreams<WaveIn> streams;
    return streams;
}

}  // namespace
}  // namespace px::media

using px::media::WaveIn;
using px::media::waveIns;

UINT waveInGetNumDevs() { return px::media::CurrentAudioBackend().CaptureDevices(); }

MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen) {
    return waveIns().Open(phwi, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    return waveIns().Prepare(hwi, pwh, cbwh);
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    return waveIns().Unprepare(hwi, pwh, cbwh);
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh) {
    // With holds a shared pointer during the call, so the stream outlives a close made meanwhile
    // on another thread.
    return waveIns().With(hwi, [&](WaveIn& stream) { return stream.Enqueue(pwh, cbwh); });
}

MMRESULT waveInStart(HWAVEIN hwi) {
    return waveIns().With(hwi, [](WaveIn& stream) { return stream.Start(); });
}

MMRESULT waveInStop(HWAVEIN hwi) {
    return waveIns().With(hwi, [](WaveIn& stream) { return stream.Stop(); });
}

MMRESULT waveInReset(HWAVEIN hwi) {
    return waveIns().With(hwi, [](WaveIn& stream) { return stream.Reset(); });
}

// The handle is removed only on success; after WAVERR_STILLPLAYING it still works, and the caller
// can reset and close again.
MMRESULT waveInClose(HWAVEIN hwi) { return waveIns().Close(hwi); }
