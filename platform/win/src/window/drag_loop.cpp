// Drag and drop inside the program (px_drag_loop.h): the registry of drop targets, the drag
// loop on the shared nested loop, and the drag cursors.
#include "px_drag_loop.h"

#include <algorithm>
#include <mutex>

#include "px_modal_loop.h"
#include "window_system.h"

namespace px::win {
namespace {

// Registered targets by window. Only the registering thread's loops call them.
struct Registry {
    std::mutex mutex;
    std::map<HWND, DragTarget*> targets;
};

Registry& TargetRegistry() {
    static Registry* r = new Registry;  // kept for windows destroyed at exit
    return *r;
}

DragTarget* RegisteredTarget(HWND hwnd) {
    Registry& r = TargetRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.targets.find(hwnd);
    return it == r.targets.end() ? nullptr : it->second;
}

// The window under a screen point, or one of its parents, that has a target of this thread.
HWND TargetWindowAt(POINT screen) {
    for (HWND h = WindowFromPoint(screen); h; h = GetAncestor(h, GA_PARENT))
        if (RegisteredTarget(h)) return GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId() ? h : 0;
    return 0;
}

DWORD KeyStateNow() {
    DWORD keys = 0;
    const auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
    if (held(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (held(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (held(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (held(VK_SHIFT)) keys |= MK_SHIFT;
    if (held(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

// The hidden window that holds the capture while the loop runs.
HWND MakeCaptureWindow() {
    static const ATOM registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = L"PxDragLoop";
        return RegisterClass(&wc);
    }();
    if (!registered) return 0;
    return CreateWindowEx(0, L"PxDragLoop", L"", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
}

class DragLoop {
public:
    DragLoop(const DragData& data, DROPEFFECT allowed) : data_(data), allowed_(allowed) {}

    HRESULT Run(DROPEFFECT* effect) {
        const DWORD keys = KeyStateNow();
        button_ = (keys & MK_LBUTTON) ? MK_LBUTTON : (keys & MK_RBUTTON) ? MK_RBUTTON : 0;
        window_ = MakeCaptureWindow();
        if (!window_) return E_FAIL;
        previousCursor_ = GetCursor();
        SetCapture(window_);
        Track(keys, CursorPosition());
        if (!button_) {
            Finish(true);  // nothing held: the drop happens where the mouse is
        } else {
            NestedLoop loop;
            loop.captureWindow = window_;
            loop.preTranslate = [this](MSG& msg) { return Take(msg); };
            loop.done = [this] { return finished_; };
            if (RunNestedLoop(loop) != LoopEnd::kDone) Finish(false);
        }
        DestroyWindow(window_);
        *effect = dropped_ ? effect_ : DROPEFFECT_NONE;
        return dropped_ ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }

private:
    // The loop's share of a message: all mouse and keyboard input; the rest is dispatched.
    bool Take(const MSG& msg) {
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            const POINT point = msg.pt;
            const DWORD keys = KeyStateNow();
            if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
                if (!(keys & button_)) Finish(true);
            } else if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
                Finish(false);  // the other button
            } else {
                Track(keys, point);
            }
            return true;
        }
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_ESCAPE)
                Finish(false);
            else if (msg.wParam == VK_CONTROL || msg.wParam == VK_SHIFT)
                Track(KeyStateNow(), CursorPosition());
            return true;
        }
        return false;
    }

    // Tells the targets where the mouse is now.
    void Track(DWORD keys, POINT point) {
        const HWND under = TargetWindowAt(point);
        if (under != current_) {
            Leave();
            current_ = under;
            if (DragTarget* t = RegisteredTarget(current_))
                effect_ = NormalizeDropEffect(t->DragEnter(current_, data_, keys, point), allowed_);
        } else if (DragTarget* t = RegisteredTarget(current_)) {
            effect_ = NormalizeDropEffect(t->DragOver(current_, data_, keys, point), allowed_);
        }
        if (!RegisteredTarget(current_)) effect_ = DROPEFFECT_NONE;
        SetCursor(DragCursor(effect_));
    }

    void Leave() {
        if (DragTarget* t = RegisteredTarget(current_)) t->DragLeave(current_);
        current_ = 0;
        effect_ = DROPEFFECT_NONE;
    }

    void Finish(bool drop) {
        finished_ = true;
        // The drag is over before the target hears it, so a drop may run a modal loop of its
        // own (a message box saying why it refuses).
        if (GetCapture() == window_) ReleaseCapture();
        SetCursor(previousCursor_);
        DragTarget* t = RegisteredTarget(current_);
        if (!drop || !t || effect_ == DROPEFFECT_NONE) {
            Leave();
            return;
        }
        effect_ =
            NormalizeDropEffect(t->Drop(current_, data_, KeyStateNow(), CursorPosition(), effect_), allowed_);
        dropped_ = true;
    }

    const DragData& data_;
    const DROPEFFECT allowed_;
    DWORD button_ = 0;
    HWND window_ = 0;
    HCURSOR previousCursor_ = 0;
    HWND current_ = 0;
    DROPEFFECT effect_ = DROPEFFECT_NONE;
    bool finished_ = false;
    bool dropped_ = false;
};

// The arrow of the drag cursors, and the box below it that tells copy (with a plus) from move.
constexpr const char* kArrow[] = {
    "#",        "##",       "#.#",       "#..#",       "#...#",       "#....#",
    "#.....#",  "#......#", "#.......#", "#........#", "#.....#####", "#..#..#",
    "#.# #..#", "##  #..#", "#    #..#", "     #..#",  "      ##",
};
constexpr int kBoxTop = 18, kBoxLeft = 6, kBoxSide = 11;

// A 32 x 32 cursor with its hot spot at the arrow's tip.
HCURSOR MakeEffectCursor(bool plus) {
    constexpr int kSide = 32, kStride = kSide / 8;
    BYTE andPlane[kSide * kStride], xorPlane[kSide * kStride];
    std::fill(std::begin(andPlane), std::end(andPlane), 0xFF);  // transparent
    std::fill(std::begin(xorPlane), std::end(xorPlane), 0x00);
    const auto set = [&](int x, int y, bool white) {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        andPlane[y * kStride + x / 8] &= static_cast<BYTE>(~bit);
        if (white) xorPlane[y * kStride + x / 8] |= bit;
    };
    for (int y = 0; y < static_cast<int>(std::size(kArrow)); ++y)
        for (int x = 0; kArrow[y][x]; ++x)
            if (kArrow[y][x] != ' ') set(x, y, kArrow[y][x] == '.');
    const int middle = kBoxSide / 2;
    for (int y = 0; y < kBoxSide; ++y)
        for (int x = 0; x < kBoxSide; ++x) {
            const bool edge = x == 0 || y == 0 || x == kBoxSide - 1 || y == kBoxSide - 1;
            const bool cross = plus && (x == middle || y == middle) && x >= 3 && y >= 3 &&
                               x <= kBoxSide - 4 && y <= kBoxSide - 4;
            set(kBoxLeft + x, kBoxTop + y, !edge && !cross);
        }
    return CreateCursor(0, 0, 0, kSide, kSide, andPlane, xorPlane);
}

}  // namespace

HRESULT RegisterDragTarget(HWND hwnd, DragTarget* target) {
    if (!target || !IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return DRAGDROP_E_INVALIDHWND;
    Registry& r = TargetRegistry();
    std::lock_guard lock(r.mutex);
    return r.targets.emplace(hwnd, target).second ? S_OK : DRAGDROP_E_ALREADYREGISTERED;
}

HRESULT RevokeDragTarget(HWND hwnd) {
    Registry& r = TargetRegistry();
    std::lock_guard lock(r.mutex);
    return r.targets.erase(hwnd) ? S_OK : DRAGDROP_E_NOTREGISTERED;
}

void ForgetDragTarget(HWND hwnd) { RevokeDragTarget(hwnd); }

DROPEFFECT NormalizeDropEffect(DROPEFFECT answer, DROPEFFECT allowed) {
    constexpr DROPEFFECT kEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    answer &= kEffects;
    if (answer & allowed) {
        // One effect: copy before move before link when a target answers several.
        for (DROPEFFECT e : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
            if (answer & allowed & e) return e;
    }
    if ((answer & DROPEFFECT_MOVE) && (allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
    if ((answer & DROPEFFECT_COPY) && (allowed & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE;
    return DROPEFFECT_NONE;
}

HRESULT RunDragLoop(const DragData& data, DROPEFFECT allowed, DROPEFFECT* effect) {
    if (!effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    return DragLoop(data, allowed).Run(effect);
}

HCURSOR DragCursor(DROPEFFECT effect) {
    // Made once for the process, like the stock cursors.
    static const HCURSOR copy = MakeEffectCursor(true);
    static const HCURSOR move = MakeEffectCursor(false);
    if (effect == DROPEFFECT_COPY) return copy;
    if (effect == DROPEFFECT_MOVE) return move;
    return LoadCursor(0, IDC_NO);
}

}  // namespace px::win
