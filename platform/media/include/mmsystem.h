// The wave audio calls, PlaySound and Beep, on the audio devices of audio_device.h.
//
// Behaviour the suite relies on:
// - waveOutOpen / waveInOpen take WAVE_MAPPER or a device number below the device count;
//   with no device (or a number beyond the count) they fail with MMSYSERR_BADDEVICEID, with
//   a format other than 1-2 channel 8/16-bit PCM (block alignment and byte rate consistent)
//   with WAVERR_BADFORMAT. Notification: CALLBACK_NULL, CALLBACK_FUNCTION (called on the
//   device's thread, never with a lock of the layer held), CALLBACK_THREAD (MM_WOM_* /
//   MM_WIM_* posted with wParam = the handle, lParam = the header) or CALLBACK_EVENT; any other
//   kind fails with MMSYSERR_INVALFLAG.
// - A written output header is done (WHDR_DONE, WOM_DONE) when the device has taken its
//   last byte; headers play in the order written, each once (loops are not supported).
//   When nothing is queued the device plays silence.
// - An input header added while recording is filled to dwBufferLength and then returned
//   (WIM_DATA). Recording begins at waveInStart; sound arriving with no header queued is
//   lost. waveInStop returns the header being filled; waveInReset returns every header.
// - Close fails with WAVERR_STILLPLAYING while headers are queued; after a successful close
//   the callback is not called again.
// - WAVEHDR has the layout of the platform: 48 bytes on 64-bit builds, so buffers that carry
//   their header in front of the data must use sizeof(WAVEHDR).
#pragma once

#include "audio_device.h"
#include "wintypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_THREAD = 0x00020000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;
constexpr UINT WIM_OPEN = MM_WIM_OPEN;
constexpr UINT WIM_CLOSE = MM_WIM_CLOSE;
constexpr UINT WIM_DATA = MM_WIM_DATA;

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

struct WAVEHDR {
    LPSTR lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};
using LPWAVEHDR = WAVEHDR*;
using LPHWAVEOUT = HWAVEOUT*;
using LPHWAVEIN = HWAVEIN*;

// The CALLBACK_FUNCTION procedure: (handle, message, instance, parameter 1 (the header for
// WOM_DONE / WIM_DATA), parameter 2).
using WAVECALLBACK = void (*)(uint32_t, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

UINT waveOutGetNumDevs();
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutClose(HWAVEOUT hwo);

UINT waveInGetNumDevs();
MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
MMRESULT waveInStart(HWAVEIN hwi);
MMRESULT waveInStop(HWAVEIN hwi);
MMRESULT waveInReset(HWAVEIN hwi);
MMRESULT waveInClose(HWAVEIN hwi);

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;

// One sound at a time: a new sound, or pszSound NULL, stops the one playing. Plays RIFF WAVE
// images of PCM (SND_MEMORY: pszSound points at the image); other sources, and images that
// are not playable, give FALSE. Without SND_ASYNC the call returns when the sound has played.
// The image is copied, so the caller may free it as soon as the call returns.
BOOL PlaySound(LPCWSTR pszSound, HMODULE hmod, DWORD fdwSound);
BOOL PlaySoundW(LPCWSTR pszSound, HMODULE hmod, DWORD fdwSound);

// A tone of dwFreq Hz (37 to 32767) for dwDuration ms on the default output device; returns
// when it has played. FALSE with ERROR_INVALID_PARAMETER for a frequency out of range, with
// ERROR_NOT_READY when there is no output device.
BOOL Beep(DWORD dwFreq, DWORD dwDuration);

namespace px::media {

// PlaySound from memory with the image's size known: a RIFF header that claims more than
// `bytes` is not followed past them. PlaySound(SND_MEMORY) can only trust the header.
BOOL PlaySoundImage(const void* image, size_t bytes, DWORD fdwSound);

}  // namespace px::media
