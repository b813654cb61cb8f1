/*
 * Hands the library's events to windows through PostMessage, which does not wait for the receiving
 * thread.
 */
#include "library_events.h"

#include "playback_messages.h"
#include "winmsg.h"

void OnLibraryMessage(NET_CLIENT client, int kind, int value, uint32_t userValue) {
    if (userValue == 0) return;
    // Value 2 with kind 5 packs to 0x00020005; the high 16 bits of both are dropped.
    const LPARAM packed =
        static_cast<LPARAM>((static_cast<uint32_t>(value) << 16) | (static_cast<uint32_t>(kind) & 0xFFFF));
    ::PostMessage(static_cast<HWND>(userValue), WM_PLAY_EVENT, reinterpret_cast<WPARAM>(client), packed);
}

void OnClipProgress(NET_CLIP, int status, int value, uintptr_t userValue) {
    if (userValue == 0) return;
    ::PostMessage(static_cast<HWND>(userValue), WM_CLIP_PROGRESS, static_cast<WPARAM>(status),
                  static_cast<LPARAM>(value));
}
