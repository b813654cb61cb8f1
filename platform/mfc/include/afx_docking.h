// The docking architecture: control bars, the frame's dock bars, the drag context and the
// floating mini frames.
//
// Control bars. A CControlBar is a child of its frame (menu bar, rebar, status bar) or of one
// of the frame's dock bars. It joins the frame's m_listControlBars when its window is created
// and leaves it (and its dock bar) when its window goes, whatever its class does with
// WM_DESTROY. The frame lays its bars out with RepositionBars: each bar answers WM_SIZEPARENT
// by taking its thickness from the side of the remaining rectangle it is aligned to.
//
// Dock bars. The frame's four dock bars (59419-59422) and the floating one of each mini frame
// (59423) hold their bars in m_arrBars: entry 0 is NULL, rows are separated by NULL, the last
// entry is NULL, and an entry below 0x10000 is the control id of a bar that left (a
// placeholder, so that a bar floated from a dock can come back to its place). Classes built on
// the dock bar walk and edit this array while it lays them out.
//
// Layout of a dock bar's rows (CDockBar::CalcFixedLayout): rows start 2 px before the dock bar's
// edge and overlap by 2 px; in a row, the running position starts at -2 and each visible bar
// stands at the larger of the running position and its own leading coordinate, the running
// position going on from there by the bar's length - 2. Bars of size CBRS_SIZE_DYNAMIC are
// asked CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) or (-1, LM_VERTDOCK), never LM_STRETCH;
// others CalcFixedLayout(FALSE, horizontal). A bar whose place did not change is not moved, so
// a second layout moves nothing. All bars are measured before any is placed: a bar measured may
// break its row before itself (the row is too long for the dock), and is then measured again
// as the first of the new row.
//
// Drags. A press on a bar (or on a mini frame's caption) starts its dock context's drag loop,
// a nested loop with the mouse captured; the feedback is drawn on a transparent overlay window
// above everything (DragFeedbackTrace records it). The framework calls StartDrag, StartResize
// and ToggleDocking through the bar's m_pDockContext, and the drag loop calls Move and EndDrag
// through the context, so a class may install a context of its own that keeps the loop.
#pragma once

#include <vector>

#include "afx_collections.h"
#include "afx_drag_traces.h"
#include "afx_frame.h"

// Styles of a mini frame (CMiniFrameWnd::Create).
constexpr DWORD MFS_MOVEFRAME = 0x00000800;
constexpr DWORD MFS_4THICKFRAME = 0x00000200;
constexpr DWORD MFS_THICKFRAME = 0x00000400;
constexpr DWORD MFS_SYNCACTIVE = 0x00000100;
constexpr DWORD MFS_BLOCKSYSMENU = 0x00010000;

class CDockBar;
class CDockContext;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    CControlBar();
    ~CControlBar() override;

    // Bits of m_nStateFlags: a show or hide asked with delay, applied at the next layout or idle.
    // NOLINTNEXTLINE(readability-identifier-naming): the framework's names
    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    void SetBorders(LPCRECT lpRect);
    CRect GetBorders() const;

    // Sizes the bar asks for: fixed (stretched along its side or not), and dynamic (length -1 for
    // the dock bar's row layout, LM_* mode bits). The base dynamic size is the fixed one.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
    // Draws the CBRS_BORDER_* edges and shrinks rect by them.
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    // The dock sides the bar accepts; creates the bar's CDockContext when it has none.
    virtual void EnableDocking(DWORD dwDockStyle);
    virtual BOOL IsDockBar() const { return FALSE; }

    BOOL IsFloating() const;
    // WS_VISIBLE as the pending delayed show or hide will leave it.
    BOOL IsVisible() const;
    // The frame the bar docks in: its dock site, or for a floating bar its mini frame.
    CFrameWnd* GetDockingFrame() const;
    // Applies a pending delayed show or hide into lpLayout's batch (or at once without one) and
    // clears it; returns the window style as it will be.
    DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
    // The client rectangle shrunk by the borders.
    void CalcInsideRect(CRect& rect, BOOL bHorz) const;

    BOOL m_bAutoDelete = FALSE;
    int m_cxLeftBorder = 0;
    int m_cxRightBorder = 0;
    int m_cyTopBorder = 0;
    int m_cyBottomBorder = 0;
    int m_nCount = 0;
    UINT m_nStateFlags = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;
    CDockContext* m_pDockContext = nullptr;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override;

protected:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

    // Paints the client area (WM_PAINT): the base draws the borders and fills the face colour.
    virtual void DoPaint(CDC* pDC);

    DECLARE_MESSAGE_MAP()

private:
    friend class CFrameWnd;
    // The window joins its frame (WM_CREATE) and leaves its dock bar and frame (WM_NCDESTROY and
    // destructor).
    void JoinDockSite();
    void LeaveDockSite();
};

class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)

public:
    explicit CDockBar(BOOL bFloating = FALSE);

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    BOOL IsDockBar() const override { return TRUE; }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    void DrawBorders(CDC* pDC, CRect& rect) override;

    // Index of pBar (a bar or a placeholder id) in m_arrBars, skipping nPosExclude; -1 if absent.
    int FindBar(CControlBar* pBar, int nPosExclude = -1);
    // Visible bars held.
    int GetDockedVisibleCount() const;
    int GetDockedCount() const;
    // Takes pBar from its old dock bar and places it by lpRect (screen), or where its
    // placeholder is, or in a new last row.
    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // As DockControlBar, but into the bar's placeholder when there is one (its place before it
    // floated), the window at lpRect.
    void ReDockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
    // Takes pBar (or placeholder) out; a row left empty loses its separator. nAddPlaceHolder 1
    // leaves the bar's id in its place, -1 removes the bar's placeholders too. TRUE when found.
    BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
    void RemovePlaceHolder(CControlBar* pBar);

    CPtrArray m_arrBars;
    BOOL m_bFloating;
    BOOL m_bLayoutQuery = FALSE;
    CRect m_rectLayout;

protected:
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    void Dock(CControlBar* pBar, LPCRECT lpRect, bool atPlaceHolder);
    // Makes room in m_arrBars for a bar at rect (client coordinates) and returns its index: the
    // row across the dock that holds the rectangle's middle (a new row before the first row
    // beyond it, or at the end), in the row before the first bar that starts after it.
    int Insert(const CRect& rect);
    // Drops a NULL next to another NULL and restores the NULL at either end.
    void Compact();
};

// A placeholder entry of m_arrBars: the control id of a bar that left.
inline bool IsPlaceHolder(const void* entry) { return reinterpret_cast<UINT_PTR>(entry) < 0x10000; }

// What a drag of a control bar knows; made by CControlBar::EnableDocking.
class CDockContext {
public:
    explicit CDockContext(CControlBar* pBar);

    // Moves the bar with the mouse until the button goes up (dock, float) or the drag is
    // cancelled; pt in screen coordinates.
    virtual void StartDrag(CPoint pt);
    // Resizes a floating bar from a border or corner of its mini frame (nHitTest HT*).
    virtual void StartResize(int nHitTest, CPoint pt);
    // Floats a docked bar at its last floating place, docks a floating one where it last was.
    virtual void ToggleDocking();
    virtual ~CDockContext();

    // The drag loop: the mouse captured, moves go to Move (Stretch while resizing), the release
    // to EndDrag (EndResize); Escape, the right button and a loss of capture cancel. TRUE when
    // the drag ended with the release. A context of a class of its own keeps the loop and
    // replaces what a move and the release do.
    virtual BOOL Track();
    virtual void Move(CPoint pt);
    virtual void EndDrag();

    // What StartDrag sets up before the loop, for a drag grabbed at pt (screen): the bar's
    // styles, Shift (flip) and Ctrl (float), the feedback, and the four drag rectangles (docked
    // horizontally and vertically, the floating frame for either orientation). FALSE, with
    // nothing started, for a bar without a dock site.
    BOOL InitDrag(CPoint pt);
    void Stretch(CPoint pt);
    void EndResize();
    // Shows the drag rectangle on the overlay (bRemove: hides it).
    void DrawFocusRect(BOOL bRemove = FALSE);
    // Shows the frame between rect and rect deflated by size (screen) on the overlay in place of
    // the last one (a zero size hides it), and remembers both; what DrawFocusRect draws with, for
    // contexts that show rectangles of their own.
    void DrawDragRect(const CRect& rect, CSize size);
    void UpdateState(BOOL* pFlag, BOOL bNewValue);
    // The dock style the current drag rectangles can dock with (0: float).
    DWORD CanDock();
    DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
    CDockBar* GetDockBar(DWORD dwOverDockStyle);
    void InitLoop();
    void CancelLoop();
    BOOL OnKey(int nChar, BOOL bDown);

    CPoint m_ptLast;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bDitherLast = FALSE;
    CRect m_rectDragHorz;
    CRect m_rectDragVert;
    CRect m_rectFrameDragHorz;
    CRect m_rectFrameDragVert;
    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    DWORD m_dwDockStyle = 0;
    DWORD m_dwOverDockStyle = 0;
    DWORD m_dwStyle = 0;
    BOOL m_bFlip = FALSE;
    BOOL m_bForceFrame = FALSE;
    CDC* m_pDC = nullptr;
    BOOL m_bDragging = FALSE;
    int m_nHitTest = 0;
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos;
    CPoint m_ptStart;
    CRect m_rectRequestedSize;
    CRect m_rectActualSize;
    CRect m_rectActualFrameSize;
    CRect m_rectFrameBorders;
};

class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)

public:
    CMiniFrameWnd() = default;
    BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, UINT nID = 0);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd = nullptr, UINT nID = 0);
    // The window rectangle around a client rectangle for a mini frame of dwStyle.
    static void CalcBorders(LPRECT lpClientRect, DWORD dwStyle = WS_THICKFRAME | WS_CAPTION);
};

// The floating frame of control bars: one floating dock bar inside a mini frame owned by the
// dock site.
class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)

public:
    CMiniDockFrameWnd();
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CDockBar m_wndDockBar;

protected:
    afx_msg void OnClose();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg LRESULT OnDestroyIfEmpty(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // The one bar floating here, or null.
    CControlBar* FloatingBar();
};
