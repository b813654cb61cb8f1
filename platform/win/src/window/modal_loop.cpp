// The nested message loop shared by every modal piece of the layer (px_modal_loop.h).
#include "px_modal_loop.h"

namespace px::win {
namespace {

// Messages after which the dialog's idle work runs again: not paints, nor mouse moves that
// did not move the mouse.
class IdleTracker {
public:
    bool WakesIdle(const MSG& msg) {
        if (msg.message == WM_PAINT) return false;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            const bool moved = !seenMove_ || msg.pt.x != lastMove_.x || msg.pt.y != lastMove_.y;
            seenMove_ = true;
            lastMove_ = msg.pt;
            return moved;
        }
        return true;
    }

private:
    bool seenMove_ = false;
    POINT lastMove_;
};

// Disables the loop's owner for the loop's life when it was enabled.
class DisabledOwner {
public:
    explicit DisabledOwner(HWND owner) : owner_(owner && IsWindowEnabled(owner) ? owner : 0) {
        if (owner_) EnableWindow(owner_, FALSE);
    }
    ~DisabledOwner() {
        if (owner_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
    }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
    HWND owner_;
};

}  // namespace

LoopEnd RunNestedLoop(const NestedLoop& loop) {
    if (const HWND capture = GetCapture(); capture && capture != loop.captureWindow)
        SendMessage(capture, WM_CANCELMODE, 0, 0);
    DisabledOwner owner(loop.owner);
    IdleTracker idle;
    bool idling = loop.idleWindow != 0;
    LPARAM idleCount = 0;
    for (;;) {
        if (loop.done && loop.done()) return LoopEnd::kDone;
        if (loop.captureWindow && GetCapture() != loop.captureWindow) return LoopEnd::kCaptureLost;
        MSG msg;
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (idling && IsWindow(loop.idleWindow))
                idling = SendMessage(loop.idleWindow, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++) != 0;
            else
                WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return LoopEnd::kQuit;
        }
        if (loop.idleWindow && idle.WakesIdle(msg)) {
            idling = true;
            idleCount = 0;
        }
        if (CallMsgFilter(&msg, loop.filterCode)) continue;
        if (loop.preTranslate && loop.preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace px::win
