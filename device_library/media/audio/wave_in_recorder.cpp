/*
 * Passes microphone sound from the Windows wave-in driver to a reading thread. Start queues
 * capture buffers at the device; the driver returns a filled one through Callback, and OnData
 * copies it into a store block and queues the buffer again. GetBlock takes the blocks out. lock_
 * guards the block lists and the stop flag, but not open_ or the headers, so calls to Start and
 * Stop must not overlap.
 */
#include "wave_in_recorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "log_writer.h"

namespace pallox {

bool WaveInRecorder::Start() {
    if (open_) return true;
    {
        std::lock_guard lock(lock_);
        stopping_ = false;
        // The lists hold pointers into store_, so it gets its full size before they are filled.
        store_.assign(kBlocks, std::vector<uint8_t>(kBlockBytes));
        freeBlocks_.clear();
        filledBlocks_.clear();
        for (auto& block : store_) freeBlocks_.push_back(&block);
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 16000;
    const MMRESULT opened = waveInOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Callback),
                                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
        LogLine(" waveInOpen failed! error:%d,%d,uWavNum :%d\n", static_cast<int>(GetLastError()),
                static_cast<int>(opened), static_cast<int>(waveInGetNumDevs()));
        return false;
    }
    // Set before the buffers are queued, so that the Stop below closes the device when waveInStart
    // fails.
    open_ = true;
    captureMemory_.assign(static_cast<size_t>(kBlockBytes) * kBlocks, 0);
    headers_.assign(kBlocks, WAVEHDR{});
    for (int i = 0; i < kBlocks; ++i) {
        WAVEHDR& h = headers_[i];
        h.lpData = reinterpret_cast<LPSTR>(captureMemory_.data() + static_cast<size_t>(i) * kBlockBytes);
        h.dwBufferLength = kBlockBytes;
        if (waveInPrepareHeader(device_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) continue;
        prepared_.push_back(&h);
        waveInAddBuffer(device_, &h, sizeof(WAVEHDR));
    }
    const MMRESULT started = waveInStart(device_);
    if (started != MMSYSERR_NOERROR) {
        LogLine(" waveInStart failed! error:%d\n", static_cast<int>(started));
        Stop();
        return false;
    }
    return true;
}

void CALLBACK WaveInRecorder::Callback(uint32_t, UINT message, DWORD_PTR instance, DWORD_PTR header,
                                       DWORD_PTR) {
    if (message == WIM_DATA)
        reinterpret_cast<WaveInRecorder*>(instance)->OnData(reinterpret_cast<WAVEHDR*>(header));
}

void WaveInRecorder::OnData(WAVEHDR* header) {
    {
        std::lock_guard lock(lock_);
        // waveInReset returns the pending buffers through this callback; queuing them again would
        // keep Stop from unpreparing them.
        if (stopping_) return;
        std::vector<uint8_t>* block = nullptr;
        if (!freeBlocks_.empty()) {
            block = freeBlocks_.front();
            freeBlocks_.pop_front();
        } else {
            // A block is in one of the two lists whenever lock_ is free, so with no free block
            // this list holds all 16.
            block = filledBlocks_.front();
            filledBlocks_.pop_front();
        }
        // A partly filled buffer is padded with silence: 200 recorded bytes are followed by 120
        // zeros.
        const uint32_t n = std::min(header->dwBytesRecorded, kBlockBytes);
        std::memcpy(block->data(), header->lpData, n);
        std::memset(block->data() + n, 0, kBlockBytes - n);
        filledBlocks_.push_back(block);
    }
    filled_.notify_all();
    header->dwBufferLength = kBlockBytes;
    header->dwBytesRecorded = 0;
    waveInAddBuffer(device_, header, sizeof(WAVEHDR));
}

bool WaveInRecorder::GetBlock(uint8_t* out, uint32_t waitMs) {
    std::unique_lock lock(lock_);
    if (!filled_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !filledBlocks_.empty(); }))
        return false;
    std::vector<uint8_t>* block = filledBlocks_.front();
    filledBlocks_.pop_front();
    std::memcpy(out, block->data(), kBlockBytes);
    freeBlocks_.push_back(block);
    return true;
}

void WaveInRecorder::Stop() {
    {
        // Released before waveInReset, because OnData takes the same lock while the driver hands
        // buffers back.
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    if (!open_) return;
    waveInReset(device_);
    for (WAVEHDR* h : prepared_) waveInUnprepareHeader(device_, h, sizeof(WAVEHDR));
    prepared_.clear();
    waveInClose(device_);
    open_ = false;
}

}  // namespace pallox
