// CDockContext: dragging a control bar to another side of its frame or out of it, resizing a
// floating one, and toggling between its last docked and floating places.
#include <memory>

#include "afx_docking.h"
#include "drag_overlay.h"
#include "px_modal_loop.h"

namespace {

// A drag rectangle the cursor is not over along an axis is centred on the cursor along it, so
// that the rectangle shown follows the cursor wherever the bar was grabbed.
void KeepUnderCursor(CRect& rect, CPoint pt) {
    // The right and bottom edges count as outside. A rectangle from 0 to 100 with the cursor at
    // 150 moves by 150 - 50, to 100 through 200.
    if (pt.x < rect.left || pt.x >= rect.right) rect.OffsetRect(pt.x - (rect.left + rect.right) / 2, 0);
    if (pt.y < rect.top || pt.y >= rect.bottom) rect.OffsetRect(0, pt.y - (rect.top + rect.bottom) / 2);
}

bool IsHorz(DWORD style) { return (style & CBRS_ORIENT_HORZ) != 0; }

// The overlay of each context's drag: one per thread at a time, as there is one mouse.
std::unique_ptr<px::mfc::DragOverlay>& Overlay() {
    thread_local std::unique_ptr<px::mfc::DragOverlay> overlay;
    return overlay;
}

}  // namespace

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar->m_pDockSite) {}

CDockContext::~CDockContext() = default;

// Returns only when the drag is over, as Track runs its own message loop. The dock side is worked
// out before the first drawing because DrawFocusRect picks its rectangle by it.
void CDockContext::StartDrag(CPoint pt) {
    if (!InitDrag(pt)) return;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
    Track();
}

BOOL CDockContext::InitDrag(CPoint pt) {
    // The dock site is read again for each drag, since the bar may have gained or changed it after
    // the constructor ran.
    m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return FALSE;
    m_dwDockStyle = m_pBar->m_dwDockStyle;
    m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
    // The keys' state is sampled once here; later changes arrive through OnKey.
    m_bFlip = ::GetKeyState(VK_SHIFT) < 0;
    m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
    m_bDragging = TRUE;
    InitLoop();

    CRect rect;
    m_pBar->GetWindowRect(&rect);
    m_ptLast = m_ptStart = pt;
    // The bar is measured for all four outcomes up front: docked or floating, each horizontal or
    // vertical. Move shifts the four rectangles together, so a change of side or a press of Shift
    // only selects another one.
    CSize sizeHorz, sizeVert, sizeFloatHorz, sizeFloatVert;
    if (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
        sizeHorz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
        sizeVert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
        sizeFloatHorz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
        sizeFloatVert = m_pBar->CalcDynamicLayout(0, LM_MRUWIDTH);
    } else {
        sizeHorz = sizeFloatHorz = m_pBar->CalcFixedLayout(FALSE, TRUE);
        sizeVert = sizeFloatVert = m_pBar->CalcFixedLayout(FALSE, FALSE);
    }
    m_rectDragHorz = CRect(rect.TopLeft(), sizeHorz);
    m_rectDragVert = CRect(rect.TopLeft(), sizeVert);
    // A floating frame's client area starts where the bar is.
    m_rectFrameDragHorz = CRect(rect.TopLeft(), sizeFloatHorz);
    m_rectFrameDragVert = CRect(rect.TopLeft(), sizeFloatVert);
    CMiniFrameWnd::CalcBorders(&m_rectFrameDragHorz);
    CMiniFrameWnd::CalcBorders(&m_rectFrameDragVert);
    // This comes after CalcBorders, so the floating rectangles are tested against the cursor with
    // their borders included.
    for (CRect* drag : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        KeepUnderCursor(*drag, pt);
    return TRUE;
}

void CDockContext::StartResize(int nHitTest, CPoint pt) {
    m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite || !m_pBar->IsFloating()) return;
    m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
    m_bDragging = FALSE;
    m_nHitTest = nHitTest;
    InitLoop();
    m_ptLast = m_ptStart = pt;
    CWnd* frame = m_pBar->GetParentFrame();
    m_pBar->GetWindowRect(&m_rectRequestedSize);
    m_rectActualSize = m_rectRequestedSize;
    frame->GetWindowRect(&m_rectActualFrameSize);
    // Holds the frame's thickness on each side as positive numbers: a frame from 100 to 300 around
    // a bar from 104 to 296 gives 4 left and 4 right. Stretch inflates the bar's new size by them
    // to get the frame's.
    m_rectFrameBorders = CRect(m_rectRequestedSize.left - m_rectActualFrameSize.left,
                               m_rectRequestedSize.top - m_rectActualFrameSize.top,
                               m_rectActualFrameSize.right - m_rectRequestedSize.right,
                               m_rectActualFrameSize.bottom - m_rectRequestedSize.bottom);
    m_rectFrameDragHorz = m_rectActualFrameSize;
    DrawFocusRect();
    Track();
}

void CDockContext::Move(CPoint pt) {
    const CPoint offset = pt - m_ptLast;
    if (offset == CPoint(0, 0)) return;
    for (CRect* drag : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        drag->OffsetRect(offset);
    m_ptLast = pt;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

// Mouse movement adds up in m_rectRequestedSize, while m_rectActualSize takes the size the bar
// answers. If 215 is requested and the bar answers 200, the next offset still adds to 215; adding
// to the answer would lose small movements and the edge would fall behind the cursor.
void CDockContext::Stretch(CPoint pt) {
    const CPoint offset = pt - m_ptLast;
    m_ptLast = pt;
    const bool left = m_nHitTest == HTLEFT || m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT;
    const bool right = m_nHitTest == HTRIGHT || m_nHitTest == HTTOPRIGHT || m_nHitTest == HTBOTTOMRIGHT;
    const bool top = m_nHitTest == HTTOP || m_nHitTest == HTTOPLEFT || m_nHitTest == HTTOPRIGHT;
    const bool bottom = m_nHitTest == HTBOTTOM || m_nHitTest == HTBOTTOMLEFT || m_nHitTest == HTBOTTOMRIGHT;
    if (left) m_rectRequestedSize.left += offset.x;
    if (right) m_rectRequestedSize.right += offset.x;
    if (top) m_rectRequestedSize.top += offset.y;
    if (bottom) m_rectRequestedSize.bottom += offset.y;

    // A side edge asks for a width, a top or bottom edge for a height; the bar answers its size.
    const bool lengthY = (top || bottom) && !(left || right);
    const DWORD mode = LM_HORZ | (lengthY ? LM_LENGTHY : 0);
    const int length = lengthY ? m_rectRequestedSize.Height() : m_rectRequestedSize.Width();
    const CSize size = m_pBar->CalcDynamicLayout(length, mode);
    m_rectActualSize = m_rectRequestedSize;
    // The edge opposite the dragged one stays put. With the left edge dragged, the right one at
    // 300 and an answer of 200, the left edge lands on 100.
    if (left)
        m_rectActualSize.left = m_rectActualSize.right - size.cx;
    else
        m_rectActualSize.right = m_rectActualSize.left + size.cx;
    if (top)
        m_rectActualSize.top = m_rectActualSize.bottom - size.cy;
    else
        m_rectActualSize.bottom = m_rectActualSize.top + size.cy;
    m_rectActualFrameSize = m_rectActualSize;
    m_rectActualFrameSize.InflateRect(m_rectFrameBorders.left, m_rectFrameBorders.top,
                                      m_rectFrameBorders.right, m_rectFrameBorders.bottom);
    DrawFocusRect();
}

void CDockContext::EndResize() {
    CancelLoop();
    const bool lengthY = m_nHitTest == HTTOP || m_nHitTest == HTBOTTOM;
    const int length = lengthY ? m_rectActualSize.Height() : m_rectActualSize.Width();
    // The length asked for comes from the bar's last answer, not from the mouse, and LM_COMMIT
    // makes this the call that applies it.
    m_pBar->CalcDynamicLayout(length, LM_HORZ | LM_COMMIT | (lengthY ? LM_LENGTHY : 0));
    CFrameWnd* frame = m_pBar->GetParentFrame();
    // Only the position is set here; the size is left to the frame's RecalcLayout, which follows
    // the committed bar.
    frame->SetWindowPos(nullptr, m_rectActualFrameSize.left, m_rectActualFrameSize.top, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
}

// CancelLoop clears the feedback before any window moves. It leaves m_dwOverDockStyle and the drag
// rectangles as the last Move or key set them, and they decide between docking and floating.
void CDockContext::EndDrag() {
    CancelLoop();
    // A press and release on the spot is no drag (the first half of a double click).
    if (m_ptLast == m_ptStart) return;
    if (m_dwOverDockStyle) {
        CDockBar* dockBar = GetDockBar(m_dwOverDockStyle);
        if (!dockBar) return;
        const CRect rect = IsHorz(m_dwOverDockStyle) ? m_rectDragHorz : m_rectDragVert;
        m_uMRUDockID = dockBar->GetDlgCtrlID();
        m_rectMRUDockPos = rect;
        // The place is kept in the dock bar's client coordinates, so ToggleDocking can return the
        // bar there even after the frame window has moved.
        dockBar->ScreenToClient(&m_rectMRUDockPos);
        m_pDockSite->DockControlBar(m_pBar, dockBar, &rect);
        m_pDockSite->RecalcLayout();
        return;
    }
    // Shift turns the bar's present orientation around: a horizontal bar floats vertically with
    // it, and a vertical one horizontally.
    const bool horz = IsHorz(m_dwStyle) != (m_bFlip != FALSE);
    // The docked place must be noted before FloatControlBar takes the bar away. A bar that already
    // floats keeps the place noted earlier.
    if (!m_pBar->IsFloating() && m_pBar->m_pDockBar) {
        m_uMRUDockID = m_pBar->m_pDockBar->GetDlgCtrlID();
        m_pBar->GetWindowRect(&m_rectMRUDockPos);
        m_pBar->m_pDockBar->ScreenToClient(&m_rectMRUDockPos);
    }
    m_ptMRUFloatPos = (horz ? m_rectFrameDragHorz : m_rectFrameDragVert).TopLeft();
    m_dwMRUFloatStyle = (horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) | (m_dwDockStyle & CBRS_FLOAT_MULTI);
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
    m_pDockSite->RecalcLayout();
}

// A floating bar goes back to its noted dock bar, or stays as it is when no ID was noted. A docked
// bar has its place noted first, then floats.
void CDockContext::ToggleDocking() {
    m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return;
    if (m_pBar->IsFloating()) {
        auto* dockBar =
            static_cast<CDockBar*>(m_uMRUDockID ? m_pDockSite->GetControlBar(m_uMRUDockID) : nullptr);
        if (!dockBar) return;
        CRect rect = m_rectMRUDockPos;
        dockBar->ClientToScreen(&rect);
        m_pDockSite->ReDockControlBar(m_pBar, dockBar, &rect);
        m_pDockSite->RecalcLayout();
        return;
    }
    if (!m_pBar->m_pDockBar) return;
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    m_uMRUDockID = m_pBar->m_pDockBar->GetDlgCtrlID();
    m_rectMRUDockPos = rect;
    m_pBar->m_pDockBar->ScreenToClient(&m_rectMRUDockPos);
    // A zero style means no floating place is known yet, so the bar floats where it stands in its
    // present orientation. Both alignments stored are nonzero, so later toggles reuse the noted
    // place.
    if (!m_dwMRUFloatStyle) {
        m_dwMRUFloatStyle = (IsHorz(m_pBar->m_dwStyle) ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) |
                            (m_pBar->m_dwDockStyle & CBRS_FLOAT_MULTI);
        m_ptMRUFloatPos = rect.TopLeft();
    }
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
    m_pDockSite->RecalcLayout();
}

// Runs the drag or resize to its end. The result is TRUE only for a release of the left button,
// even one without movement, and FALSE for a cancel or when some window of the thread already
// holds the capture.
BOOL CDockContext::Track() {
    if (::GetCapture()) {
        CancelLoop();
        return FALSE;
    }
    m_pBar->SetCapture();
    bool finished = false;
    bool completed = false;
    px::win::NestedLoop loop;
    loop.captureWindow = m_pBar->m_hWnd;
    loop.done = [&] { return finished; };
    loop.preTranslate = [&](MSG& msg) {
        switch (msg.message) {
            case WM_MOUSEMOVE: {
                // The message holds client coordinates of its window, while the drag rectangles
                // are in screen coordinates.
                CPoint pt(msg.lParam);
                ::ClientToScreen(msg.hwnd, &pt);
                if (m_bDragging) {
                    Move(pt);
                } else {
                    Stretch(pt);
                }
                return true;
            }
            case WM_LBUTTONUP:
                // m_bDragging has to be read before either call, because both start with
                // CancelLoop, which clears it.
                if (m_bDragging)
                    EndDrag();
                else
                    EndResize();
                finished = completed = true;
                return true;
            case WM_RBUTTONDOWN:
                CancelLoop();
                finished = true;
                return true;
            case WM_KEYDOWN:
            case WM_KEYUP:
                if (msg.wParam == VK_ESCAPE) {
                    CancelLoop();
                    finished = true;
                } else if (m_bDragging) {
                    OnKey(static_cast<int>(msg.wParam), msg.message == WM_KEYDOWN);
                }
                // Keys with no meaning here are swallowed as well, so none reaches the program
                // during a drag.
                return true;
            default: return false;
        }
    };
    px::win::RunNestedLoop(loop);
    // The loop can also end without a button or Escape; the overlay and the capture must still be
    // given up.
    if (!finished) CancelLoop();
    return completed;
}

BOOL CDockContext::OnKey(int nChar, BOOL bDown) {
    if (nChar == VK_CONTROL) {
        UpdateState(&m_bForceFrame, bDown);
        return TRUE;
    }
    if (nChar == VK_SHIFT) {
        UpdateState(&m_bFlip, bDown);
        return TRUE;
    }
    return FALSE;
}

void CDockContext::UpdateState(BOOL* pFlag, BOOL bNewValue) {
    // A held key repeats WM_KEYDOWN, and the repeats stop here. A real change tests the dock sides
    // again and redraws, though the mouse has not moved.
    if (*pFlag == bNewValue) return;
    *pFlag = bNewValue;
    m_dwOverDockStyle = (m_bDragging && !m_bForceFrame) ? CanDock() : 0;
    DrawFocusRect();
}

DWORD CDockContext::CanDock() {
    const bool horzFirst = IsHorz(m_dwStyle) != (m_bFlip != FALSE);
    // Each rectangle is tried only against sides of its own orientation, the horizontal one at top
    // and bottom and the vertical one at left and right.
    const DWORD horzStyle = m_dwDockStyle & ~CBRS_ORIENT_VERT;
    const DWORD vertStyle = m_dwDockStyle & ~CBRS_ORIENT_HORZ;
    DWORD dock = horzFirst ? CanDock(m_rectDragHorz, horzStyle) : CanDock(m_rectDragVert, vertStyle);
    // Shift keeps the bar to the other orientation; without it either will do.
    if (!dock && !m_bFlip)
        dock = horzFirst ? CanDock(m_rectDragVert, vertStyle) : CanDock(m_rectDragHorz, horzStyle);
    return dock;
}

DWORD CDockContext::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar) {
    if (!m_pDockSite || !(dwDockStyle & CBRS_ALIGN_ANY)) return 0;
    return m_pDockSite->CanDock(rect, dwDockStyle, ppDockBar);
}

// Repeats the hit test for the side already found, this time to get the dock bar itself. The
// result stays null if the test fails, and EndDrag then leaves the bar where it is.
CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle) {
    CDockBar* dockBar = nullptr;
    CanDock(IsHorz(dwOverDockStyle) ? m_rectDragHorz : m_rectDragVert, dwOverDockStyle, &dockBar);
    return dockBar;
}

// Picks the rectangle and line thickness for the present state: 3 pixels over a dock side, the
// system's frame size less one for a floating or resized frame. bRemove passes a zero size, which
// hides the overlay.
void CDockContext::DrawFocusRect(BOOL bRemove) {
    CRect rect;
    CSize size(3, 3);
    if (bRemove) {
        rect = m_rectLast;
        size = CSize(0, 0);
    } else if (!m_bDragging) {
        rect = m_rectActualFrameSize;
        size = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
    } else if (m_dwOverDockStyle) {
        rect = IsHorz(m_dwOverDockStyle) ? m_rectDragHorz : m_rectDragVert;
    } else {
        rect = (IsHorz(m_dwStyle) != (m_bFlip != FALSE)) ? m_rectFrameDragHorz : m_rectFrameDragVert;
        size = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
    }
    DrawDragRect(rect, size);
}

void CDockContext::DrawDragRect(const CRect& rect, CSize size) {
    // An unchanged frame is not shown again, which also keeps repeats out of the trace.
    if (rect == m_rectLast && size == m_sizeLast) return;
    if (Overlay()) Overlay()->Show(rect, size);
    m_rectLast = rect;
    m_sizeLast = size;
    m_bDitherLast = size != CSize(0, 0) && size != CSize(3, 3);
}

void CDockContext::InitLoop() {
    px::mfc::DragOverlay::BeginTrace();
    Overlay() = std::make_unique<px::mfc::DragOverlay>();
    // An empty rectangle with zero size stands for nothing drawn, so the first real frame differs
    // from it and gets through DrawDragRect.
    m_rectLast.SetRectEmpty();
    m_sizeLast = CSize(0, 0);
    m_bDitherLast = FALSE;
}

// May run more than once for a drag: without an overlay there is nothing to hide. The capture is
// released only if the bar holds it, as Track also comes here when another window does.
void CDockContext::CancelLoop() {
    if (Overlay()) {
        DrawFocusRect(TRUE);
        Overlay().reset();
    }
    if (::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
    m_bDragging = FALSE;
}
