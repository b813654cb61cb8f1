// DirectSound streaming: a sound buffer is a ring of PCM bytes that the default output device
// plays, looping, while the application keeps writing ahead of the play cursor.
//
// Only what a streaming player needs is here: the device object, a primary buffer that takes
// the format, secondary buffers with Lock/Unlock, Play/Stop, the cursors and the status.
// Objects are reference-counted like their originals and end with Release(); a buffer keeps
// playing after its device object is released.
// Behaviour the suite relies on:
// - The play cursor is the offset of the next byte the device takes; the device has taken
//   everything before it, so every byte from the play cursor on may be written. The write
//   cursor is the play cursor.
// - Lock hands out pointers to a staging copy of the range; Unlock puts it into the ring, so a
//   write never races the device. Lock flags other than 0 are refused.
// - Buffers are never lost (DSBSTATUS_BUFFERLOST does not occur); Restore does nothing.
// - A buffer played without DSBPLAY_LOOPING stops at its end and rewinds to 0.
#pragma once

#include "mmsystem.h"
#include "wintypes.h"

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

struct DSBUFFERDESC {
    DWORD dwSize = 0;  // sizeof(DSBUFFERDESC)
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;  // 0 for the primary buffer
    DWORD dwReserved = 0;
    LPWAVEFORMATEX lpwfxFormat = nullptr;  // null for the primary buffer
};
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

class IDirectSoundBuffer8 {
public:
    virtual ULONG Release() = 0;
    // The primary buffer only: the format the application asks the device for.
    virtual HRESULT SetFormat(LPCWAVEFORMATEX pcfxFormat) = 0;
    virtual HRESULT GetCurrentPosition(LPDWORD pdwCurrentPlayCursor, LPDWORD pdwCurrentWriteCursor) = 0;
    virtual HRESULT GetStatus(LPDWORD pdwStatus) = 0;
    virtual HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* ppvAudioPtr1, LPDWORD pdwAudioBytes1,
                         LPVOID* ppvAudioPtr2, LPDWORD pdwAudioBytes2, DWORD dwFlags) = 0;
    virtual HRESULT Unlock(LPVOID pvAudioPtr1, DWORD dwAudioBytes1, LPVOID pvAudioPtr2,
                           DWORD dwAudioBytes2) = 0;
    virtual HRESULT Play(DWORD dwReserved1, DWORD dwPriority, DWORD dwFlags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Restore() = 0;

protected:
    virtual ~IDirectSoundBuffer8() = default;
};
using IDirectSoundBuffer = IDirectSoundBuffer8;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer8*;
using LPDIRECTSOUNDBUFFER8 = IDirectSoundBuffer8*;

class IDirectSound8 {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwLevel) = 0;
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC pcDSBufferDesc, LPDIRECTSOUNDBUFFER* ppDSBuffer,
                                      void* pUnkOuter) = 0;

protected:
    virtual ~IDirectSound8() = default;
};
using LPDIRECTSOUND8 = IDirectSound8*;

// The default device only (pcGuidDevice null); DSERR_NODRIVER when there is no output device.
HRESULT DirectSoundCreate8(const void* pcGuidDevice, LPDIRECTSOUND8* ppDS8, void* pUnkOuter);
