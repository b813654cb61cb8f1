// The conversion jobs: six slots, each holding one clip export of the device library, and the
// callback through which the library reports them to the dialog.
//
// The library calls the callback on its job threads. The callback only records the value in
// the job's slot and posts WM_CLIP_STATUS (wParam the status, lParam the slot's index 0-5) to
// the dialog; everything else happens on the user-interface thread. Each slot counts the
// messages the callback posted and the dialog has not handled yet, so a WM_CLIP_STATUS that the
// callback did not post (another program's, a forged slot) is refused.
#pragma once

#include <atomic>
#include <cstdint>

#include "Pallox.h"
#include "cstring.h"
#include "wintypes.h"

constexpr UINT WM_CLIP_STATUS = 1224;
constexpr int kJobSlots = 6;

// The library's clip export calls, replaceable so that tests can stand in for the library.
struct ClipLibrary {
    decltype(&NET_ClientReplayStartClip) start = NET_ClientReplayStartClip;
    decltype(&NET_ClientReplayPauseClip) pause = NET_ClientReplayPauseClip;
    decltype(&NET_ClientReplayContinueClip) resume = NET_ClientReplayContinueClip;
    decltype(&NET_ClientReplayStopClip) stop = NET_ClientReplayStopClip;
};

struct JobSlot {
    int index = 0;              // 0-5, what WM_CLIP_STATUS carries
    NET_CLIP handle = nullptr;  // none: the slot is free
    int row = -1;               // the list row of its file, -1 for none
    CString target;             // the AVI it writes while it has a handle
    // Written by the library's threads.
    std::atomic<int> value{0};         // the last value reported
    std::atomic<int> finishStatus{0};  // the last error the job reported (0: none)
    std::atomic<int> pendingMessages{0};
};

// The callback given to NET_SetClipCallback; userValue is the job's JobSlot.
void OnClipCallback(NET_CLIP clip, int status, int value, uintptr_t userValue);

// The window the callback posts to (0: none, the callback posts nothing).
void SetClipStatusWindow(HWND window);

// Takes one message the callback posted for `slot`; false when it posted none (the message
// did not come from the callback).
bool TakeClipStatusMessage(JobSlot& slot);
