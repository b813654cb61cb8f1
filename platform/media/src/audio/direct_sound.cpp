// DirectSound streaming buffers on the output devices of audio_device.h.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "dsound.h"
#include "wave_stream.h"

namespace px::media {
namespace {

// The count starts at 1 for the creator, and the Release() that brings it to 0 deletes the object,
// so it must come from new. The decision rests on the result of the atomic decrement itself: of
// two threads releasing at once, just one sees 0.
template <typename Interface>
class RefCounted : public Interface {
public:
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_references{1};
};

// Takes the format; plays nothing itself.
class PrimaryBuffer final : public RefCounted<IDirectSoundBuffer8> {
public:
    HRESULT SetFormat(LPCWAVEFORMATEX pcfxFormat) override {
        PcmFormat format;
        return CheckFormat(pcfxFormat, format) == MMSYSERR_NOERROR ? DS_OK : DSERR_BADFORMAT;
    }
    HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return DSERR_INVALIDCALL; }
    HRESULT GetStatus(LPDWORD pdwStatus) override {
        if (!pdwStatus) return DSERR_INVALIDPARAM;
        *pdwStatus = 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override {
        return DSERR_INVALIDCALL;
    }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Stop() override { return DSERR_INVALIDCALL; }
    HRESULT Restore() override { return DS_OK; }
};

// The ring the device plays, and a staging copy that Lock hands out.
class StreamingBuffer final : public RefCounted<IDirectSoundBuffer8>, private AudioOutputSource {
public:
    StreamingBuffer(const PcmFormat& format, DWORD bytes)
        : m_ring(bytes, format.Silence()), m_staging(bytes, format.Silence()) {}

    // The device calls Pull() on this object, so it has to be closed while the ring and the mutex
    // still exist.
    ~StreamingBuffer() override { m_device.reset(); }

    // The device may call Pull() before this returns; it gets no bytes then, because m_playing is
    // still false.
    MMRESULT Open(const PcmFormat& format) {
        return CurrentAudioBackend().OpenOutput(AudioBackend::kDefaultDevice, format, *this, m_device);
    }

    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }

    // Both cursors report the next byte Pull() will copy, so the write cursor has no lead over the
    // play cursor. Either pointer may be null.
    HRESULT GetCurrentPosition(LPDWORD pdwCurrentPlayCursor, LPDWORD pdwCurrentWriteCursor) override {
        std::lock_guard lock(m_mutex);
        if (pdwCurrentPlayCursor) *pdwCurrentPlayCursor = m_cursor;
        if (pdwCurrentWriteCursor) *pdwCurrentWriteCursor = m_cursor;
        return DS_OK;
    }

    // The looping flag shows only together with the playing flag: a stopped buffer reports 0 even
    // if it was started looping.
    HRESULT GetStatus(LPDWORD pdwStatus) override {
        if (!pdwStatus) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *pdwStatus = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    // Hands out the range in the staging copy, in two parts when it runs past the end: in a buffer
    // of 1000 bytes, offset 900 and 300 bytes give 100 bytes at 900 and 200 at 0. The ring keeps
    // playing its old bytes until Unlock() copies the new ones over. The mutex is not taken, as
    // the ring's size is fixed and Pull() does not touch the staging copy.
    HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                 LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) override {
        const DWORD size = static_cast<DWORD>(m_ring.size());
        if (dwFlags != 0 || dwOffset >= size || dwBytes == 0 || dwBytes > size || !ppvAudioPtr1 ||
            !pdwAudioBytes1)
            return DSERR_INVALIDPARAM;
        const DWORD first = std::min(dwBytes, size - dwOffset);
        // A range that wraps needs the second pair of pointers; one that fits may leave them null.
        if (first < dwBytes && (!ppvAudioPtr2 || !pdwAudioBytes2)) return DSERR_INVALIDPARAM;
        *ppvAudioPtr1 = m_staging.data() + dwOffset;
        *pdwAudioBytes1 = first;
        if (ppvAudioPtr2) *ppvAudioPtr2 = first < dwBytes ? m_staging.data() : nullptr;
        if (pdwAudioBytes2) *pdwAudioBytes2 = dwBytes - first;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                   DWORD dwAudioBytes2) override {
        std::lock_guard lock(m_mutex);
        if (!Commit(pvAudioPtr1, dwAudioBytes1) || !Commit(pvAudioPtr2, dwAudioBytes2))
            return DSERR_INVALIDPARAM;
        return DS_OK;
    }

    // Leaves the cursor alone, so playing goes on where Stop() left it. A call while already
    // playing changes only whether it loops.
    HRESULT Play(DWORD, DWORD, DWORD dwFlags) override {
        std::lock_guard lock(m_mutex);
        m_playing = true;
        m_looping = (dwFlags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }

    HRESULT Stop() override {
        std::lock_guard lock(m_mutex);
        m_playing = false;
        return DS_OK;
    }

    HRESULT Restore() override { return DS_OK; }

private:
    // Copies a range of the staging buffer into the ring; false when it is not one.
    bool Commit(LPVOID pointer, DWORD bytes) {
        // Lets through the empty second part that Lock() gives for a range that did not wrap.
        if (!pointer) return bytes == 0;
        const auto* at = static_cast<const uint8_t*>(pointer);
        if (at < m_staging.data() || at > m_staging.data() + m_staging.size()) return false;
        const auto offset = static_cast<size_t>(at - m_staging.data());
        // Compares with the room left rather than adding offset and count, which could overflow.
        // At offset 900 of 1000, up to 100 bytes pass; at the very end, only 0.
        if (bytes > m_staging.size() - offset) return false;
        std::memcpy(m_ring.data() + offset, at, bytes);
        return true;
    }

    // Copies from the cursor to the ring's end at most, then wraps. With 1000 bytes, the cursor at
    // 900 and 300 wanted, a looping buffer gives 100 + 200 and leaves the cursor at 200; one that
    // does not loop gives 100, stops itself and leaves the cursor at 0, ready to play from the
    // start. A short count leaves the rest of the request to the device.
    size_t Pull(uint8_t* data, size_t bytes) override {
        std::lock_guard lock(m_mutex);
        size_t supplied = 0;
        while (m_playing && supplied < bytes) {
            const size_t taken = std::min(bytes - supplied, m_ring.size() - m_cursor);
            std::memcpy(data + supplied, m_ring.data() + m_cursor, taken);
            supplied += taken;
            m_cursor += static_cast<DWORD>(taken);
            if (m_cursor == m_ring.size()) {
                m_cursor = 0;
                m_playing = m_looping;
            }
        }
        return supplied;
    }

    std::mutex m_mutex;
    std::vector<uint8_t> m_ring;
    // As large as the ring, so that one offset serves both. It keeps what was written before, so a
    // later Lock() shows those bytes again.
    std::vector<uint8_t> m_staging;
    // Byte offset into the ring, below its size whenever m_mutex is free.
    DWORD m_cursor = 0;
    bool m_playing = false;
    bool m_looping = false;
    std::unique_ptr<AudioDevice> m_device;
};

class DirectSound final : public RefCounted<IDirectSound8> {
public:
    HRESULT SetCooperativeLevel(HWND, DWORD dwLevel) override {
        return dwLevel == DSSCL_NORMAL || dwLevel == DSSCL_PRIORITY ? DS_OK : DSERR_INVALIDPARAM;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc, LPDIRECTSOUNDBUFFER* ppDSBuffer,
                              void* pUnkOuter) override {
        if (!pcDSBufferDesc || !ppDSBuffer || pUnkOuter || pcDSBufferDesc->dwSize < sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        const DSBUFFERDESC& desc = *pcDSBufferDesc;
        // A primary buffer is created without size and format; the format comes later through its
        // SetFormat().
        if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc.dwBufferBytes != 0 || desc.lpwfxFormat) return DSERR_INVALIDPARAM;
            *ppDSBuffer = new PrimaryBuffer();
            return DS_OK;
        }
        if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        PcmFormat format;
        // The format is checked first, since FrameBytes() is meaningful only once CheckFormat()
        // has filled it in. Whole frames keep the wrap from splitting a frame: with 4-byte frames
        // 1000 bytes pass and 1002 do not.
        if (CheckFormat(desc.lpwfxFormat, format) != MMSYSERR_NOERROR ||
            desc.dwBufferBytes % format.FrameBytes() != 0)
            return DSERR_BADFORMAT;
        auto* buffer = new StreamingBuffer(format, desc.dwBufferBytes);
        if (buffer->Open(format) != MMSYSERR_NOERROR) {
            // Nobody else holds a reference yet, so this deletes the buffer.
            buffer->Release();
            return DSERR_NODRIVER;
        }
        *ppDSBuffer = buffer;
        return DS_OK;
    }
};

}  // namespace
}  // namespace px::media

// Only the default device can be had: a device GUID is refused. Without any output device the call
// fails here already, not first at CreateSoundBuffer().
HRESULT DirectSoundCreate8(const void* pcGuidDevice, LPDIRECTSOUND8* ppDS8, void* pUnkOuter) {
    if (!ppDS8 || pcGuidDevice || pUnkOuter) return DSERR_INVALIDPARAM;
    if (px::media::CurrentAudioBackend().OutputDevices() == 0) return DSERR_NODRIVER;
    *ppDS8 = new px::media::DirectSound();
    return DS_OK;
}
