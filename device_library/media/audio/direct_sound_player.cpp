/*
 * Feeds a looping DirectSound buffer from a worker thread. Init opens the device and sizes the
 * buffer, PlayLoop hands over the samples and starts the thread, and the thread compares the play
 * cursor with writeOffset_ to decide when FillSegment writes the next segment. writeOffset_ runs
 * through the device buffer and loopAt_ through the samples, each wrapping at its own length. Stop
 * releases the buffer, so playing again takes a new Init.
 */
#include "direct_sound_player.h"

#include <algorithm>
#include <cstring>

namespace pallox {

CDirectSound::CDirectSound(px::Clock& clock) : clock_(clock) { SetClock(&clock); }

CDirectSound::~CDirectSound() { Stop(); }

void CDirectSound::Release() {
    if (buffer_) buffer_->Release();
    if (sound_) sound_->Release();
    buffer_ = nullptr;
    sound_ = nullptr;
}

HRESULT CDirectSound::Init(HWND window, WORD channels, DWORD sampleRate, WORD bitsPerSample) {
    Release();
    HRESULT result = DirectSoundCreate8(nullptr, &sound_, nullptr);
    if (result != DS_OK) return result;
    // Setting the primary buffer's format below requires at least this priority level.
    if ((result = sound_->SetCooperativeLevel(window, DSSCL_PRIORITY)) != DS_OK) return result;

    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = sampleRate;
    format.wBitsPerSample = bitsPerSample;
    format.nBlockAlign = WORD(channels * bitsPerSample / 8);
    format.nAvgBytesPerSec = sampleRate * format.nBlockAlign;

    DSBUFFERDESC primaryDesc;
    primaryDesc.dwSize = sizeof primaryDesc;
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    LPDIRECTSOUNDBUFFER primary = nullptr;
    if ((result = sound_->CreateSoundBuffer(&primaryDesc, &primary, nullptr)) != DS_OK) return result;
    result = primary->SetFormat(&format);
    // Released before the result is checked, so a refused format does not leak the buffer.
    primary->Release();
    if (result != DS_OK) return result;

    // Rounded up to a multiple of 4 so that the segments divide it exactly: 22050 bytes become
    // 22052, four segments of 5513. The product is 64-bit so that high rates cannot overflow it.
    bufferBytes_ = (uint64_t(format.nAvgBytesPerSec) * kBufferMs / 1000 + 3) / 4 * 4;
    segmentBytes_ = bufferBytes_ / kSegments;
    DSBUFFERDESC desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags =
        DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = bufferBytes_;
    desc.lpwfxFormat = &format;
    writeOffset_ = 0;
    return sound_->CreateSoundBuffer(&desc, &buffer_, nullptr);
}

bool CDirectSound::PlayLoop(std::vector<uint8_t> samples) {
    // The thread reads loop_ without a lock, so it must not be replaced while running; an empty
    // one would make CopyLoop divide by zero.
    if (!buffer_ || samples.empty() || IsRunning()) return false;
    loop_ = std::move(samples);
    loopAt_ = 0;
    return Start() == 0;
}

void CDirectSound::Stop() {
    RequestStop();
    waiter_.Poke();
    // The thread uses buffer_ until it ends, so the release has to come after this wait.
    Wait();
    Release();
}

void* CDirectSound::Thread() {
    waiter_.Attach();
    ThreadStarted();
    while (!IsStopRequested()) {
        DWORD play = 0, write = 0;
        if (buffer_->GetCurrentPosition(&play, &write) != DS_OK) break;
        if (writeOffset_ >= bufferBytes_) writeOffset_ = 0;
        // Refilled while the writer is at most a segment ahead of what the device plays next.
        const DWORD ahead = (writeOffset_ + bufferBytes_ - play) % bufferBytes_;
        // With 32000 bytes and segments of 8000, both offsets start at 0: ahead is 0, then 8000,
        // so two segments are filled. At 16000 the writer waits until play reaches 8000.
        if (ahead <= segmentBytes_) {
            if (!FillSegment()) break;
            DWORD status = 0;
            // Playback starts only after a segment has been filled, and a buffer found stopped
            // later is started again.
            if (buffer_->GetStatus(&status) == DS_OK && !(status & DSBSTATUS_PLAYING))
                buffer_->Play(0, 0, DSBPLAY_LOOPING);
        }
        if (!IsStopRequested()) clock_.Wait(px::CurrentWaiter(), clock_.Now() + kCheckMs);
    }
    buffer_->Stop();
    waiter_.Detach();
    return nullptr;
}

bool CDirectSound::FillSegment() {
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (buffer_->Lock(writeOffset_, segmentBytes_, &first, &firstBytes, &second, &secondBytes, 0) != DS_OK)
        return false;
    CopyLoop(static_cast<uint8_t*>(first), firstBytes);
    if (second) CopyLoop(static_cast<uint8_t*>(second), secondBytes);
    buffer_->Unlock(first, firstBytes, second, secondBytes);
    writeOffset_ += segmentBytes_;
    return true;
}

void CDirectSound::CopyLoop(uint8_t* to, DWORD bytes) {
    while (bytes > 0) {
        // A 3000-byte loop fills an 8000-byte segment as 3000, 3000 and 2000; loopAt_ stays at
        // 2000, where the next segment carries on without a gap.
        const size_t n = std::min<size_t>(bytes, loop_.size() - loopAt_);
        std::memcpy(to, loop_.data() + loopAt_, n);
        to += n;
        bytes -= DWORD(n);
        loopAt_ = (loopAt_ + n) % loop_.size();
    }
}

}  // namespace pallox
