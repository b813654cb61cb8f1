/*
 * Plays PCM through a pool of wave-out headers that circulate between free_ and the driver. Write
 * takes a free header, fills it and queues it; Callback puts it back once the device has played
 * it. Callback runs on a driver thread, so free_ is guarded by lock_, while the other members rely
 * on Open, Write and Close not overlapping.
 */
#include "wave_out_player.h"

#include <algorithm>
#include <cstring>

#include "log_writer.h"

namespace pallox {

void WaveOutPlayer::SetFormat(uint32_t sampleRate) {
    format_.wFormatTag = WAVE_FORMAT_PCM;
    format_.nChannels = 1;
    format_.wBitsPerSample = 16;
    format_.nBlockAlign = 2;
    format_.nSamplesPerSec = sampleRate;
    format_.nAvgBytesPerSec = sampleRate * 2;
    format_.cbSize = 0;
}

bool WaveOutPlayer::Open(uint32_t blockSize) {
    if (open_) return true;
    if (format_.nSamplesPerSec == 0) SetFormat(8000);
    const MMRESULT opened =
        waveOutOpen(&device_, WAVE_MAPPER, &format_, reinterpret_cast<DWORD_PTR>(&Callback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
        LogLine("waveOutOpen failed! error code: %d\n", static_cast<int>(opened));
        return false;
    }
    open_ = true;
    blockSize_ = blockSize;
    memory_.assign(static_cast<size_t>(blockSize) * kBuffers, 0);
    headers_.assign(kBuffers, WAVEHDR{});
    std::lock_guard lock(lock_);
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& h = headers_[i];
        h.lpData = reinterpret_cast<LPSTR>(memory_.data() + static_cast<size_t>(i) * blockSize);
        h.dwBufferLength = blockSize;
        const MMRESULT prepared = waveOutPrepareHeader(device_, &h, sizeof(WAVEHDR));
        // A header that cannot be prepared stays out of both lists, so playback goes on with a
        // smaller pool.
        if (prepared != MMSYSERR_NOERROR) {
            LogLine("waveOutPrepareHeader failed! error code: %d\n", static_cast<int>(prepared));
            continue;
        }
        free_.push_back(&h);
        prepared_.push_back(&h);
    }
    return true;
}

uint32_t WaveOutPlayer::Write(const uint8_t* pcm, uint32_t length) {
    if (!open_ || !pcm) return 0;
    uint32_t queued = 0;
    while (queued < length) {
        WAVEHDR* h = nullptr;
        {
            std::lock_guard lock(lock_);
            if (free_.empty()) break;
            h = free_.front();
            free_.pop_front();
        }
        // With 320-byte buffers, 700 bytes go out as 320, 320 and 60; dwBufferLength is set each
        // time because a header may last have carried a shorter piece.
        const uint32_t n = std::min(blockSize_, length - queued);
        std::memcpy(h->lpData, pcm + queued, n);
        h->dwBufferLength = n;
        if (waveOutWrite(device_, h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            // The driver did not take this header, so no WOM_DONE will bring it back; its bytes
            // are not counted as queued.
            std::lock_guard lock(lock_);
            free_.push_back(h);
            break;
        }
        queued += n;
    }
    return queued;
}

void CALLBACK WaveOutPlayer::Callback(uint32_t, UINT message, DWORD_PTR instance, DWORD_PTR header,
                                      DWORD_PTR) {
    if (message != WOM_DONE) return;
    auto* self = reinterpret_cast<WaveOutPlayer*>(instance);
    std::lock_guard lock(self->lock_);
    self->free_.push_back(reinterpret_cast<WAVEHDR*>(header));
}

void WaveOutPlayer::Close() {
    if (open_) {
        // Returns the queued headers through Callback, which needs lock_, so the lock is taken
        // only after the device is closed.
        waveOutReset(device_);
        for (WAVEHDR* h : prepared_) waveOutUnprepareHeader(device_, h, sizeof(WAVEHDR));
        waveOutClose(device_);
        open_ = false;
    }
    std::lock_guard lock(lock_);
    // The lists point into headers_, so they are emptied before it. format_ is kept for the next
    // Open.
    free_.clear();
    prepared_.clear();
    headers_.clear();
    memory_.clear();
}

}  // namespace pallox
