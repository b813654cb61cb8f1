/*
 * Implements the queue and notification rules that playback and recording have in common. Headers
 * belong to the application; the stream holds only pointers to them from Enqueue until FinishFront
 * marks them done and Deliver announces them. State changes happen under the stream's mutex, but
 * messages go out with it released, and a count of deliveries in progress lets Reset wait for
 * those on other threads. Close refuses while headers are queued, then stops the device before
 * sending the last message.
 */
#include "wave_stream.h"

#include <atomic>

#include "winmsg.h"
#include "winsync.h"

namespace px::media {
namespace {

// The flags sit in the application's own structure as a plain DWORD, and several threads touch
// them, so every access here goes through an atomic reference.
std::atomic_ref<DWORD> FlagsOf(WAVEHDR& header) { return std::atomic_ref<DWORD>(header.dwFlags); }

}  // namespace

MMRESULT WaveNotifier::Make(DWORD fdwOpen, DWORD_PTR callback, DWORD_PTR instance, WaveNotifier& notifier) {
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION && kind != CALLBACK_THREAD &&
        kind != CALLBACK_EVENT)
        return MMSYSERR_INVALFLAG;
    // Any flag outside the callback type is refused rather than ignored.
    if ((fdwOpen & ~CALLBACK_TYPEMASK) != 0) return MMSYSERR_INVALFLAG;
    notifier.m_kind = kind;
    notifier.m_target = callback;
    notifier.m_instance = instance;
    return MMSYSERR_NOERROR;
}

void WaveNotifier::Send(uint32_t handle, UINT message, DWORD_PTR header) const {
    switch (m_kind) {
        case CALLBACK_FUNCTION:
            if (m_target) reinterpret_cast<WAVECALLBACK>(m_target)(handle, message, m_instance, header, 0);
            break;
        case CALLBACK_THREAD:
            PostThreadMessage(static_cast<DWORD>(m_target), message, handle, static_cast<LPARAM>(header));
            break;
        // An event carries no data, so open, done and close all look the same to the waiting
        // thread.
        case CALLBACK_EVENT: SetEvent(static_cast<HANDLE>(m_target)); break;
        default: break;
    }
}

MMRESULT CheckOpen(const void* handle, UINT device, UINT deviceCount, LPCWAVEFORMATEX pwfx, DWORD fdwOpen,
                   DWORD_PTR callback, DWORD_PTR instance, PcmFormat& format, WaveNotifier& notifier) {
    if (!handle) return MMSYSERR_INVALPARAM;
    if (const MMRESULT status = WaveNotifier::Make(fdwOpen, callback, instance, notifier);
        status != MMSYSERR_NOERROR)
        return status;
    // The mapper needs at least one device; otherwise the number must be below the count, so a
    // count of 2 admits 0 and 1.
    if (device == WAVE_MAPPER ? deviceCount == 0 : device >= deviceCount) return MMSYSERR_BADDEVICEID;
    return CheckFormat(pwfx, format);
}

MMRESULT CheckFormat(LPCWAVEFORMATEX pwfx, PcmFormat& format) {
    if (!pwfx) return MMSYSERR_INVALPARAM;
    // The fields are filled in even when the format is then refused, so the result counts only
    // with MMSYSERR_NOERROR.
    format.channels = pwfx->nChannels;
    format.sampleRate = pwfx->nSamplesPerSec;
    format.bitsPerSample = pwfx->wBitsPerSample;
    if (pwfx->wFormatTag != WAVE_FORMAT_PCM || !format.Playable() ||
        pwfx->nBlockAlign != format.FrameBytes() || pwfx->nAvgBytesPerSec != format.BytesPerSecond())
        return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

MMRESULT CheckHeader(LPWAVEHDR pwh, UINT cbwh) {
    // A null data pointer is accepted for a zero-length header, which has nothing to copy.
    if (!pwh || cbwh < sizeof(WAVEHDR) || (!pwh->lpData && pwh->dwBufferLength > 0))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

void PrepareHeader(LPWAVEHDR pwh) { FlagsOf(*pwh).fetch_or(WHDR_PREPARED); }

MMRESULT UnprepareHeader(LPWAVEHDR pwh) {
    // A queued header is still in use by the stream, so it has to stay prepared until it is
    // returned.
    if (FlagsOf(*pwh).load() & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    FlagsOf(*pwh).fetch_and(~WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

void WaveStream::Opened(uint32_t handle, std::unique_ptr<AudioDevice> device) {
    {
        std::lock_guard lock(m_mutex);
        m_handle = handle;
        m_device = std::move(device);
    }
    // Sent after the handle is stored and the lock released, so the callback can already call back
    // into the stream.
    m_notifier.Send(handle, m_messages.open, 0);
}

MMRESULT WaveStream::Enqueue(LPWAVEHDR pwh, UINT cbwh) {
    if (const MMRESULT status = CheckHeader(pwh, cbwh); status != MMSYSERR_NOERROR) return status;
    std::lock_guard lock(m_mutex);
    // A caller that looked up the handle before the close can still arrive here afterwards.
    if (m_closed) return MMSYSERR_INVALHANDLE;
    const DWORD flags = FlagsOf(*pwh).load();
    if (!(flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // Capture fills from this count onwards, so a reused header must start again at zero.
    pwh->dwBytesRecorded = 0;
    FlagsOf(*pwh).store((flags & ~WHDR_DONE) | WHDR_INQUEUE);
    m_queue.push_back(pwh);
    return MMSYSERR_NOERROR;
}

void WaveStream::FinishFront(std::vector<WAVEHDR*>& finished) {
    WAVEHDR* header = m_queue.front();
    m_queue.pop_front();
    // One store swaps the two flags, so a thread polling them never sees a header that is neither
    // queued nor done.
    FlagsOf(*header).store((FlagsOf(*header).load() & ~WHDR_INQUEUE) | WHDR_DONE);
    finished.push_back(header);
}

void WaveStream::Deliver(Lock& lock, std::vector<WAVEHDR*>& finished) {
    if (finished.empty()) return;
    // Raised before unlocking, so a Reset on another thread sees that messages are still being
    // sent.
    ++m_delivering;
    const uint32_t handle = m_handle;
    lock.unlock();
    // The list is read without the lock, so it must belong to the calling thread.
    for (WAVEHDR* header : finished)
        m_notifier.Send(handle, m_messages.done, reinterpret_cast<DWORD_PTR>(header));
    finished.clear();
    lock.lock();
    if (--m_delivering == 0) m_delivered.notify_all();
}

MMRESULT WaveStream::Reset() {
    std::vector<WAVEHDR*> finished;
    Lock lock(m_mutex);
    if (m_closed) return MMSYSERR_INVALHANDLE;
    OnReset();
    while (!m_queue.empty()) FinishFront(finished);
    Deliver(lock, finished);
    // On the device's thread a callback is itself inside Deliver, so the count could not reach
    // zero while it waited.
    if (std::this_thread::get_id() != m_deviceThread)
        m_delivered.wait(lock, [&] { return m_delivering == 0; });
    return MMSYSERR_NOERROR;
}

MMRESULT WaveStream::Close() {
    std::unique_ptr<AudioDevice> device;
    uint32_t handle;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) return MMSYSERR_INVALHANDLE;
        if (!m_queue.empty()) return WAVERR_STILLPLAYING;
        // Set before the lock is released, so nothing more can be queued while the device shuts
        // down.
        m_closed = true;
        // Moved out so that it is destroyed without the lock, which its last pull or push may need
        // in order to finish.
        device = std::move(m_device);
        handle = m_handle;
    }
    device.reset();  // returns after the device's last pull or push, and so its last notification
    m_notifier.Send(handle, m_messages.close, 0);
    return MMSYSERR_NOERROR;
}

}  // namespace px::media
