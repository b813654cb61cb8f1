// The PTZ steering window: a small round pop-up that marks an origin over a window (the video
// tile opens one on a middle press). While it exists it holds the mouse, shows a direction
// cursor for where the mouse is relative to the origin, and a left click starts or stops a
// pan or tilt of the owner's camera in that direction. Any key (which still reaches its
// target), the wheel (which does not), another button, leaving the owner or any other loss of
// the mouse ends it: the movement stops, the owner hears of it and the object deletes itself.
#pragma once

#include "afxwin.h"

class CIDevice;

// What the steering window asks of the window it was opened over.
class IWindowScrollerOwner {
public:
    virtual ~IWindowScrollerOwner() = default;
    // The camera that moves: the tile's current device, or null.
    virtual CIDevice* GetScrollerDevice() = 0;
    // The PTZ panel's speed.
    virtual int GetScrollerSpeed() = 0;
};

class CWindowScroller : public CWnd {
public:
    enum Direction { kNone = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

    // Opens the window centred on (x, y) of the owner's client area; null when it cannot be
    // made. The object deletes itself when its window goes; once it is gone the registered
    // message (DestroyedMessage) is posted to the owner, once, so the owner drops its pointer
    // there.
    static CWindowScroller* Open(CWnd* pOwner, IWindowScrollerOwner* pSteering, int x, int y);
    // "RWM_OnDestroyWindowScroller{3B89C798-5382-4b00-8668-5EB1649C6294}", wParam and lParam 0.
    static UINT DestroyedMessage();
    // The direction of a cursor `offset` pixels from the origin over an owner of that client
    // size: none within 16 pixels in both axes, else horizontal when |dx| > |dy| * width /
    // height; -1 (no change) for an owner without height.
    static int DirectionFor(CPoint offset, int nOwnerWidth, int nOwnerHeight);

    int m_nDirection = kNone;
    BOOL m_bMoving = FALSE;  // a click started a movement

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnXButtonDown(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    CWindowScroller(CWnd* pOwner, IWindowScrollerOwner* pSteering, int x, int y);
    ~CWindowScroller() override;
    // Makes the window, takes the focus for the owner, the mouse and the hooks.
    BOOL Start();
    // PtzDragMove on the owner's device while it is viewing (0 stops).
    void Steer(int direction);
    void SetDirectionCursor() const;
    static LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam);

    CWnd* owner_;
    HWND ownerWindow_;
    IWindowScrollerOwner* steering_;
    CPoint origin_;  // screen coordinates
    HHOOK keyboardHook_ = 0;
    HHOOK mouseHook_ = 0;
    HCURSOR cursors_[5] = {};  // by direction
    HICON icon_ = 0;
    int pendingDirection_ = kNone;  // started when the pause after a change ends

    // The scroller the hooks serve: one at a time.
    static CWindowScroller* active_;
};
