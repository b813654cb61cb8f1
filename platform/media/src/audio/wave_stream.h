// What wave output and wave input share: the open checks, the queue of headers that the
// application hands over, their return (done flag and notification) and the close.
//
// Notifications are sent without the stream's lock held, so a callback may take its own locks
// and call back into the layer (as the suite's players do from WOM_DONE). waveOutReset and
// waveInReset return only once every header the stream has returned has been notified, so
// the caller may free its buffers afterwards; on the device's own thread (a callback that
// resets) they do not wait.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_device.h"
#include "handle_table.h"
#include "mmsystem.h"

namespace px::media {

// Where a stream's messages go, as given to the open call.
class WaveNotifier {
public:
    // MMSYSERR_INVALFLAG for a kind other than null, function, thread or event.
    static MMRESULT Make(DWORD fdwOpen, DWORD_PTR callback, DWORD_PTR instance, WaveNotifier& notifier);
    void Send(uint32_t handle, UINT message, DWORD_PTR header) const;

private:
    DWORD m_kind = CALLBACK_NULL;
    DWORD_PTR m_target = 0;
    DWORD_PTR m_instance = 0;
};

// MMSYSERR_INVALPARAM unless the header is there and whole.
MMRESULT CheckHeader(LPWAVEHDR pwh, UINT cbwh);
void PrepareHeader(LPWAVEHDR pwh);
MMRESULT UnprepareHeader(LPWAVEHDR pwh);

class WaveStream {
public:
    struct Messages {
        UINT open, close, done;
    };

    WaveStream(const WaveNotifier& notifier, Messages messages)
        : m_notifier(notifier), m_messages(messages) {}
    virtual ~WaveStream() = default;

    // Called once the stream has its handle and its device.
    void Opened(uint32_t handle, std::unique_ptr<AudioDevice> device);
    // Appends a prepared header that is not queued (waveOutWrite, waveInAddBuffer).
    MMRESULT Enqueue(LPWAVEHDR pwh, UINT cbwh);
    // Returns every queued header (waveOutReset, waveInReset).
    MMRESULT Reset();
    // WAVERR_STILLPLAYING while headers are queued; otherwise stops the device and sends the
    // close message. MMSYSERR_INVALHANDLE when already closed.
    MMRESULT Close();

protected:
    using Lock = std::unique_lock<std::mutex>;

    // Under the lock: takes the front header out as done.
    void FinishFront(std::vector<WAVEHDR*>& finished);
    // Sends the done message for each header, leaving the lock meanwhile.
    void Deliver(Lock& lock, std::vector<WAVEHDR*>& finished);
    // Under the lock, before reset returns the queue.
    virtual void OnReset() {}

    std::mutex m_mutex;
    std::deque<WAVEHDR*> m_queue;
    bool m_closed = false;
    std::thread::id m_deviceThread;  // the thread that last moved data

private:
    const WaveNotifier m_notifier;
    const Messages m_messages;
    uint32_t m_handle = 0;
    std::unique_ptr<AudioDevice> m_device;
    std::condition_variable m_delivered;
    int m_delivering = 0;
};

// The format as the devices take it; WAVERR_BADFORMAT unless it is 1-2 channel 8/16-bit PCM
// with a block alignment and byte rate that agree.
MMRESULT CheckFormat(LPCWAVEFORMATEX pwfx, PcmFormat& format);

// The checks of an open call, in the order the calls report them: the handle pointer, the
// notification kind, the device number, the format.
MMRESULT CheckOpen(const void* handle, UINT device, UINT deviceCount, LPCWAVEFORMATEX pwfx, DWORD fdwOpen,
                   DWORD_PTR callback, DWORD_PTR instance, PcmFormat& format, WaveNotifier& notifier);

// The handles of one direction and the calls both directions share. Stream supplies
// `static UINT Devices(AudioBackend&)` and `static MMRESULT OpenDevice(AudioBackend&, UINT,
// const PcmFormat&, Stream&, std::unique_ptr<AudioDevice>&)`.
template <typename Stream>
class WaveStreams {
public:
    std::shared_ptr<Stream> Get(uint32_t handle) const { return m_table.Get(handle); }

    MMRESULT Open(uint32_t* handle, UINT device, LPCWAVEFORMATEX pwfx, DWORD_PTR callback, DWORD_PTR instance,
                  DWORD fdwOpen) {
        AudioBackend& backend = CurrentAudioBackend();
        PcmFormat format;
        WaveNotifier notifier;
        if (const MMRESULT status = CheckOpen(handle, device, Stream::Devices(backend), pwfx, fdwOpen,
                                              callback, instance, format, notifier);
            status != MMSYSERR_NOERROR)
            return status;
        auto stream = std::make_shared<Stream>(notifier);
        std::unique_ptr<AudioDevice> opened;
        const UINT number = device == WAVE_MAPPER ? AudioBackend::kDefaultDevice : device;
        if (const MMRESULT status = Stream::OpenDevice(backend, number, format, *stream, opened);
            status != MMSYSERR_NOERROR)
            return status;
        *handle = m_table.Add(stream);
        stream->Opened(*handle, std::move(opened));
        return MMSYSERR_NOERROR;
    }

    MMRESULT Prepare(uint32_t handle, LPWAVEHDR pwh, UINT cbwh) const {
        if (!Get(handle)) return MMSYSERR_INVALHANDLE;
        if (const MMRESULT status = CheckHeader(pwh, cbwh); status != MMSYSERR_NOERROR) return status;
        PrepareHeader(pwh);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Unprepare(uint32_t handle, LPWAVEHDR pwh, UINT cbwh) const {
        if (!Get(handle)) return MMSYSERR_INVALHANDLE;
        if (const MMRESULT status = CheckHeader(pwh, cbwh); status != MMSYSERR_NOERROR) return status;
        return UnprepareHeader(pwh);
    }

    // A call on the stream of a handle; MMSYSERR_INVALHANDLE when there is none.
    template <typename Call>
    MMRESULT With(uint32_t handle, Call call) const {
        const auto stream = Get(handle);
        return stream ? call(*stream) : MMSYSERR_INVALHANDLE;
    }

    MMRESULT Close(uint32_t handle) {
        const MMRESULT status = With(handle, [](Stream& stream) { return stream.Close(); });
        if (status == MMSYSERR_NOERROR) m_table.Remove(handle);
        return status;
    }

private:
    HandleTable<Stream> m_table;
};

}  // namespace px::media
