/*
 * Carries job reports from the library's threads to the dialog's thread through the slot and a
 * posted message.
 */
#include "clip_jobs.h"

#include "winuser.h"

namespace {

std::atomic<HWND> statusWindow{0};

}  // namespace

void SetClipStatusWindow(HWND window) { statusWindow.store(window); }

void OnClipCallback(NET_CLIP /*clip*/, int status, int value, uintptr_t userValue) {
    auto* slot = reinterpret_cast<JobSlot*>(userValue);
    const HWND window = statusWindow.load();
    if (!slot || !window) return;
    slot->value.store(value);
    if (status < 0) slot->finishStatus.store(status);
    // Counted before the post, since the dialog may handle the message before PostMessage returns.
    slot->pendingMessages.fetch_add(1);
    if (!::PostMessage(window, WM_CLIP_STATUS, static_cast<WPARAM>(status), static_cast<LPARAM>(slot->index)))
        slot->pendingMessages.fetch_sub(1);
}

bool TakeClipStatusMessage(JobSlot& slot) {
    int pending = slot.pendingMessages.load();
    // A failed exchange reloads pending, so the count never drops below zero here.
    while (pending > 0)
        if (slot.pendingMessages.compare_exchange_weak(pending, pending - 1)) return true;
    return false;
}
