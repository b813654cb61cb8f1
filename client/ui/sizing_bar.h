// The sizing control bar's behaviour, shared by the programs' sizing bars (Ostrel's
// CSizingControlBar here, Brindle's own in playback/docking), which differ only in the options
// of SizingVariant.
//
// A sizing bar is a docking control bar whose size the user changes by dragging its edges. Bars
// docked on one side of a frame share rows (runs of entries of the dock bar's m_arrBars between
// NULL entries): all bars of a row have one thickness and divide the row's length. Each bar
// keeps a size docked at the top or bottom, one docked left or right and one floating, each
// with a minimum; the first sizing bar of a row negotiates the lengths of the row whenever the
// frame lays its bars out, and a half-tone tracker follows an edge while it is dragged.
#pragma once

#include <vector>

#include "afxwin.h"

namespace docking {

// Where the programs' sizing bars differ.
struct SizingVariant {
    // One edge drag at a time over all bars of the program, told by this flag; null: each bar
    // keeps only its own m_bTracking.
    BOOL* sharedTracking = nullptr;
    // m_bDragFullWindows follows the system's drag-full-windows setting (live resizing);
    // otherwise it stays false (a tracker, and the bars re-laid out when the drag ends).
    bool followDragFullWindows = false;
    // What the row negotiation takes off each sizing bar's length when it sums the row (the
    // 2-px overlap of bars counted for sizing bars as for others, or not).
    int sizingLengthOverlap = 0;
    // Where AlignRow starts horizontal rows (vertical rows start 2 px before the dock bar).
    int horzRowStart = 0;
    // AlignRow moves the bar windows during an edge drag too, so neighbours follow a live drag.
    bool alignWhileTracking = false;
};

// One real, visible entry of a row as the negotiation sees it, in row order.
struct RowMember {
    bool sizing = false;  // a sizing bar; otherwise a bar of fixed length
    int length = 0;       // along the row: a sizing bar's docked length, another bar's window
    int minLength = 0;    // sizing bars only, likewise thickness and hold
    int thickness = 0;
    bool hold = false;  // keep this length in this negotiation
};

// What the negotiation decided: whether the row's layout may go on, and a row break it needs
// (the row's minimum lengths exceed the dock's length at `member`).
struct RowVerdict {
    enum Break { kNone, kAfter, kBefore };
    bool proceed = true;
    Break rowBreak = kNone;
    int member = -1;
};

// Divides `total` (the dock's length) between the sizing bars of `row`, the negotiating bar
// being row[self] (a sizing bar). Lengths, thicknesses and holds change in place.
RowVerdict NegotiateRow(std::vector<RowMember>& row, int self, int total, int sizingLengthOverlap);

class SizingBar : public CControlBar {
    DECLARE_DYNAMIC(SizingBar)

public:
    explicit SizingBar(const SizingVariant& variant);

    // Keeps dwStyle's CBRS_ALL bits as the bar style and makes the window (CS_DBLCLKS, the arrow,
    // the button face) with the other bits and WS_CLIPCHILDREN. TRUE when it was made.
    virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    // As above, every docked and floating size first set to sizeDefault; the gripper flag is
    // not used.
    virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper,
                        UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    // The three sizes from and to the profile section "<profile>-SCBar-<id>"; sizes read are
    // raised to their minimums.
    virtual void LoadState(LPCTSTR lpszProfileName);
    virtual void SaveState(LPCTSTR lpszProfileName);

    // The edge drag: starts on a sizing edge (hit code, screen point), follows the mouse, ends
    // with the release, the right button or the loss of the capture.
    virtual void BeginTrack(UINT nHitTest, CPoint point);
    virtual void EndTrack();
    virtual void TrackTo(CPoint point);
    // Draws the tracker, or erases it drawn at the same place (half-tone XOR).
    virtual void InvertTracker();
    // Paints the band above the client area (window coordinates of the non-client bitmap).
    virtual void PaintGripper(CDC* pDC, const CRect& rcClient);
    // The client rectangle inside the window rectangle, for the dock side (control id).
    virtual void CalcClientRect(CRect& rc, UINT nDockSide);
    // Moves the row's bars to their places along the row.
    virtual void AlignRow();

    // The strip of a sizing edge inside rcBar (hit code HTLEFT/HTRIGHT/HTTOP/HTBOTTOM); FALSE
    // when the bar has no such edge. Other codes give the whole rectangle.
    BOOL GetSizingEdgeRect(const CRect& rcBar, UINT nHitTest, CRect& rcEdge) const;
    // This bar's row in the dock bar's array: its first and last entry and this bar's index.
    void GetRowRange(int& nFirst, int& nLast, int& nThis) const;
    // The row's visible sizing bars in order, and this bar's index among them (-1: absent).
    void CollectRowBars(std::vector<SizingBar*>& bars, int& nThis) const;
    // Divides the row's length nLengthTotal between its sizing bars; FALSE when the row was
    // broken before this bar (the layout of the row does not go on).
    BOOL NegotiateRowLength(int nLengthTotal, BOOL bHorz);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

    DWORD m_dwSizingEdges = 0;  // 0x01 left, 0x02 right, 0x04 top, 0x08 bottom
    UINT m_nTrackHit = 0;
    CSize m_sizeHorz{200, 200};
    CSize m_sizeVert{200, 200};
    CSize m_sizeFloat{200, 200};
    CSize m_sizeHorzMin{33, 32};
    CSize m_sizeVertMin{33, 32};
    CSize m_sizeFloatMin{37, 32};
    int m_nTrackMin = 0;
    int m_nTrackMax = 0;
    int m_nTrackPos = 0;
    int m_nTrackGrab = 0;
    BOOL m_bTracking = FALSE;  // this bar's edge drag
    BOOL m_bHoldLength = FALSE;
    BOOL m_bRowLayoutDue = FALSE;
    BOOL m_bDragFullWindows = FALSE;
    UINT m_nDockSide = 0;  // the parent dock bar's id
    int m_nEdgeWidth = 5;

protected:
    // Docked on one of the frame's four sides (not floating).
    bool DockedAtSide() const;
    bool DockedHorz() const;
    // An edge drag under way on this bar, or on any bar where the program has one flag.
    bool DragUnderWay() const;
    // The window rectangle at the origin and the client rectangle in window coordinates.
    void GetNcRects(CRect& window, CRect& client) const;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose() {}
    afx_msg void OnSize(UINT, int, int) {}
    DECLARE_MESSAGE_MAP()

private:
    // The docked size for the orientation of this bar's dock.
    CSize& DockedSize() { return DockedHorz() ? m_sizeHorz : m_sizeVert; }
    // The edge being dragged faces the frame's centre (the row's thickness changes).
    bool ThicknessDrag() const;
    void SetTracking(bool on);
    void TrackLength(int delta);
    BOOL ReadDragFullWindows() const;

    SizingVariant variant_;
};

}  // namespace docking
