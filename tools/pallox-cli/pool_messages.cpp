/*
 * Turns window messages into PoolEvent values. The constructor creates the window, names it to the
 * library as the receiver and arms the timer and Ctrl-C; Next then reads the queue until one of
 * these sources yields an event. Check Ok() before calling Next, which belongs on the thread that
 * constructed the object.
 */
#include "pool_messages.h"

#include "Pallox.h"
#include "interrupt.h"
#include "winmsg.h"

namespace cli {
namespace {

// A device's messages arrive at this base plus its id, so device 3 uses WM_APP + 0x103. The
// interrupt message lies below the base, clear of ids from 0 up.
constexpr UINT kMessageBase = WM_APP + 0x100;
constexpr UINT kInterruptMessage = WM_APP + 1;
constexpr UINT_PTR kTimeoutTimer = 1;

ATOM WindowClass() {
    // Registered once per process; a failure is remembered as well, and later objects then have no
    // window.
    static const ATOM atom = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = L"PalloxCliPool";
        return RegisterClass(&wc);
    }();
    return atom;
}

}  // namespace

PoolMessages::PoolMessages(int deviceId, uint32_t timeoutMs) : deviceId_(deviceId) {
    if (!WindowClass()) return;
    window_ = CreateWindowEx(0, L"PalloxCliPool", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
    if (!window_) return;
    NET_SetMessageHwnd(kMessageBase, window_);
    // The limit runs from construction, across calls of Next, not anew for each call.
    if (timeoutMs > 0) SetTimer(window_, kTimeoutTimer, timeoutMs, nullptr);
    PostOnInterrupt(window_, kInterruptMessage);
}

PoolMessages::~PoolMessages() {
    if (!window_) return;
    // Detaches the library first, so it is not left posting to a destroyed window.
    NET_SetMessageHwnd(0, 0);
    DestroyWindow(window_);
}

PoolEvent PoolMessages::Next() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        if (msg.message == kInterruptMessage) return PoolEvent::kInterrupted;
        if (msg.message == WM_TIMER && msg.wParam == kTimeoutTimer) return PoolEvent::kTimedOut;
        if (msg.message != kMessageBase + static_cast<UINT>(deviceId_)) {
            DispatchMessage(&msg);
            continue;
        }
        switch (msg.wParam) {
            case NET_DEVICE_CONNECTING:
                reason_ = static_cast<uint32_t>(msg.lParam);
                return PoolEvent::kConnecting;
            case NET_DEVICE_ONLINE: return PoolEvent::kOnline;
            case NET_DEVICE_LOGIN_REFUSED: return PoolEvent::kLoginFailed;
            // Leaves only the switch: an unlisted code is dropped and the loop reads on.
            default: break;
        }
    }
    // Reached when GetMessage returns 0 for a quit message or a negative value for an error; both
    // count as an interruption.
    return PoolEvent::kInterrupted;
}

const char* PoolEventText(PoolEvent event) {
    switch (event) {
        case PoolEvent::kConnecting: return "connecting";
        case PoolEvent::kOnline: return "online";
        case PoolEvent::kLoginFailed: return "login failed";
        case PoolEvent::kInterrupted: return "interrupted";
        case PoolEvent::kTimedOut: return "timed out";
    }
    return "";
}

const char* LinkFailureText(uint32_t reason) {
    switch (reason) {
        case NET_LINK_UNREACHABLE: return "the device could not be reached";
        case NET_LINK_NO_ANSWER: return "the device did not answer";
        case NET_LINK_NOT_JSON: return "the device's answer was not JSON";
        case NET_LINK_ANSWER_TOO_LONG: return "the device's answer was too long";
        case NET_LINK_BROKEN: return "the session ended in the middle of an exchange";
        default: return "";
    }
}

}  // namespace cli
