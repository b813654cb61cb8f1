// Input: raw mouse and keyboard events from the backend (or injection) are queued to the thread
// of the window they are for, and become window messages when that thread reads its queue,
// after its posted messages and before WM_PAINT and timers. Hit testing, disabled windows,
// WM_SETCURSOR, activation by click, double clicks, thread hooks and key state happen there, on
// the thread that owns the windows. Capture, focus, activation, cursors and mouse tracking live
// here too; all of it is guarded by the window lock.
#include <atomic>
#include <cmath>
#include <deque>
#include <map>

#include "gdi/icon.h"
#include "win_display.h"
#include "winclock.h"
#include "window_system.h"

namespace px::win {
namespace {

// An event keeps its place at the front until it is removed or dropped. Since the message is
// stored with it, peeking repeatedly does not repeat the hit test, the activation or the hooks.
struct QueuedInput {
    RawInput raw;
    std::optional<MSG> converted;  // made once, kept while the message is only peeked at
};

// The last press that may become the first half of a double click; hwnd 0 means there is none. The
// message is kept in its client form, before the non-client offset is added.
struct ClickMemory {
    HWND hwnd = 0;
    UINT message = 0;
    DWORD time = 0;
    POINT screen;
};

// What TrackMouseEvent asked for, one request per thread. The flags hold what is still pending,
// hoverStart is where the current wait began, and hoverTimer is 0 while no timer is known.
struct MouseTracking {
    HWND hwnd = 0;
    DWORD flags = 0;
    DWORD hoverTime = 400;
    POINT hoverStart;
    UINT_PTR hoverTimer = 0;
};

// Made on first use by InputOf. Focus is kept per thread, while capture and activation are shared
// by the whole program.
struct ThreadInput {
    std::deque<QueuedInput> queue;
    HWND focus = 0;
    uint8_t keys[256] = {};  // as of the messages this thread has taken: 0x80 down, 0x01 toggled
    ClickMemory lastClick;
    MouseTracking tracking;
};

// Under the window lock.
struct InputState {
    std::map<DWORD, ThreadInput> threads;
    // State as of delivery, ahead of what a thread has read. A press still waiting in a queue
    // shows here but not yet in that thread's keys.
    uint8_t asyncKeys[256] = {};
    HWND capture = 0;
    HWND active = 0;
    HCURSOR currentCursor = 0;
};

// The parameter is unused: asking for it makes callers prove that they hold the lock. Don't use
// the reference after the lock is gone.
InputState& Input(const Locked&) {
    static InputState* s = new InputState;  // kept for threads that still route input at exit
    return *s;
}

// Indexing creates the entry for a thread seen for the first time. References into a std::map stay
// valid when other threads are added.
ThreadInput& InputOf(const Locked& lock, DWORD thread) { return Input(lock).threads[thread]; }

// The cursor is read without the lock: every message is stamped with it.
std::atomic<uint64_t> g_cursor{0};

void SetCursorPosition(POINT p) {
    // Both coordinates go into one atomic value, so a reader can't pair a new x with an old y. The
    // cast of y to 32 unsigned bits stops a negative y from spilling into x: (5, -1) becomes
    // 0x00000005FFFFFFFF.
    g_cursor = (static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) | static_cast<uint32_t>(p.y);
}

// 0 for an unknown window; QueueTo drops events for thread 0, so input for a vanished window
// disappears there.
DWORD ThreadOf(const Locked& lock, HWND hwnd) {
    Node* n = lock.Find(hwnd);
    return n ? n->ThreadId() : 0;
}

DWORD ThreadOf(HWND hwnd) {
    Locked lock;
    return ThreadOf(lock, hwnd);
}

bool Down(const uint8_t* keys, UINT vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeys(const uint8_t* keys) {
    WPARAM w = 0;
    if (Down(keys, VK_LBUTTON)) w |= MK_LBUTTON;
    if (Down(keys, VK_RBUTTON)) w |= MK_RBUTTON;
    if (Down(keys, VK_MBUTTON)) w |= MK_MBUTTON;
    if (Down(keys, VK_SHIFT)) w |= MK_SHIFT;
    if (Down(keys, VK_CONTROL)) w |= MK_CONTROL;
    return w;
}

// Buttons are numbered 1 left, 2 right; other numbers count as the middle one. MouseMessage uses
// the same numbering, and the two must agree.
UINT ButtonVk(int button) { return button == 1 ? VK_LBUTTON : button == 2 ? VK_RBUTTON : VK_MBUTTON; }

// Collapsing looks at the last entry alone, so move, press, move stays three entries and the press
// keeps its position. A last move that is already converted is left as it is, because its stored
// message would no longer fit the new position.
void QueueTo(DWORD thread, const RawInput& raw) {
    if (!thread) return;
    {
        Locked lock;
        auto& q = InputOf(lock, thread).queue;
        // Moves in a row collapse to the latest position.
        if (raw.kind == RawInput::Kind::kMouseMove && !q.empty() &&
            q.back().raw.kind == RawInput::Kind::kMouseMove && !q.back().converted)
            q.back().raw = raw;
        else
            q.push_back(QueuedInput{raw, std::nullopt});
    }
    // Woken after the lock is released, so the thread can get at its queue at once.
    px::WakeMessageLoop(thread);
}

bool IsMouse(RawInput::Kind k) {
    return k == RawInput::Kind::kMouseMove || k == RawInput::Kind::kButtonDown ||
           k == RawInput::Kind::kButtonUp || k == RawInput::Kind::kWheel;
}

// Coordinates are cut to 16 bits: -5 travels as 0xFFFB, and a receiver must sign-extend the words
// to get negative positions back.
LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// The window a mouse event at a screen point is for, and its hit-test code: HTERROR with the
// disabled window that stands for the chain when the window under the mouse or one of its
// parents is disabled (they are not asked for a hit test then).
HWND MouseTarget(POINT screen, LRESULT& hit) {
    HWND h;
    {
        Locked lock;
        // Capture wins over position: no hit test is sent and the event counts as client, even far
        // outside the window.
        const HWND capture = Input(lock).capture;
        if (capture && lock.Find(capture)) {
            hit = HTCLIENT;
            return capture;
        }
        Node* n = WindowAt(lock, screen);
        if (!n) return 0;
        if (Node* disabled = n->OutermostDisabled()) {
            hit = HTERROR;
            return disabled->Hwnd();
        }
        h = n->Hwnd();
    }
    // WM_NCHITTEST runs window procedures, so it is sent without the lock. HTTRANSPARENT hands the
    // point to the parent; if the whole chain is transparent there is no target and the event is
    // dropped.
    while (h) {
        hit = SendMessage(h, WM_NCHITTEST, 0, PointParam(screen));
        if (hit != HTTRANSPARENT) return h;
        h = GetAncestor(h, GA_PARENT);
    }
    return 0;
}

// Posted rather than sent, so the window hears of the leave when it reads its queue, not in the
// middle of the caller's work.
void PostLeave(HWND tracked) {
    if (tracked && IsWindow(tracked)) PostMessage(tracked, WM_MOUSELEAVE, 0, 0);
}

void OnHoverTimer(HWND, UINT, UINT_PTR, DWORD);

// Timers are the thread's queue's (not the window lock's): set outside the lock.
UINT_PTR ArmHoverTimer(UINT_PTR timer, DWORD ms) { return SetTimer(0, timer, ms, OnHoverTimer); }

// Only notes the timer for killing, because callers hold the window lock here; they pass the list
// to KillTimers after releasing it. A pending TME_LEAVE survives.
void CancelHover(MouseTracking& t, std::vector<UINT_PTR>& kill) {
    if (t.hoverTimer) kill.push_back(t.hoverTimer);
    t.hoverTimer = 0;
    t.flags &= ~TME_HOVER;
}

void KillTimers(const std::vector<UINT_PTR>& timers) {
    for (UINT_PTR t : timers) KillTimer(0, t);
}

// Decides when a hover wait ends: cancelled meanwhile, mouse moved too far, or rested long enough.
// The decision is made under the lock; timers and the message follow outside it. With a
// double-click width of 4 the slack is 2, so a move of 3 pixels starts the wait again.
void OnHoverTimer(HWND, UINT, UINT_PTR, DWORD) {
    HWND target = 0;
    POINT at = CursorPosition();
    std::vector<UINT_PTR> kill;
    bool rearm = false;
    UINT_PTR timer = 0;
    DWORD ms = 0;
    WPARAM keys = 0;
    {
        Locked lock;
        MouseTracking& t = InputOf(lock, GetCurrentThreadId()).tracking;
        const int slack = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
        if (!(t.flags & TME_HOVER)) {
            CancelHover(t, kill);
        } else if (std::abs(at.x - t.hoverStart.x) > slack || std::abs(at.y - t.hoverStart.y) > slack) {
            t.hoverStart = at;  // still moving: wait again from here
            rearm = true;
            timer = t.hoverTimer;
            ms = t.hoverTime;
        } else {
            target = t.hwnd;
            // A hover is reported once per request, so the request ends here even if the mouse
            // turns out to be over another window and nothing is posted.
            CancelHover(t, kill);
            Node* under = WindowAt(lock, at);
            if (!under || under->Hwnd() != target) target = 0;
            keys = MouseKeys(Input(lock).asyncKeys);
        }
    }
    KillTimers(kill);
    if (rearm) ArmHoverTimer(timer, ms);
    if (target) {
        // WM_MOUSEHOVER carries client coordinates, while the cursor position is in screen
        // coordinates.
        ScreenToClient(target, &at);
        PostMessage(target, WM_MOUSEHOVER, keys, PointParam(at));
    }
}

// Gives the client-area message; ConvertMouse shifts it to the non-client or double-click form
// later. 0 means the event is no mouse message.
UINT MouseMessage(const RawInput& raw) {
    const int b = raw.button;
    switch (raw.kind) {
        case RawInput::Kind::kMouseMove: return WM_MOUSEMOVE;
        case RawInput::Kind::kButtonDown:
            return b == 1 ? WM_LBUTTONDOWN : b == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
        case RawInput::Kind::kButtonUp: return b == 1 ? WM_LBUTTONUP : b == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
        case RawInput::Kind::kWheel: return WM_MOUSEWHEEL;
        default: return 0;
    }
}

// Mouse input over a disabled window: the window hears only WM_SETCURSOR with HTERROR, and a
// press brings its enabled owned pop-up (the modal dialog that disabled it) to the front.
void RefuseMouse(HWND disabled, const RawInput& raw) {
    SendMessage(disabled, WM_SETCURSOR, disabled,
                MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(MouseMessage(raw))));
    if (raw.kind != RawInput::Kind::kButtonDown) return;
    HWND popup = 0;
    {
        Locked lock;
        Node* n = lock.Find(disabled);
        // The search starts from the top-level window because the disabled one may be a child.
        Node* p = n ? EnabledOwnedPopup(lock, n->Root()) : nullptr;
        popup = p ? p->Hwnd() : 0;
    }
    if (popup) SetActiveWindow(popup);
}

// A press activates the top-level window it falls in (WM_MOUSEACTIVATE may refuse or eat it);
// false when the press is eaten.
bool ActivateByClick(HWND target, LRESULT hit, UINT message) {
    // An answer that is none of the four MA_ codes tested here, such as 0, activates the window
    // and lets the press through, like MA_ACTIVATE.
    const HWND root = GetAncestor(target, GA_ROOT);
    if (!root || GetActiveWindow() == root) return true;
    const LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, root,
                                  MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT) SetActiveWindow(root);
    return r != MA_ACTIVATEANDEAT && r != MA_NOACTIVATEANDEAT;
}

// Turns a raw mouse event into a message for this thread; false drops it.
bool ConvertMouse(const RawInput& raw, MSG& msg) {
    // The order matters: find the target, pass the event on if another thread owns it, refuse
    // disabled windows, then cursor, activation and double click, and last the message itself.
    // Messages are sent along the way, so the lock is taken in short pieces and not held across a
    // send.
    LRESULT hit = HTNOWHERE;
    HWND target = MouseTarget(raw.screen, hit);
    const DWORD self = GetCurrentThreadId();
    bool captured;
    {
        Locked lock;
        // The wheel goes to this thread's focus window instead of the one under the mouse, unless
        // that one is disabled.
        if (raw.kind == RawInput::Kind::kWheel && hit != HTERROR)
            if (HWND focus = InputOf(lock, self).focus) target = focus;
        captured = Input(lock).capture != 0;
    }
    if (!target) return false;
    const DWORD owner = ThreadOf(target);
    if (owner != self) {
        // The raw event is handed over, not the result, so the owning thread does its own hit test
        // and sends to its windows itself.
        QueueTo(owner, raw);  // another thread's window
        return false;
    }
    if (hit == HTERROR) {
        RefuseMouse(target, raw);
        return false;
    }
    const bool client = hit == HTCLIENT;
    UINT message = MouseMessage(raw);
    if (!message) return false;
    // While the mouse is captured the cursor is left to the capturing window. Otherwise a zero
    // answer to WM_SETCURSOR means that nobody chose a cursor, and the arrow is shown.
    if (!captured && raw.kind != RawInput::Kind::kWheel &&
        !SendMessage(target, WM_SETCURSOR, target,
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message))))
        SetCursor(LoadCursor(0, IDC_ARROW));
    if (raw.kind == RawInput::Kind::kButtonDown) {
        // An eaten press makes no message and is not remembered for a double click, but
        // SynthesizeInput still records the button as down.
        if (!ActivateByClick(target, hit, message)) return false;
        // A second press of the same button on the same window, soon and near, is a double
        // click for classes that want them.
        const bool dblClass = (GetClassLongPtr(target, GCL_STYLE) & CS_DBLCLKS) != 0;
        const DWORD now = GetTickCount();
        const int slackX = GetSystemMetrics(SM_CXDOUBLECLK) / 2,
                  slackY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // The time difference is unsigned, so it holds when the tick count wraps: from 0xFFFFFF00
        // to 0x10 is 272 ms, within the limit of 500.
        Locked lock;
        ClickMemory& last = InputOf(lock, self).lastClick;
        if (dblClass && last.hwnd == target && last.message == message &&
            now - last.time <= GetDoubleClickTime() && std::abs(raw.screen.x - last.screen.x) <= slackX &&
            std::abs(raw.screen.y - last.screen.y) <= slackY) {
            // The distance is 2 for all three buttons: 0x201 becomes 0x203, 0x204 becomes 0x206,
            // 0x207 becomes 0x209.
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            // Forgetting the pair makes a third quick press a plain one: down, double click, down.
            last = ClickMemory{};
        } else {
            last = ClickMemory{target, message, now, raw.screen};
        }
    }
    // The two message ranges run in parallel, so one offset serves moves, presses and double
    // clicks: 0x201 (WM_LBUTTONDOWN) becomes 0x0A1 (WM_NCLBUTTONDOWN). The click memory above
    // needs the client number, so this comes after it.
    if (!client && message != WM_MOUSEWHEEL) message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;  // the non-client twin

    // Mouse tracking: leaving the tracked window, or moving while a hover is pending.
    HWND leaveFrom = 0;
    std::vector<UINT_PTR> kill;
    {
        Locked lock;
        MouseTracking& t = InputOf(lock, self).tracking;
        // Going from the client area to the frame of the same window counts as leaving too, but
        // only a change of window ends the hover. The flag is cleared so that one request gives
        // one WM_MOUSELEAVE.
        if ((t.flags & TME_LEAVE) && (t.hwnd != target || !client)) {
            leaveFrom = t.hwnd;
            t.flags &= ~TME_LEAVE;
            if (t.hwnd != target) CancelHover(t, kill);
        }
    }
    KillTimers(kill);
    PostLeave(leaveFrom);

    msg = MSG{};
    msg.hwnd = target;
    msg.message = message;
    // The time is that of the conversion, the position that of the event; the mouse may have moved
    // on since.
    msg.time = GetTickCount();
    msg.pt = raw.screen;
    if (message == WM_MOUSEWHEEL) {
        // The keys were stored at delivery, so they fit the moment of the event. The delta sits in
        // the high word: -120 is stored as 0xFF88. Wheel messages keep screen coordinates.
        msg.wParam = MAKEWPARAM(static_cast<WORD>(raw.keys), static_cast<WORD>(raw.wheelDelta));
        msg.lParam = PointParam(raw.screen);
    } else if (client || captured) {
        POINT p = raw.screen;
        ScreenToClient(target, &p);
        msg.wParam = raw.keys;
        msg.lParam = PointParam(p);
    } else {
        // Non-client messages carry the hit code in wParam instead of the keys, and screen
        // coordinates; HooksDrop reads the code back from there.
        msg.wParam = static_cast<WPARAM>(hit);
        msg.lParam = PointParam(raw.screen);
    }
    return true;
}

bool ConvertKey(const RawInput& raw, MSG& msg) {
    HWND target;
    bool wasDown, altDown, ctrlDown;
    {
        Locked lock;
        ThreadInput& t = InputOf(lock, GetCurrentThreadId());
        // Without a focus window the active window takes the keys; if that is gone too, the event
        // is dropped.
        target = t.focus ? t.focus : Input(lock).active;
        Node* n = lock.Find(target);
        if (!n) return false;
        if (n->ThreadId() != GetCurrentThreadId()) {
            const DWORD owner = n->ThreadId();
            // QueueTo takes the window lock itself, so this one is given up first.
            lock.Unlock();
            QueueTo(owner, raw);
            return false;
        }
        if (n->OutermostDisabled()) return false;  // a disabled window takes no keys
        // Consumed runs after the conversion, so this is still the state before the event: a key
        // found down here is repeating. Alt and Ctrl come from the state at delivery instead.
        wasDown = Down(t.keys, raw.vk);
        altDown = Down(Input(lock).asyncKeys, VK_MENU);
        ctrlDown = Down(Input(lock).asyncKeys, VK_CONTROL);
    }
    msg = MSG{};
    msg.hwnd = target;
    msg.time = GetTickCount();
    msg.pt = CursorPosition();
    // Alt's own press and release are system keys whatever the key state says by the time the
    // thread reads them (both may be queued before it does).
    const bool altKey = raw.vk == VK_MENU && raw.kind != RawInput::Kind::kChar;
    // Alt makes system keys, but Ctrl held with it turns them back into ordinary ones.
    const bool sys = (altDown || altKey) && !ctrlDown;
    switch (raw.kind) {
        case RawInput::Kind::kKeyDown:
            msg.message = sys || raw.vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
            msg.wParam = raw.vk;
            // Bit 0 is a repeat count of 1, bit 29 says Alt, bit 30 says the key was down before.
            // A repeating key without Alt gives 0x40000001, a first press with Alt 0x20000001. F10
            // alone is a system key with bit 29 clear.
            msg.lParam = 1 | (wasDown ? (1 << 30) : 0) | (sys ? (1 << 29) : 0);
            break;
        case RawInput::Kind::kKeyUp:
            msg.message = sys || raw.vk == VK_F10 ? WM_SYSKEYUP : WM_KEYUP;
            msg.wParam = raw.vk;
            // A release has both bit 30 and bit 31 set: 0xC0000001 without Alt. Unsigned constants
            // are used because the top bit takes part.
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

bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
    // A filter of -1 asks for messages that belong to no window, and input has a window by now.
    if (filter == static_cast<HWND>(-1)) return false;
    // The window must match exactly; input for a child does not pass its parent's filter.
    if (filter && m.hwnd != filter) return false;
    return (min == 0 && max == 0) || (m.message >= min && m.message <= max);
}

// Applies what taking a message out of the queue changes: this thread's key state.
void Consumed(const Locked& lock, const RawInput& raw) {
    ThreadInput& t = InputOf(lock, GetCurrentThreadId());
    const bool button = raw.kind == RawInput::Kind::kButtonDown || raw.kind == RawInput::Kind::kButtonUp;
    const UINT vk = button ? ButtonVk(raw.button) : raw.vk & 0xFF;
    if (raw.kind == RawInput::Kind::kButtonDown || raw.kind == RawInput::Kind::kKeyDown) {
        // The toggle flips only on the way from up to down, so auto-repeat leaves it alone. Two
        // full strokes run 0x00, 0x81, 0x01, 0x80, 0x00. Moves, wheel turns, characters and
        // commands change nothing here.
        if (!(t.keys[vk] & 0x80)) t.keys[vk] ^= 0x01;
        t.keys[vk] |= 0x80;
    } else if (raw.kind == RawInput::Kind::kButtonUp || raw.kind == RawInput::Kind::kKeyUp) {
        t.keys[vk] &= ~0x80;
    }
}

void SetCurrentCursor(HCURSOR h) {
    auto icon = GetIcon(h);
    if (icon)
        Backend().SetCursor(icon->systemCursor, icon->image, POINT{icon->hotspotX, icon->hotspotY});
    else
        Backend().SetCursor(32512, nullptr, POINT{});
}

// Runs what a raw event that is no message asks (activation, requests of other processes);
// false when it is a message to make.
bool RunCommand(const RawInput& raw) {
    // These requests travel through the queue so that they run on the thread that owns the window
    // and in order with its input. True makes SynthesizeInput discard the entry.
    switch (raw.kind) {
        case RawInput::Kind::kActivate: SetActiveWindow(raw.topLevel); return true;
        case RawInput::Kind::kDeactivate:
            // If another window became active while the event waited, the late deactivation must
            // not clear that one.
            if (GetActiveWindow() == raw.topLevel) SetActiveWindow(0);
            return true;
        // For this kind vk carries the show command, not a key.
        case RawInput::Kind::kShow: ShowWindow(raw.topLevel, static_cast<int>(raw.vk)); return true;
        case RawInput::Kind::kForeground: SetForegroundWindow(raw.topLevel); return true;
        default: return false;
    }
}

// Thread hooks see a message first and may drop it (non-zero).
bool HooksDrop(const RawInput& raw, const MSG& made, bool remove) {
    if (IsMouse(raw.kind)) {
        MOUSEHOOKSTRUCT info;
        info.pt = made.pt;
        info.hwnd = made.hwnd;
        // The non-client range keeps its hit code in wParam; for other mouse messages wParam holds
        // keys, so the code must be HTCLIENT.
        info.wHitTestCode = made.message >= WM_NCMOUSEMOVE && made.message <= WM_NCMBUTTONDBLCLK
                                ? static_cast<UINT>(made.wParam)
                                : static_cast<UINT>(HTCLIENT);
        return RunHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, made.message,
                        reinterpret_cast<LPARAM>(&info)) != 0;
    }
    // Keyboard hooks hear key presses and releases; characters pass without asking them.
    if (made.message == WM_CHAR || made.message == WM_SYSCHAR) return false;
    return RunHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, made.wParam, made.lParam) != 0;
}

}  // namespace

POINT CursorPosition() {
    const uint64_t packed = g_cursor.load();
    // Narrowing to 32 signed bits brings the sign back: a half of 0xFFFFFFFF reads as -1.
    return POINT{static_cast<int32_t>(packed >> 32), static_cast<int32_t>(packed & 0xFFFFFFFF)};
}

// Runs on the caller's thread: it updates the cursor and the immediate key state, picks the
// receiving thread and queues the event. No window procedure is called here; the rest is left to
// SynthesizeInput on that thread.
void DeliverRawInput(const RawInput& event) {
    DWORD thread = 0;
    RawInput raw = event;
    if (raw.kind == RawInput::Kind::kClose) {
        // Closing is asked for as a system command, so the window procedure can still decline it.
        if (IsWindow(raw.topLevel)) PostMessage(raw.topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    {
        Locked lock;
        InputState& s = Input(lock);
        switch (raw.kind) {
            case RawInput::Kind::kMouseMove:
            case RawInput::Kind::kWheel: SetCursorPosition(raw.screen); break;
            case RawInput::Kind::kButtonDown:
                SetCursorPosition(raw.screen);
                s.asyncKeys[ButtonVk(raw.button)] |= 0x80;
                break;
            case RawInput::Kind::kButtonUp:
                SetCursorPosition(raw.screen);
                s.asyncKeys[ButtonVk(raw.button)] &= ~0x80;
                break;
            case RawInput::Kind::kKeyDown: s.asyncKeys[raw.vk & 0xFF] |= 0x80; break;
            case RawInput::Kind::kKeyUp: s.asyncKeys[raw.vk & 0xFF] &= ~0x80; break;
            default: break;
        }
        if (IsMouse(raw.kind)) {
            // Taken after the state is updated: a left press contains MK_LBUTTON, its release no
            // longer does.
            raw.keys = MouseKeys(s.asyncKeys);
            Node* target = lock.Find(s.capture);
            if (!target) target = WindowAt(lock, raw.screen);
            // With no window at the point, the thread of the window the event came through gets
            // it.
            thread = target ? target->ThreadId() : ThreadOf(lock, raw.topLevel);
        } else if (raw.kind == RawInput::Kind::kKeyDown || raw.kind == RawInput::Kind::kKeyUp ||
                   raw.kind == RawInput::Kind::kChar) {
            // The active window's thread is a first guess; ConvertKey passes the event on if the
            // target belongs to another thread.
            thread = ThreadOf(lock, s.active ? s.active : raw.topLevel);
        } else {
            thread = ThreadOf(lock, raw.topLevel);
        }
    }
    QueueTo(thread, raw);
}

// Works on the front of this thread's queue until it yields a message or stops, discarding
// commands and dropped events on the way. With nothing to return from the queue it looks for a
// window to paint. Window procedures and hooks run inside the call, so it can be entered again
// before it returns.
bool SynthesizeInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        QueuedInput item;
        {
            Locked lock;
            auto& q = InputOf(lock, self).queue;
            if (q.empty()) break;
            // Copied, because the conversion below runs without the lock.
            item = q.front();
        }
        if (!item.converted) {
            MSG made;
            // The short circuit sets the order: commands first, then the conversion, and hooks see
            // a message only if one was made. They get HC_NOREMOVE when the message is first made
            // for a peek.
            const bool ok =
                !RunCommand(item.raw) &&
                (item.raw.kind == RawInput::Kind::kKeyDown || item.raw.kind == RawInput::Kind::kKeyUp ||
                         item.raw.kind == RawInput::Kind::kChar
                     ? ConvertKey(item.raw, made)
                     : ConvertMouse(item.raw, made)) &&
                !HooksDrop(item.raw, made, remove);
            Locked lock;
            auto& q = InputOf(lock, self).queue;
            // The lock was released during the conversion, and a handler may have read this queue
            // itself; if it is empty now, start over.
            if (q.empty()) continue;
            if (!ok) {
                q.pop_front();
                // Dropped events count for the key state too. Otherwise a release swallowed by a
                // hook would leave the key down for GetKeyState.
                Consumed(lock, item.raw);
                continue;
            }
            q.front().converted = made;
            item = q.front();
        }
        // The search does not go past a front event that fails the filter, which keeps input in
        // order. It stays queued with its message already made.
        if (!Matches(*item.converted, filter, min, max)) break;
        msg = *item.converted;
        if (remove) {
            Locked lock;
            auto& q = InputOf(lock, self).queue;
            if (!q.empty()) q.pop_front();
            // Key state changes with removal, so GetKeyState fits the message being handled; a
            // peek leaves it as it was.
            Consumed(lock, item.raw);
        }
        return true;
    }
    // WM_PAINT is made on the spot, not queued, so it must pass the filter here.
    if (filter == static_cast<HWND>(-1) || !((min == 0 && max == 0) || (WM_PAINT >= min && WM_PAINT <= max)))
        return false;
    Locked lock;
    // There is no entry to remove: the same window can be reported again for as long as
    // NextWindowToPaint finds it.
    Node* paint = NextWindowToPaint(lock, self, filter);
    if (!paint) return false;
    msg = MSG{};
    msg.hwnd = paint->Hwnd();
    msg.message = WM_PAINT;
    msg.time = GetTickCount();
    msg.pt = CursorPosition();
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
    // Posted with the key's own lParam, so the character keeps the repeat count and the Alt bit.
    // Backspace gives WM_CHAR with 0x08, or WM_SYSCHAR after a system key.
    PostMessage(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, ch, msg.lParam);
    return TRUE;
}

// Clears the window from activation and from the focus, tracking and click memory of all threads,
// so no stale handle stays behind there. The capture is left in place: true tells the caller that
// the window still holds it.
bool ForgetInputWindow(const Locked& lock, HWND hwnd) {
    InputState& s = Input(lock);
    if (s.active == hwnd) s.active = 0;
    for (auto& [id, t] : s.threads) {
        if (t.focus == hwnd) t.focus = 0;
        if (t.tracking.hwnd == hwnd) t.tracking = MouseTracking{};
        if (t.lastClick.hwnd == hwnd) t.lastClick = ClickMemory{};
    }
    return s.capture == hwnd;
}

void EndTrackingHidden(HWND hwnd) {
    HWND leave = 0;
    std::vector<UINT_PTR> kill;
    {
        Locked lock;
        MouseTracking& t = InputOf(lock, GetCurrentThreadId()).tracking;
        Node* tracked = lock.Find(t.hwnd);
        Node* hidden = lock.Find(hwnd);
        // The tracked window itself or one of its parents went.
        if (!tracked || !hidden || (tracked != hidden && !hidden->IsAncestorOf(*tracked))) return;
        // Read before the tracking is reset below. The message goes out after the lock is
        // released.
        if (t.flags & TME_LEAVE) leave = t.hwnd;
        CancelHover(t, kill);
        t = MouseTracking{};
    }
    KillTimers(kill);
    PostLeave(leave);
}

}  // namespace px::win

using namespace px::win;

// Returns the previous capture window, or 0 with nothing changed when the window is unknown.
HWND SetCapture(HWND hWnd) {
    HWND old, leave = 0;
    std::vector<UINT_PTR> kill;
    {
        Locked lock;
        if (!lock.Find(hWnd)) return 0;
        old = std::exchange(Input(lock).capture, hWnd);
        // The mouse now belongs to the capture: a window tracked for leaving has been left.
        MouseTracking& t = InputOf(lock, GetCurrentThreadId()).tracking;
        if (t.hwnd && t.hwnd != hWnd && (t.flags & TME_LEAVE)) {
            leave = t.hwnd;
            CancelHover(t, kill);
            t = MouseTracking{};
        }
    }
    KillTimers(kill);
    PostLeave(leave);
    // Sent after the switch and without the lock, so the old window already finds the new capture
    // in force. Setting the same window again sends nothing.
    if (old && old != hWnd) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        Locked lock;
        // Only the thread that holds the capture gives it up.
        HWND& capture = Input(lock).capture;
        // Having nothing to release is a success as well.
        if (!capture || ThreadOf(lock, capture) != GetCurrentThreadId()) return TRUE;
        // Cleared before the message is sent, so a handler that calls ReleaseCapture again finds
        // nothing to do.
        old = std::exchange(capture, 0);
    }
    if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    Locked lock;
    const HWND c = Input(lock).capture;
    // A capture held by another thread is reported as 0.
    return c && ThreadOf(lock, c) == GetCurrentThreadId() ? c : 0;
}

HWND GetFocus() {
    Locked lock;
    return InputOf(lock, GetCurrentThreadId()).focus;
}

// Runs in a fixed order: activate the top-level window, send WM_KILLFOCUS, store the new focus,
// send WM_SETFOCUS. Handlers run between these steps and may change focus or destroy windows,
// hence the repeated checks.
HWND SetFocus(HWND hWnd) {
    HWND root = 0;
    if (hWnd) {
        Locked lock;
        Node* n = lock.Find(hWnd);
        // No focus in another thread's window, nor in a disabled one or under a disabled parent.
        if (!n || n->ThreadId() != GetCurrentThreadId() || n->OutermostDisabled()) return 0;
        root = n->Root().Hwnd();
    }
    HWND old = GetFocus();
    if (hWnd == old) return old;
    if (hWnd) {
        if (GetActiveWindow() != root) SetActiveWindow(root);
        old = GetFocus();  // activation may have moved it
        if (hWnd == old) return old;
    }
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, hWnd, 0);
    {
        Locked lock;
        // Looked up again because the WM_KILLFOCUS handler may have destroyed the window; the
        // focus then becomes 0.
        InputOf(lock, GetCurrentThreadId()).focus = lock.Find(hWnd) ? hWnd : 0;
    }
    if (hWnd && IsWindow(hWnd)) SendMessage(hWnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetActiveWindow() {
    Locked lock;
    return Input(lock).active;
}

// A child stands for its top-level window; 0 deactivates. An unknown or disabled window returns 0
// and changes nothing, and one that is active already gets no messages.
HWND SetActiveWindow(HWND hWnd) {
    HWND old;
    {
        Locked lock;
        if (hWnd) {
            Node* n = lock.Find(hWnd);
            if (!n) return 0;
            Node& top = n->Root();
            if (top.Style() & WS_DISABLED) return 0;  // a disabled window is not activated
            hWnd = top.Hwnd();
        }
        old = Input(lock).active;
        if (old == hWnd) return old;
        // Stored before the messages go out: a WM_ACTIVATE handler that calls SetFocus then finds
        // its window active and does not start a second activation.
        Input(lock).active = hWnd;
    }
    // The old window is told first, then the new one.
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(hWnd));
    }
    if (hWnd) {
        RaiseTopLevel(hWnd);
        Backend().WindowActivated(hWnd);
        SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(old));
    } else if (GetFocus()) {
        // With no active window the focus goes too. SetFocus(0) skips its activation step, so the
        // two functions don't call each other in a circle.
        SetFocus(0);
    }
    return old;
}

BOOL SetForegroundWindow(HWND hWnd) {
    bool proxy;
    {
        Locked lock;
        Node* n = lock.Find(hWnd);
        if (!n) return FALSE;
        proxy = n->MessageOnly();
    }
    // A message-only node is passed to RemoteSetForeground instead of being activated here; an
    // empty answer counts as failure.
    if (proxy) return RemoteSetForeground(hWnd).value_or(false) ? TRUE : FALSE;
    SetActiveWindow(hWnd);
    // Other programs' windows may cover the window although it is already this program's active
    // one (a second start bringing the first forward): it goes above them on the desktop too.
    RaiseTopLevel(GetAncestor(hWnd, GA_ROOT));
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

SHORT GetKeyState(int vk) {
    Locked lock;
    const uint8_t k = InputOf(lock, GetCurrentThreadId()).keys[vk & 0xFF];
    // Bit 15 makes the result negative while the key is down, and bit 0 is the toggle: a stored
    // 0x81 becomes 0x8001.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reads the state at delivery, so it can run ahead of GetKeyState. Bit 0 stays clear.
SHORT GetAsyncKeyState(int vk) {
    Locked lock;
    return static_cast<SHORT>((Input(lock).asyncKeys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT p) {
    if (!p) return FALSE;
    *p = CursorPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Changes the stored position alone; no move event is queued.
    SetCursorPosition(POINT{x, y});
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name) {
    if (instance) return LoadImage(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    // Without an instance just integer names are served; a string gives 0.
    if (!IS_INTRESOURCE(name)) return 0;
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    static std::mutex m;
    static std::map<int, HCURSOR> stock;
    std::lock_guard lock(m);
    const auto it = stock.find(id);
    // One handle per id for the whole process, so comparing handles of stock cursors works.
    if (it != stock.end()) return it->second;
    auto icon = std::make_shared<IconObject>();
    // The 1 x 1 surface is a filler; the id in systemCursor tells the backend which cursor is
    // meant.
    icon->image = std::make_shared<Surface>(1, 1, Surface::Format::kArgb);
    icon->isIcon = false;
    icon->systemCursor = id;
    const HCURSOR h = Icons().Add(std::move(icon));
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
        Locked lock;
        old = std::exchange(Input(lock).currentCursor, h);
    }
    // The backend is told only when the handle changes, so setting the same cursor on each mouse
    // move costs little.
    if (old != h) SetCurrentCursor(h);
    return old;
}

HCURSOR GetCursor() {
    Locked lock;
    return Input(lock).currentCursor;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    const POINT cursor = CursorPosition();
    bool leaveNow = false;
    std::optional<std::pair<UINT_PTR, DWORD>> arm;
    std::vector<UINT_PTR> kill;
    {
        Locked lock;
        MouseTracking& t = InputOf(lock, GetCurrentThreadId()).tracking;
        if (tme->dwFlags & TME_CANCEL) {
            // A cancel for a window that is not the tracked one has no effect and still succeeds.
            if (t.hwnd == tme->hwndTrack) {
                if (tme->dwFlags & TME_HOVER) CancelHover(t, kill);
                if (tme->dwFlags & TME_LEAVE) t.flags &= ~TME_LEAVE;
            }
        } else {
            Node* under = WindowAt(lock, cursor);
            const bool inside = under && under->Hwnd() == tme->hwndTrack;
            if (!lock.Find(tme->hwndTrack)) return FALSE;
            if (t.hwnd != tme->hwndTrack) {
                // A thread tracks one window at a time; a new one replaces the old request without
                // a leave message.
                CancelHover(t, kill);
                t = MouseTracking{};
                t.hwnd = tme->hwndTrack;
            }
            // A window the mouse is already outside of hears about it at once.
            if ((tme->dwFlags & TME_LEAVE) && !inside) leaveNow = true;
            if ((tme->dwFlags & TME_LEAVE) && inside) t.flags |= TME_LEAVE;
            if (tme->dwFlags & TME_HOVER) {
                t.flags |= TME_HOVER;
                // HOVER_DEFAULT gives 400 ms, and a time of 0 is raised to 1.
                t.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(tme->dwHoverTime, 1);
                t.hoverStart = cursor;
                arm = std::pair{t.hoverTimer, t.hoverTime};
            }
        }
    }
    KillTimers(kill);
    if (arm) {
        // The timer is set without the lock, so its id is stored in a second locked step. An id
        // from an earlier request is passed along, 0 when there is none.
        const UINT_PTR timer = ArmHoverTimer(arm->first, arm->second);
        Locked lock;
        InputOf(lock, GetCurrentThreadId()).tracking.hoverTimer = timer;
    }
    if (leaveNow) PostMessage(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
}

namespace px::win {

// Takes client coordinates and a client-area message, and feeds them through DeliverRawInput, so
// capture, hit tests and hooks apply as for real input. A message outside the table is ignored.
void InjectMouse(HWND hwnd, int x, int y, UINT message, int wheelDelta) {
    POINT p{x, y};
    if (!ClientToScreen(hwnd, &p)) return;
    RawInput raw;
    raw.topLevel = GetAncestor(hwnd, GA_ROOT);
    raw.screen = p;
    struct Kind {
        UINT message;
        RawInput::Kind kind;
        int button;
    };
    static const Kind kinds[] = {
        {WM_MOUSEMOVE, RawInput::Kind::kMouseMove, 0}, {WM_LBUTTONDOWN, RawInput::Kind::kButtonDown, 1},
        {WM_LBUTTONUP, RawInput::Kind::kButtonUp, 1},  {WM_RBUTTONDOWN, RawInput::Kind::kButtonDown, 2},
        {WM_RBUTTONUP, RawInput::Kind::kButtonUp, 2},  {WM_MBUTTONDOWN, RawInput::Kind::kButtonDown, 3},
        {WM_MBUTTONUP, RawInput::Kind::kButtonUp, 3},  {WM_MOUSEWHEEL, RawInput::Kind::kWheel, 0},
    };
    const auto found =
        std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return k.message == message; });
    if (found == std::end(kinds)) return;
    raw.kind = found->kind;
    raw.button = found->button;
    raw.wheelDelta = wheelDelta;
    DeliverRawInput(raw);
}

// Changes the immediate key state as real input does: a key injected as down stays down until its
// release is injected. No character comes with it.
void InjectKey(UINT vk, bool isDown) {
    RawInput raw;
    raw.kind = isDown ? RawInput::Kind::kKeyDown : RawInput::Kind::kKeyUp;
    raw.vk = vk;
    raw.topLevel = GetActiveWindow();
    DeliverRawInput(raw);
}

// Sends the character alone, with no key press around it, so key states stay as they are.
void InjectChar(wchar_t ch) {
    RawInput raw;
    raw.kind = RawInput::Kind::kChar;
    raw.ch = ch;
    raw.topLevel = GetActiveWindow();
    DeliverRawInput(raw);
}

}  // namespace px::win
