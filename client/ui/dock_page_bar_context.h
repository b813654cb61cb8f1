// The page bar's dock context: a caption drag moves the bar beside another page bar, to a side
// of the frame's view or near the frame's edge, or into a floating frame. It keeps the
// framework's loop, drag rectangles and feedback; it decides where the bar goes.
#pragma once

#include "afx_docking.h"

class CDockPageBar;

class CDockPageBarContext : public CDockContext {
public:
    // What the cursor is over (m_nDockMode), or-ed with the zone bits.
    static constexpr int kOverPageBar = 8;
    static constexpr int kOverView = 2;
    static constexpr int kNearFrameEdge = 4;
    static constexpr int kZoneLeft = 0x100;
    static constexpr int kZoneRight = 0x200;
    static constexpr int kZoneTop = 0x400;
    static constexpr int kZoneBottom = 0x800;

    explicit CDockPageBarContext(CControlBar* pBar) : CDockContext(pBar) {}

    void StartDrag(CPoint pt) override;
    void Move(CPoint pt) override;
    void EndDrag() override;

    BOOL m_bOverSelf = FALSE;
    BOOL m_bDetachPage = FALSE;  // Brindle's page drag
    int m_nDockMode = 0;
    CDockPageBar* m_pTargetBar = nullptr;
    CRect m_rcDock;  // screen
    BOOL m_bDockRectValid = FALSE;

protected:
    // The feedback: the dock rectangle, else the framework's rectangle for the dock style, else
    // the floating frame; bRemove hides it.
    void ShowFeedback(BOOL bRemove);
    // The page bar (or the floating frame holding one) whose window is pWnd or holds it.
    static CDockPageBar* PageBarAt(CWnd* pWnd);
    // Where the cursor at pt docks the bar: the dock rectangle, its mode and the dock style
    // (0 when it docks nowhere).
    DWORD FindDockRect(CPoint pt);
};
