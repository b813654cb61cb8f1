// CDirectSound: streams PCM through a DirectSound buffer that holds two seconds of sound and is
// refilled a quarter (a segment) at a time, one segment ahead of the play cursor, checked every
// 10 ms on its clock. It plays one block of samples over and over until it is stopped: the sound
// test of a WAV file given to the file player.
#pragma once

#include <cstdint>
#include <vector>

#include "dsound.h"
#include "jthread.h"
#include "winclock.h"

namespace pallox {

class CDirectSound final : public JThread {
public:
    static constexpr DWORD kBufferMs = 2000;
    static constexpr DWORD kSegments = 4;
    static constexpr DWORD kCheckMs = 10;

    explicit CDirectSound(px::Clock& clock);
    ~CDirectSound() override;
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // Opens the default output for the format: DS_OK, or the HRESULT of the call that failed.
    HRESULT Init(HWND window, WORD channels, DWORD sampleRate, WORD bitsPerSample);
    // Starts the thread playing samples (whole sample frames) in a loop; false without Init or
    // samples.
    bool PlayLoop(std::vector<uint8_t> samples);
    // Ends the thread and the output.
    void Stop();

private:
    void* Thread() override;
    // Fills the segment at the write offset from the loop; false when the buffer refused.
    bool FillSegment();
    void CopyLoop(uint8_t* to, DWORD bytes);
    void Release();

    px::Clock& clock_;
    px::WaiterSlot waiter_;
    LPDIRECTSOUND8 sound_ = nullptr;
    LPDIRECTSOUNDBUFFER8 buffer_ = nullptr;
    DWORD bufferBytes_ = 0;
    DWORD segmentBytes_ = 0;
    DWORD writeOffset_ = 0;
    std::vector<uint8_t> loop_;
    size_t loopAt_ = 0;
};

}  // namespace pallox
