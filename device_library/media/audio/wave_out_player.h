// A small pool of wave-out buffers for one sound output. Blocks larger than the buffers are
// split across several of them; when every buffer is queued at the device, the rest of a
// block is dropped rather than waited for.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "mmsystem.h"

namespace pallox {

class WaveOutPlayer {
public:
    static constexpr int kBuffers = 16;

    WaveOutPlayer() = default;
    ~WaveOutPlayer() { Close(); }
    WaveOutPlayer(const WaveOutPlayer&) = delete;
    WaveOutPlayer& operator=(const WaveOutPlayer&) = delete;

    // Mono 16-bit at sampleRate; takes effect at the next Open.
    void SetFormat(uint32_t sampleRate);
    // Opens the default output with buffers of blockSize bytes; true at once when open.
    bool Open(uint32_t blockSize);
    bool IsOpen() const { return open_; }
    // Queues PCM; the bytes queued (0 when closed or every buffer is busy).
    uint32_t Write(const uint8_t* pcm, uint32_t length);
    void Close();

private:
    static void CALLBACK Callback(uint32_t device, UINT message, DWORD_PTR instance, DWORD_PTR header,
                                  DWORD_PTR);

    WAVEFORMATEX format_{};
    HWAVEOUT device_{};
    bool open_ = false;
    uint32_t blockSize_ = 0;
    std::vector<uint8_t> memory_;
    std::vector<WAVEHDR> headers_;
    std::list<WAVEHDR*> free_;  // under lock_
    std::vector<WAVEHDR*> prepared_;
    std::mutex lock_;
};

}  // namespace pallox
