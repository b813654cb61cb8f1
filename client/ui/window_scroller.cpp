/*
 * Steers a camera by the mouse's place around a fixed screen point. Start makes the window and
 * takes the capture, and the object then lives as long as the capture: the handlers that end it
 * call ReleaseCapture, OnCaptureChanged destroys the window, OnDestroy removes the hooks, and
 * PostNcDestroy stops the camera and deletes the object. Mouse moves choose the direction, a left
 * click switches the movement on or off, and Steer is the one path to the device. After
 * ReleaseCapture no member may be touched, since the object is gone by then.
 */
#include "window_scroller.h"

#include <cmath>
#include <cstdlib>

#include "core/device.h"
#include "steering_pictures.h"

CWindowScroller* CWindowScroller::active_ = nullptr;

namespace {

constexpr int kDiameter = 36;
constexpr int kHalf = 17;  // the origin's distance from the window's corner, and the dead zone
constexpr UINT_PTR kRestartTimer = 1;
constexpr UINT kRestartPauseMs = 200;

}  // namespace

BEGIN_MESSAGE_MAP(CWindowScroller, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEACTIVATE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MBUTTONDOWN()
ON_MESSAGE(WM_XBUTTONDOWN, &CWindowScroller::OnXButtonDown)
ON_WM_CAPTURECHANGED()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

UINT CWindowScroller::DestroyedMessage() {
    // Registering the same string gives the same number each time, so the owner can compare
    // messages with it; the static asks once.
    static const UINT message =
        ::RegisterWindowMessage(L"RWM_OnDestroyWindowScroller{3B89C798-5382-4b00-8668-5EB1649C6294}");
    return message;
}

int CWindowScroller::DirectionFor(CPoint offset, int nOwnerWidth, int nOwnerHeight) {
    // The ratio needs a height; OnMouseMove takes the negative answer as no change.
    if (nOwnerHeight == 0) return -1;
    if (std::abs(offset.x) < kHalf && std::abs(offset.y) < kHalf) return kNone;
    // The owner's diagonals divide the directions. At 800 by 400 the ratio is 2: an offset of (50,
    // 20) compares 50 with 40 and gives right, while (50, 30) compares 50 with 60 and gives down.
    const double ratio = static_cast<double>(nOwnerWidth) / nOwnerHeight;
    if (std::abs(offset.x) > std::fabs(offset.y * ratio)) return offset.x < 0 ? kLeft : kRight;
    return offset.y <= 0 ? kUp : kDown;
}

CWindowScroller* CWindowScroller::Open(CWnd* pOwner, IWindowScrollerOwner* pSteering, int x, int y) {
    if (!pOwner || !pOwner->m_hWnd) return nullptr;
    auto* scroller = new CWindowScroller(pOwner, pSteering, x, y);
    // A window that could not be made has ended the object already.
    return scroller->Start() ? scroller : nullptr;
}

CWindowScroller::CWindowScroller(CWnd* pOwner, IWindowScrollerOwner* pSteering, int x, int y)
    : owner_(pOwner), ownerWindow_(pOwner->m_hWnd), steering_(pSteering), origin_(x, y) {
    // Converted once here, because OnMouseMove subtracts it from screen points.
    pOwner->ClientToScreen(&origin_);
    for (int direction = kNone; direction <= kRight; ++direction)
        cursors_[direction] = CreateSteeringCursor(direction);
    icon_ = CreateSteeringIcon();
}

CWindowScroller::~CWindowScroller() {
    for (HCURSOR cursor : cursors_) ::DestroyCursor(cursor);
    ::DestroyIcon(icon_);
}

BOOL CWindowScroller::Start() {
    // Never active: the owner keeps the keyboard (the display server gives such a window no focus).
    if (!CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, origin_.x - kHalf,
                  origin_.y - kHalf, kDiameter, kDiameter, ownerWindow_, 0))
        return FALSE;
    owner_->SetFocus();
    SetCapture();
    // Set before the hooks go in, since both hook functions reach the object only through it.
    active_ = this;
    keyboardHook_ = ::SetWindowsHookEx(WH_KEYBOARD, &KeyboardHook, 0, ::GetCurrentThreadId());
    mouseHook_ = ::SetWindowsHookEx(WH_MOUSE, &MouseHook, 0, ::GetCurrentThreadId());
    SetDirectionCursor();
    return TRUE;
}

int CWindowScroller::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    // The system owns the region after this call, so it is not deleted here.
    SetWindowRgn(::CreateEllipticRgn(0, 0, kDiameter, kDiameter), FALSE);
    return 0;
}

void CWindowScroller::OnPaint() {
    CPaintDC dc(this);
    CBrush face(::GetSysColor(COLOR_WINDOW));
    const HGDIOBJ previous = dc.SelectObject(face.GetSafeHandle());
    dc.Ellipse(1, 1, 34, 34);
    // The brush must leave the device context before its destructor runs, as a selected brush
    // cannot be deleted.
    dc.SelectObject(previous);
    dc.DrawIcon(1, 1, icon_);
}

void CWindowScroller::SetDirectionCursor() const {
    const int direction = m_nDirection >= kNone && m_nDirection <= kRight ? m_nDirection : kNone;
    ::SetCursor(cursors_[direction]);
}

void CWindowScroller::Steer(int direction) {
    // Without the owner's window the owner itself may be gone, and with it its device.
    if (!steering_ || !::IsWindow(ownerWindow_)) return;
    CIDevice* device = steering_->GetScrollerDevice();
    if (device && device->HasViewStream() && device->IsViewing())
        device->PtzDragMove(direction, steering_->GetScrollerSpeed());
}

void CWindowScroller::OnMouseMove(UINT nFlags, CPoint point) {
    CRect owner;
    ClientToScreen(&point);
    if (!::IsWindow(ownerWindow_) || !::GetWindowRect(ownerWindow_, &owner) || !owner.PtInRect(point)) {
        ::ReleaseCapture();  // which ends this window
        // The loss of the capture is reported during the call above, so the object is already
        // deleted and not even the base handler may run.
        return;
    }
    CRect client;
    ::GetClientRect(ownerWindow_, &client);
    const int direction = DirectionFor(point - origin_, client.Width(), client.Height());
    if (direction < 0) return;
    if (direction != m_nDirection) {
        m_nDirection = direction;
        if (m_bMoving) {
            // Back inside the dead zone only this stop happens; m_bMoving stays set, so leaving
            // the zone again starts the camera without another click.
            Steer(kNone);
            // The new direction starts after a pause; a further change replaces it.
            KillTimer(kRestartTimer);
            pendingDirection_ = direction;
            if (direction != kNone) SetTimer(kRestartTimer, kRestartPauseMs);
        }
    }
    SetDirectionCursor();
    CWnd::OnMouseMove(nFlags, point);
}

void CWindowScroller::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kRestartTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is killed, and one start is enough.
    KillTimer(kRestartTimer);
    if (m_bMoving && pendingDirection_ != kNone) Steer(pendingDirection_);
}

int CWindowScroller::OnMouseActivate(CWnd* /*pDesktopWnd*/, UINT /*nHitTest*/, UINT /*message*/) {
    // Clicks never take the keyboard from the owner: a key must reach it.
    return MA_NOACTIVATE;
}

void CWindowScroller::OnLButtonDown(UINT /*nFlags*/, CPoint /*point*/) {
    // A start still waiting for its pause must not follow a stop made by this click.
    KillTimer(kRestartTimer);
    if (m_bMoving) {
        m_bMoving = FALSE;
        Steer(kNone);
    } else {
        // With the mouse in the dead zone this sends 0, and the movement begins with the first
        // direction OnMouseMove finds.
        Steer(m_nDirection);
        m_bMoving = TRUE;
    }
}

void CWindowScroller::OnRButtonDown(UINT /*nFlags*/, CPoint /*point*/) { ::ReleaseCapture(); }

void CWindowScroller::OnMButtonDown(UINT /*nFlags*/, CPoint /*point*/) { ::ReleaseCapture(); }

LRESULT CWindowScroller::OnXButtonDown(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    ::ReleaseCapture();
    return TRUE;
}

void CWindowScroller::OnCaptureChanged(CWnd* pWnd) {
    if (pWnd != this) DestroyWindow();
}

void CWindowScroller::OnDestroy() {
    if (keyboardHook_) ::UnhookWindowsHookEx(keyboardHook_);
    if (mouseHook_) ::UnhookWindowsHookEx(mouseHook_);
    keyboardHook_ = mouseHook_ = 0;
    // From here on the hook functions find no scroller and only pass events along.
    if (active_ == this) active_ = nullptr;
    CWnd::OnDestroy();
}

void CWindowScroller::PostNcDestroy() {
    // Without this stop nothing would end a movement still under way.
    if (m_bMoving) Steer(kNone);
    m_bMoving = FALSE;
    m_nDirection = kNone;
    // Copied out first, because the member is gone after the delete and the message may only
    // follow it.
    const HWND owner = ownerWindow_;
    delete this;
    ::PostMessage(owner, DestroyedMessage(), 0, 0);
}

LRESULT CWindowScroller::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    // The next hook's answer is taken before the capture goes: that ends the object.
    const LRESULT next = ::CallNextHookEx(active_ ? active_->keyboardHook_ : 0, code, wParam, lParam);
    if (code == HC_ACTION && active_) ::ReleaseCapture();
    return next;
}

LRESULT CWindowScroller::MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    const LRESULT next = ::CallNextHookEx(active_ ? active_->mouseHook_ : 0, code, wParam, lParam);
    if (code == HC_ACTION && active_ && wParam == WM_MOUSEWHEEL) {
        ::ReleaseCapture();
        return 1;  // the wheel ends the window and goes no further
    }
    return next;
}
