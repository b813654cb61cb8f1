// Microphone capture for talk: 8000 Hz mono 16-bit from the default recording device, in
// blocks of 160 samples. Filled blocks wait in a store of 16; when the reader falls behind,
// the newest sound overwrites the oldest.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "mmsystem.h"

namespace pallox {

class WaveInRecorder {
public:
    static constexpr uint32_t kBlockBytes = 320;
    static constexpr int kBlocks = 16;

    WaveInRecorder() = default;
    ~WaveInRecorder() { Stop(); }
    WaveInRecorder(const WaveInRecorder&) = delete;
    WaveInRecorder& operator=(const WaveInRecorder&) = delete;

    // Opens the device and starts capturing; false (logged) when there is no device or it fails.
    bool Start();
    // Copies the oldest filled block (kBlockBytes) to out, waiting up to waitMs for one.
    bool GetBlock(uint8_t* out, uint32_t waitMs);
    void Stop();

private:
    static void CALLBACK Callback(uint32_t device, UINT message, DWORD_PTR instance, DWORD_PTR header,
                                  DWORD_PTR);
    void OnData(WAVEHDR* header);

    HWAVEIN device_{};
    bool open_ = false;
    std::vector<uint8_t> captureMemory_;
    std::vector<WAVEHDR> headers_;
    std::vector<WAVEHDR*> prepared_;

    std::mutex lock_;
    std::condition_variable filled_;
    bool stopping_ = false;                           // under lock_
    std::vector<std::vector<uint8_t>> store_;         // the 16 blocks
    std::deque<std::vector<uint8_t>*> freeBlocks_;    // under lock_
    std::deque<std::vector<uint8_t>*> filledBlocks_;  // under lock_, oldest first
};

}  // namespace pallox
