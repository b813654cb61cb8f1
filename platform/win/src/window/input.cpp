// Input: raw mouse and keyboard events from the backend (or injection) are queued to the thread
// of the window they are for, and become window messages when that thread reads its queue,
// after its posted messages and before WM_PAINT and timers. Hit testing, WM_SETCURSOR,
// activation by click, double clicks, thread hooks and key state happen there, on the thread
// that owns the windows. Capture, focus, activation, cursors and mouse tracking live here too.
#include <cmath>
#include <deque>
#include <map>

#include "gdi/icon.h"
#include "win_display.h"
#include "winclock.h"
#include "window_system.h"

namespace px::win {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

struct QueuedInput {
    RawInput raw;
    std::optional<MSG> converted;  // made once, kept while the message is only peeked at
};

struct ClickMemory {
    HWND hwnd = 0;
    UINT message = 0;
    DWORD time = 0;
    POINT screen;
};

struct MouseTracking {
    HWND hwnd = 0;
    DWORD flags = 0;
    DWORD hoverTime = 400;
    POINT hoverStart;
    UINT_PTR hoverTimer = 0;
};

struct ThreadInput {
    std::deque<QueuedInput> queue;
    HWND focus = 0;
    uint8_t keys[256] = {};  // as of the messages this thread has taken: 0x80 down, 0x01 toggled
    ClickMemory lastClick;
    MouseTracking tracking;
};

struct InputState {
    std::recursive_mutex mutex;
    std::map<DWORD, ThreadInput> threads;
    POINT cursor;
    uint8_t asyncKeys[256] = {};
    HWND capture = 0;
    HWND active = 0;
    HCURSOR currentCursor = 0;
};

// Kept for the life of the process: threads that outlive static destruction (the
// cross-process messenger, display threads) may still route input through it at exit.
InputState& input() {
    static InputState* s = new InputState;
    return *s;
}

ThreadInput& threadInput(DWORD thread) { return input().threads[thread]; }

DWORD threadOf(HWND hwnd) {
    Lock lock(TreeMutex());
    WindowState* s = State(hwnd);
    return s ? s->threadId : 0;
}

bool down(const uint8_t* keys, UINT vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

WPARAM mouseKeys(const uint8_t* keys) {
    WPARAM w = 0;
    if (down(keys, VK_LBUTTON)) w |= MK_LBUTTON;
    if (down(keys, VK_RBUTTON)) w |= MK_RBUTTON;
    if (down(keys, VK_MBUTTON)) w |= MK_MBUTTON;
    if (down(keys, VK_SHIFT)) w |= MK_SHIFT;
    if (down(keys, VK_CONTROL)) w |= MK_CONTROL;
    return w;
}

UINT buttonVk(int button) { return button == 1 ? VK_LBUTTON : button == 2 ? VK_RBUTTON : VK_MBUTTON; }

void queueTo(DWORD thread, const RawInput& raw) {
    if (!thread) return;
    {
        Lock lock(input().mutex);
        auto& q = threadInput(thread).queue;
        // Moves in a row collapse to the latest position.
        if (raw.kind == RawInput::Kind::MouseMove && !q.empty() &&
            q.back().raw.kind == RawInput::Kind::MouseMove && !q.back().converted)
            q.back().raw = raw;
        else
            q.push_back(QueuedInput{raw, std::nullopt});
    }
    px::wakeMessageLoop(thread);
}

bool isMouse(RawInput::Kind k) {
    return k == RawInput::Kind::MouseMove || k == RawInput::Kind::ButtonDown ||
           k == RawInput::Kind::ButtonUp || k == RawInput::Kind::Wheel;
}

LPARAM pointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// The window a mouse event at a screen point is for, and its hit-test code: HTERROR with the
// disabled window that stands for the chain when the window under the mouse or one of its
// parents is disabled (they are not asked for a hit test then).
HWND mouseTarget(POINT screen, LRESULT& hit) {
    HWND capture;
    {
        Lock lock(input().mutex);
        capture = input().capture;
    }
    if (capture && IsWindow(capture)) {
        hit = HTCLIENT;
        return capture;
    }
    HWND h = WindowFromPoint(screen);
    if (HWND disabled = OutermostDisabled(h)) {
        hit = HTERROR;
        return disabled;
    }
    while (h) {
        hit = SendMessage(h, WM_NCHITTEST, 0, pointParam(screen));
        if (hit != HTTRANSPARENT) return h;
        h = GetAncestor(h, GA_PARENT);
    }
    return 0;
}

void sendLeave(HWND tracked) {
    if (IsWindow(tracked)) PostMessage(tracked, WM_MOUSELEAVE, 0, 0);
}

void onHoverTimer(HWND, UINT, UINT_PTR, DWORD);

void armHover(ThreadInput& t, POINT screen) {
    t.tracking.hoverStart = screen;
    t.tracking.hoverTimer = SetTimer(0, t.tracking.hoverTimer, t.tracking.hoverTime, onHoverTimer);
}

void cancelHover(ThreadInput& t) {
    if (t.tracking.hoverTimer) KillTimer(0, t.tracking.hoverTimer);
    t.tracking.hoverTimer = 0;
    t.tracking.flags &= ~TME_HOVER;
}

void onHoverTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND target = 0;
    POINT at;
    {
        Lock lock(input().mutex);
        ThreadInput& t = threadInput(GetCurrentThreadId());
        if (!(t.tracking.flags & TME_HOVER)) return cancelHover(t);
        POINT now = input().cursor;
        int slack = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        if (std::abs(now.x - t.tracking.hoverStart.x) > slack ||
            std::abs(now.y - t.tracking.hoverStart.y) > slack) {
            armHover(t, now);
            return;
        }
        target = t.tracking.hwnd;
        at = now;
        cancelHover(t);
    }
    if (WindowFromPoint(at) == target && IsWindow(target)) {
        ScreenToClient(target, &at);
        PostMessage(target, WM_MOUSEHOVER, mouseKeys(input().asyncKeys), pointParam(at));
    }
}

UINT mouseMessage(const RawInput& raw) {
    const int b = raw.button;
    switch (raw.kind) {
        case RawInput::Kind::MouseMove: return WM_MOUSEMOVE;
        case RawInput::Kind::ButtonDown:
            return b == 1 ? WM_LBUTTONDOWN : b == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        case RawInput::Kind::ButtonUp: return b == 1 ? WM_LBUTTONUP : b == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
        case RawInput::Kind::Wheel: return WM_MOUSEWHEEL;
        default: return 0;
    }
}

// Mouse input over a disabled window: the window hears only WM_SETCURSOR with HTERROR, and a
// press brings its enabled owned pop-up (the modal dialog that disabled it) to the front.
void refuseMouse(HWND disabled, const RawInput& raw) {
    SendMessage(disabled, WM_SETCURSOR, disabled,
                MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(mouseMessage(raw))));
    if (raw.kind != RawInput::Kind::ButtonDown) return;
    if (HWND popup = EnabledOwnedPopup(RootOf(disabled))) SetActiveWindow(popup);
}

// Turns a raw mouse event into a message for this thread; false drops it.
bool convertMouse(const RawInput& raw, MSG& msg) {
    LRESULT hit = HTNOWHERE;
    HWND target = mouseTarget(raw.screen, hit);
    if (raw.kind == RawInput::Kind::Wheel) {
        HWND focus;
        {
            Lock lock(input().mutex);
            focus = threadInput(GetCurrentThreadId()).focus;
        }
        if (focus) target = focus;
    }
    if (!target) return false;
    DWORD owner = threadOf(target);
    if (owner != GetCurrentThreadId()) {
        queueTo(owner, raw);  // another thread's window
        return false;
    }
    if (hit == HTERROR) {
        refuseMouse(target, raw);
        return false;
    }
    const bool client = hit == HTCLIENT;
    UINT message = mouseMessage(raw);
    if (!message) return false;
    bool captured;
    {
        Lock lock(input().mutex);
        captured = input().capture != 0;
    }
    if (!captured && raw.kind != RawInput::Kind::Wheel) {
        if (!SendMessage(target, WM_SETCURSOR, target,
                         MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message))))
            SetCursor(LoadCursor(0, IDC_ARROW));
    }
    if (raw.kind == RawInput::Kind::ButtonDown) {
        HWND root = RootOf(target);
        if (root && GetActiveWindow() != root) {
            LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, root,
                                    MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
            if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) SetActiveWindow(root);
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
        }
        // A second press of the same button on the same window, soon and near, is a double
        // click for classes that want them.
        Lock lock(input().mutex);
        ClickMemory& last = threadInput(GetCurrentThreadId()).lastClick;
        DWORD now = GetTickCount();
        bool dblClass = (GetClassLongPtr(target, GCL_STYLE) & CS_DBLCLKS) != 0;
        int slackX = GetSystemMetrics(SM_CXDOUBLECLK) / 2, slackY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (dblClass && last.hwnd == target && last.message == message &&
            now - last.time <= GetDoubleClickTime() && std::abs(raw.screen.x - last.screen.x) <= slackX &&
            std::abs(raw.screen.y - last.screen.y) <= slackY) {
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            last = ClickMemory{};
        } else {
            last = ClickMemory{target, message, now, raw.screen};
        }
    }
    if (!client && message != WM_MOUSEWHEEL) message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;  // the non-client twin

    // Mouse tracking: leaving the tracked window, or moving while a hover is pending.
    HWND leaveFrom = 0;
    {
        Lock lock(input().mutex);
        ThreadInput& t = threadInput(GetCurrentThreadId());
        if ((t.tracking.flags & TME_LEAVE) && (t.tracking.hwnd != target || !client)) {
            leaveFrom = t.tracking.hwnd;
            t.tracking.flags &= ~TME_LEAVE;
            if (t.tracking.hwnd != target) cancelHover(t);
        }
    }
    if (leaveFrom) sendLeave(leaveFrom);

    msg = MSG{};
    msg.hwnd = target;
    msg.message = message;
    msg.time = GetTickCount();
    msg.pt = raw.screen;
    uint8_t keys[256];
    {
        Lock lock(input().mutex);
        std::copy(std::begin(input().asyncKeys), std::end(input().asyncKeys), keys);
    }
    if (message == WM_MOUSEWHEEL) {
        msg.wParam = MAKEWPARAM(static_cast<WORD>(mouseKeys(keys)), static_cast<WORD>(raw.wheelDelta));
        msg.lParam = pointParam(raw.screen);
    } else if (client || captured) {
        POINT p = raw.screen;
        ScreenToClient(target, &p);
        msg.wParam = mouseKeys(keys);
        msg.lParam = pointParam(p);
    } else {
        msg.wParam = static_cast<WPARAM>(hit);
        msg.lParam = pointParam(raw.screen);
    }
    return true;
}

bool convertKey(const RawInput& raw, MSG& msg) {
    HWND target;
    bool wasDown, altDown, ctrlDown;
    {
        Lock lock(input().mutex);
        ThreadInput& t = threadInput(GetCurrentThreadId());
        target = t.focus ? t.focus : input().active;
        wasDown = down(t.keys, raw.vk);
        altDown = down(input().asyncKeys, VK_MENU);
        ctrlDown = down(input().asyncKeys, VK_CONTROL);
    }
    if (!target || !IsWindow(target)) return false;
    if (threadOf(target) != GetCurrentThreadId()) {
        queueTo(threadOf(target), raw);
        return false;
    }
    if (OutermostDisabled(target)) return false;
    msg = MSG{};
    msg.hwnd = target;
    msg.time = GetTickCount();
    msg.pt = input().cursor;
    // Alt's own press and release are system keys whatever the key state says by the time the
    // thread reads them (both may be queued before it does).
    const bool altKey = raw.vk == VK_MENU && raw.kind != RawInput::Kind::Char;
    bool sys = (altDown || altKey) && !ctrlDown;
    switch (raw.kind) {
        case RawInput::Kind::KeyDown:
            msg.message = sys || raw.vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
            msg.wParam = raw.vk;
            msg.lParam = 1 | (wasDown ? (1 << 30) : 0) | (sys ? (1 << 29) : 0);
            break;
        case RawInput::Kind::KeyUp:
            msg.message = sys || raw.vk == VK_F10 ? WM_SYSKEYUP : WM_KEYUP;
            msg.wParam = raw.vk;
            msg.lParam = static_cast<LPARAM>(1 | (1u << 30) | (1u << 31) | (sys ? (1u << 29) : 0));
            break;
        default:
            msg.message = sys ? WM_SYSCHAR : WM_CHAR;
            msg.wParam = static_cast<WPARAM>(raw.ch);
            msg.lParam = 1;
            break;
    }
    return true;
}

bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
    if (filter && filter != static_cast<HWND>(-1) && m.hwnd != filter) return false;
    if (filter == static_cast<HWND>(-1)) return false;
    return (min == 0 && max == 0) || (m.message >= min && m.message <= max);
}

// Applies what taking a message out of the queue changes: this thread's key state.
void consumed(const RawInput& raw) {
    Lock lock(input().mutex);
    ThreadInput& t = threadInput(GetCurrentThreadId());
    UINT vk = raw.kind == RawInput::Kind::ButtonDown || raw.kind == RawInput::Kind::ButtonUp
                  ? buttonVk(raw.button)
                  : raw.vk;
    if (raw.kind == RawInput::Kind::ButtonDown || raw.kind == RawInput::Kind::KeyDown) {
        if (!(t.keys[vk] & 0x80)) t.keys[vk] ^= 0x01;
        t.keys[vk] |= 0x80;
    } else if (raw.kind == RawInput::Kind::ButtonUp || raw.kind == RawInput::Kind::KeyUp) {
        t.keys[vk] &= ~0x80;
    }
}

void setCurrentCursor(HCURSOR h) {
    auto icon = GetIcon(h);
    if (icon)
        Backend().setCursor(icon->systemCursor, icon->image, POINT{icon->hotspotX, icon->hotspotY});
    else
        Backend().setCursor(32512, nullptr, POINT{});
}

}  // namespace

void DeliverRawInput(const RawInput& raw) {
    DWORD thread = 0;
    {
        Lock lock(input().mutex);
        InputState& s = input();
        switch (raw.kind) {
            case RawInput::Kind::MouseMove:
            case RawInput::Kind::Wheel: s.cursor = raw.screen; break;
            case RawInput::Kind::ButtonDown:
                s.cursor = raw.screen;
                s.asyncKeys[buttonVk(raw.button)] |= 0x80;
                break;
            case RawInput::Kind::ButtonUp:
                s.cursor = raw.screen;
                s.asyncKeys[buttonVk(raw.button)] &= ~0x80;
                break;
            case RawInput::Kind::KeyDown: s.asyncKeys[raw.vk & 0xFF] |= 0x80; break;
            case RawInput::Kind::KeyUp: s.asyncKeys[raw.vk & 0xFF] &= ~0x80; break;
            default: break;
        }
    }
    if (isMouse(raw.kind)) {
        HWND capture;
        {
            Lock lock(input().mutex);
            capture = input().capture;
        }
        HWND target = capture ? capture : WindowFromPoint(raw.screen);
        if (!target) target = raw.topLevel;
        thread = threadOf(target);
    } else if (raw.kind == RawInput::Kind::KeyDown || raw.kind == RawInput::Kind::KeyUp ||
               raw.kind == RawInput::Kind::Char) {
        HWND active;
        {
            Lock lock(input().mutex);
            active = input().active;
        }
        thread = threadOf(active ? active : raw.topLevel);
    } else if (raw.kind == RawInput::Kind::Close) {
        if (IsWindow(raw.topLevel)) PostMessage(raw.topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    } else {
        thread = threadOf(raw.topLevel);
    }
    queueTo(thread, raw);
}

bool SynthesizeInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        QueuedInput item;
        {
            Lock lock(input().mutex);
            auto& q = threadInput(self).queue;
            if (q.empty()) break;
            item = q.front();
        }
        if (!item.converted) {
            MSG made;
            bool ok = false;
            switch (item.raw.kind) {
                case RawInput::Kind::Activate: SetActiveWindow(item.raw.topLevel); break;
                case RawInput::Kind::Deactivate:
                    if (GetActiveWindow() == item.raw.topLevel) SetActiveWindow(0);
                    break;
                case RawInput::Kind::KeyDown:
                case RawInput::Kind::KeyUp:
                case RawInput::Kind::Char: ok = convertKey(item.raw, made); break;
                default: ok = convertMouse(item.raw, made); break;
            }
            if (ok) {
                // Thread hooks see the message first and may drop it.
                LRESULT dropped = 0;
                if (isMouse(item.raw.kind)) {
                    MOUSEHOOKSTRUCT info;
                    info.pt = made.pt;
                    info.hwnd = made.hwnd;
                    info.wHitTestCode = made.message >= WM_NCMOUSEMOVE && made.message <= WM_NCMBUTTONDBLCLK
                                            ? static_cast<UINT>(made.wParam)
                                            : static_cast<UINT>(HTCLIENT);
                    dropped = RunHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, made.message,
                                       reinterpret_cast<LPARAM>(&info));
                } else if (made.message != WM_CHAR && made.message != WM_SYSCHAR) {
                    dropped =
                        RunHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, made.wParam, made.lParam);
                }
                ok = dropped == 0;
            }
            Lock lock(input().mutex);
            auto& q = threadInput(self).queue;
            if (q.empty()) continue;
            if (!ok) {
                q.pop_front();
                consumed(item.raw);
                continue;
            }
            q.front().converted = made;
            item = q.front();
        }
        if (!matches(*item.converted, filter, min, max)) break;
        msg = *item.converted;
        if (remove) {
            Lock lock(input().mutex);
            auto& q = threadInput(self).queue;
            if (!q.empty()) q.pop_front();
            consumed(item.raw);
        }
        return true;
    }
    if (filter == static_cast<HWND>(-1) || !((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max)))
        return false;
    HWND paint = NextWindowToPaint(self, filter);
    if (!paint) return false;
    msg = MSG{};
    msg.hwnd = paint;
    msg.message = WM_PAINT;
    msg.time = GetTickCount();
    return true;
}

BOOL TranslateKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return FALSE;
    // Characters of printable keys arrive as their own input events; the control characters
    // that keys make are added here.
    wchar_t ch = 0;
    switch (msg.wParam) {
        case VK_RETURN: ch = L'\r'; break;
        case VK_ESCAPE: ch = 0x1B; break;
        case VK_BACK: ch = 0x08; break;
        case VK_TAB: ch = L'\t'; break;
        default: return FALSE;
    }
    PostMessage(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg.lParam);
    return TRUE;
}

void ForgetInputWindow(HWND hwnd) {
    bool hadCapture;
    {
        Lock lock(input().mutex);
        InputState& s = input();
        hadCapture = s.capture == hwnd;
        if (s.active == hwnd) s.active = 0;
        for (auto& [id, t] : s.threads) {
            if (t.focus == hwnd) t.focus = 0;
            if (t.tracking.hwnd == hwnd) t.tracking = MouseTracking{};
            if (t.lastClick.hwnd == hwnd) t.lastClick = ClickMemory{};
        }
    }
    if (hadCapture) ReleaseCapture();
}

}  // namespace px::win

using namespace px::win;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;
}

HWND SetCapture(HWND hWnd) {
    HWND old;
    {
        Lock lock(input().mutex);
        if (!State(hWnd)) return 0;
        old = std::exchange(input().capture, hWnd);
    }
    if (old && old != hWnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        Lock lock(input().mutex);
        // Only the thread that holds the capture gives it up.
        if (!input().capture || threadOf(input().capture) != GetCurrentThreadId()) return TRUE;
        old = std::exchange(input().capture, 0);
    }
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    HWND c;
    {
        Lock lock(input().mutex);
        c = input().capture;
    }
    return c && threadOf(c) == GetCurrentThreadId() ? c : 0;
}

HWND GetFocus() {
    Lock lock(input().mutex);
    return threadInput(GetCurrentThreadId()).focus;
}

HWND SetFocus(HWND hWnd) {
    if (hWnd && threadOf(hWnd) != GetCurrentThreadId()) return 0;
    HWND old = GetFocus();
    if (hWnd == old) return old;
    if (hWnd) {
        if (OutermostDisabled(hWnd)) return 0;
        HWND root = RootOf(hWnd);
        if (GetActiveWindow() != root) SetActiveWindow(root);
        old = GetFocus();  // activation may have moved it
        if (hWnd == old) return old;
    }
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hWnd, 0);
    {
        Lock lock(input().mutex);
        threadInput(GetCurrentThreadId()).focus = IsWindow(hWnd) ? hWnd : 0;
    }
    if (hWnd && IsWindow(hWnd)) SendMessage(hWnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetActiveWindow() {
    Lock lock(input().mutex);
    return input().active;
}

HWND SetActiveWindow(HWND hWnd) {
    if (hWnd) hWnd = RootOf(hWnd);
    if (hWnd && (GetWindowLong(hWnd, GWL_STYLE) & WS_DISABLED)) return 0;
    HWND old;
    {
        Lock lock(input().mutex);
        old = input().active;
        if (old == hWnd) return old;
        input().active = hWnd;
    }
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(hWnd));
    }
    if (hWnd) {
        RaiseTopLevel(hWnd);
        SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(old));
    } else if (GetFocus()) {
        SetFocus(0);
    }
    return old;
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

SHORT GetKeyState(int vk) {
    Lock lock(input().mutex);
    uint8_t k = threadInput(GetCurrentThreadId()).keys[vk & 0xFF];
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    Lock lock(input().mutex);
    return static_cast<SHORT>((input().asyncKeys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT p) {
    if (!p) return FALSE;
    Lock lock(input().mutex);
    *p = input().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    Lock lock(input().mutex);
    input().cursor = POINT{x, y};
    return TRUE;
}

DWORD GetMessagePos() {
    Lock lock(input().mutex);
    return MAKELONG(static_cast<WORD>(input().cursor.x), static_cast<WORD>(input().cursor.y));
}

UINT GetDoubleClickTime() { return 500; }

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) {
    if (instance) return LoadImage(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    if (!IS_INTRESOURCE(name)) return 0;
    int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    static std::mutex m;
    static std::map<int, HCURSOR> stock;
    std::lock_guard lock(m);
    auto it = stock.find(id);
    if (it != stock.end()) return it->second;
    auto icon = std::make_shared<IconObject>();
    icon->image = std::make_shared<Surface>(1, 1, Surface::Format::Argb);
    icon->isIcon = false;
    icon->systemCursor = id;
    HCURSOR h = Icons().add(std::move(icon));
    stock[id] = h;
    return h;
}

HICON LoadIcon(HINSTANCE instance, LPCWSTR name) {
    if (instance) return LoadImage(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    return LoadCursor(0, name);
}

HCURSOR SetCursor(HCURSOR h) {
    HCURSOR old;
    {
        Lock lock(input().mutex);
        old = std::exchange(input().currentCursor, h);
    }
    if (old != h) setCurrentCursor(h);
    return old;
}

HCURSOR GetCursor() {
    Lock lock(input().mutex);
    return input().currentCursor;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    POINT cursor;
    GetCursorPos(&cursor);
    const bool inside = WindowFromPoint(cursor) == tme->hwndTrack;
    Lock lock(input().mutex);
    ThreadInput& t = threadInput(GetCurrentThreadId());
    if (tme->dwFlags & TME_CANCEL) {
        if (t.tracking.hwnd == tme->hwndTrack) {
            if (tme->dwFlags & TME_HOVER) cancelHover(t);
            if (tme->dwFlags & TME_LEAVE) t.tracking.flags &= ~TME_LEAVE;
        }
        return TRUE;
    }
    if (!State(tme->hwndTrack)) return FALSE;
    if (t.tracking.hwnd != tme->hwndTrack) {
        cancelHover(t);
        t.tracking = MouseTracking{};
        t.tracking.hwnd = tme->hwndTrack;
    }
    if (tme->dwFlags & TME_LEAVE) {
        // A window the mouse is already outside of hears about it at once.
        if (!inside)
            PostMessage(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
        else
            t.tracking.flags |= TME_LEAVE;
    }
    if (tme->dwFlags & TME_HOVER) {
        t.tracking.flags |= TME_HOVER;
        t.tracking.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(tme->dwHoverTime, 1);
        armHover(t, cursor);
    }
    return TRUE;
}

namespace px::win {

void InjectMouse(HWND hwnd, int x, int y, UINT message, int wheelDelta) {
    POINT p{x, y};
    if (!ClientToScreen(hwnd, &p)) return;
    RawInput raw;
    raw.topLevel = RootOf(hwnd);
    raw.screen = p;
    switch (message) {
        case WM_MOUSEMOVE: raw.kind = RawInput::Kind::MouseMove; break;
        case WM_LBUTTONDOWN:
            raw.kind = RawInput::Kind::ButtonDown;
            raw.button = 1;
            break;
        case WM_LBUTTONUP:
            raw.kind = RawInput::Kind::ButtonUp;
            raw.button = 1;
            break;
        case WM_RBUTTONDOWN:
            raw.kind = RawInput::Kind::ButtonDown;
            raw.button = 2;
            break;
        case WM_RBUTTONUP:
            raw.kind = RawInput::Kind::ButtonUp;
            raw.button = 2;
            break;
        case WM_MBUTTONDOWN:
            raw.kind = RawInput::Kind::ButtonDown;
            raw.button = 3;
            break;
        case WM_MBUTTONUP:
            raw.kind = RawInput::Kind::ButtonUp;
            raw.button = 3;
            break;
        case WM_MOUSEWHEEL:
            raw.kind = RawInput::Kind::Wheel;
            raw.wheelDelta = wheelDelta;
            break;
        default: return;
    }
    DeliverRawInput(raw);
}

void InjectKey(UINT vk, bool isDown) {
    RawInput raw;
    raw.kind = isDown ? RawInput::Kind::KeyDown : RawInput::Kind::KeyUp;
    raw.vk = vk;
    raw.topLevel = GetActiveWindow();
    DeliverRawInput(raw);
}

void InjectChar(wchar_t ch) {
    RawInput raw;
    raw.kind = RawInput::Kind::Char;
    raw.ch = ch;
    raw.topLevel = GetActiveWindow();
    DeliverRawInput(raw);
}

}  // namespace px::win
