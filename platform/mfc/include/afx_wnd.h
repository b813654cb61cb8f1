// CWnd: the framework's object for a window.
//
// Object and window. A CWnd is attached to its window from the window's first message on: the
// framework subclasses every window it creates (CreateEx, dialogs) as the window layer makes
// it, before WM_NCCREATE, and windows made elsewhere (dialog controls) when SubclassWindow or
// SubclassDlgItem attaches them. An attached window's messages go to WindowProc, which looks in
// the message map (OnWndMsg) and otherwise calls DefWindowProc: the window's previous procedure
// (its class's) or the layer's DefWindowProc.
//
// Handle maps. Attached objects are in their thread's permanent map (FromHandlePermanent).
// FromHandle gives the permanent object or else a temporary CWnd of that thread, freed when the
// thread's application loop goes idle: keep the HWND, never a temporary pointer. Objects and
// maps belong to the window's thread; another thread asks for nothing but the HWND.
//
// End of a window. WM_NCDESTROY detaches the object (the map entry, m_hWnd, the window
// procedure) and then calls PostNcDestroy, which frames and views override to delete
// themselves; the base does nothing. Destroying the object of a live window destroys the window
// (its PostNcDestroy then runs as the base's, so nothing is deleted twice). When the window was
// its thread's main window, the thread's m_pMainWnd is cleared and the application's thread
// gets WM_QUIT.
//
// Reflection. WM_COMMAND and WM_NOTIFY from a control, WM_CTLCOLOR*, WM_DRAWITEM of controls
// and WM_PARENTNOTIFY are offered first to the control's own object (OnChildNotify: its
// reflected entries); what it does not take goes to the parent's map.
#pragma once

#include "afx_geometry.h"
#include "afx_menu.h"
#include "afx_msgmap.h"
#include "commctrl.h"
#include "cstring.h"
#include "winuser.h"

class CDataExchange;
class CDC;
class CFont;
class CRgn;
class CScrollBar;
struct CCreateContext;
class CFrameWnd;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
class CMenu;

#define afx_msg

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd() = default;
    ~CWnd() override;

    HWND m_hWnd = 0;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The menu bar of a top-level window.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();

    // Stand-ins for the z-order positions of SetWindowPos (HWND_TOP ...).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // ---- objects and handles --------------------------------------------------------------
    // The window's object: its permanent one, else a temporary; null for no window.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Enters the object in the permanent map without subclassing (it sees no messages).
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Attaches the object and makes the window's messages come to it; the window must have no
    // object yet. PreSubclassWindow runs first.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Gives the window its previous procedure back and detaches.
    HWND UnsubclassWindow();

    // ---- creation and destruction -----------------------------------------------------------
    // A null class name stands for the framework's plain window class "AfxWnd".
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();

    // ---- messages -----------------------------------------------------------------------------
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Calls DefWindowProc with the message being handled (GetCurrentMessage).
    LRESULT Default();
    // The message the framework is handling on this thread: what WindowProc was called with.
    static const MSG* GetCurrentMessage();
    // Pretranslation from pMsg->hwnd up through parents (owners of pop-ups) to hWndStop.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // Sends to every child (every descendant when bDeep); with bOnlyPerm only to windows with
    // an object of their own, whose WindowProc is called directly.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Moves data between the controls and the members through DoDataExchange (dialogs): TRUE
    // from the controls, with validation; FALSE when a DDX or DDV failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // For each child control: a CCmdUI asks pTarget's update handlers (and with
    // bDisableIfNoHndler greys controls without a command handler).
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // ---- tree ---------------------------------------------------------------------------------
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    // The owner set by SetOwner, else the parent.
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    // The top-level window above this one (following owners of pop-ups).
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    BOOL IsChild(const CWnd* pWnd) const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    static CWnd* WindowFromPoint(POINT point);
    // The nearest frame above the window (a CFrameWnd object), or null.
    CFrameWnd* GetParentFrame() const;
    // The descendant of control id nID, searched breadth first (children before grandchildren).
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);

    // ---- texts and styles ------------------------------------------------------------------------
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    // The id of the checked button in the range, 0 for none.
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes the style bits; with nFlags the frame is brought up to date by SetWindowPos
    // (SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags, e.g. SWP_FRAMECHANGED).
    // FALSE when nothing changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    // The window's big (caption, task switcher) or small icon (WM_SETICON); the previous one.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // ---- geometry -----------------------------------------------------------------------------
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Centres a pop-up on its owner (or pAlternateOwner), a child on its parent, a window
    // without either on the work area of its monitor; kept inside that work area.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // The show state and the normal rectangle (kept while minimised or maximised), with
    // WPF_RESTORETOMAXIMIZED; the layer has no minimised or maximised positions: both (-1, -1).
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    // Sets the normal rectangle (moving a window shown normally there) and shows the window with
    // showCmd.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    BOOL BringWindowToTop();
    // Shares the client area (or *lpRectParam) between the children with ids nIDFirst..nIDLast:
    // each is asked in z-order with WM_SIZEPARENT and takes its side; the window nIDLeftOver gets
    // what is left. nFlag reposQuery only measures: *lpRectParam receives the leftover rectangle
    // and no window moves; reposExtra keeps lpRectParam's sides free around the leftover.
    // lpRectClient: the rectangle to share instead of the client area.
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = 0,
                        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

    // ---- state --------------------------------------------------------------------------------
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    void SetRedraw(BOOL bRedraw = TRUE);

    // ---- painting -----------------------------------------------------------------------------
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void UpdateWindow();
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    // Temporary DC objects; give them back with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    CDC* GetDCEx(CRgn* prgnClip, DWORD flags);
    int ReleaseDC(CDC* pDC);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
    int GetWindowRgn(HRGN hRgn) const;

    // ---- input and timers ---------------------------------------------------------------------
    CWnd* SetCapture();
    static CWnd* GetCapture();
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // ---- scrolling ----------------------------------------------------------------------------
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);

    // ---- commands and notifications -------------------------------------------------------------
    // WM_COMMAND: a control's notification goes to the control first (reflection), then to
    // OnCmdMsg with its code; menu and accelerator commands to OnCmdMsg with CN_COMMAND.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: to the control first, then OnCmdMsg (code in the low word, WM_NOTIFY above).
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A message the parent received about this control: its reflected entries handle it.
    // TRUE when handled, with the parent's answer in *pResult.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Window messages: reflection, then the message map; FALSE when nothing handled it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // ---- tool tips ------------------------------------------------------------------------------
    // The tool at a client point, for tool tips: by default the child control there (the first
    // visible child in z-order holding the point, disabled ones too, with an id other than -1),
    // whose id is returned, with pTI filled in when given: this window, the child's handle as id
    // (TTF_IDISHWND), the text asked for later (LPSTR_TEXTCALLBACK), and for controls that are not
    // buttons TTF_NOTBUTTON | TTF_CENTERTIP. -1 when no tool is there.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // Keyboard and mouse messages to IsDialogMessage (dialogs and pages use it).
    BOOL PreTranslateInput(LPMSG lpMsg);
    BOOL IsDialogMessage(LPMSG lpMsg);
    // Asks the parent's control about a message it received (reflection); FALSE when there is
    // no such control with an object or it did not take the message.
    static BOOL ReflectToChild(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // ---- handlers: the defaults pass the message being handled to DefWindowProc ------------
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg BOOL OnQueryOpen();
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcMButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    // For ODT_MENU: the permanent CMenu of the item's menu measures or draws it.
    afx_msg void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    // WM_SETTEXT: the window's text, as DefWindowProc stores it; the answer is the message's.
    afx_msg int OnSetText(LPCTSTR lpszText);

    // The z-order stand-ins.
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}

    // Set by SetOwner.
    HWND m_hWndOwner = 0;
    // The window's procedure before the framework subclassed it (null: the layer's default).
    WNDPROC m_pfnSuper = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend struct CWndAccess;
    // The object takes the window being created (the creation hook) or subclassed.
    void AttachAndSubclass(HWND hWnd);
    // After WM_NCDESTROY: the thread's main window cleared (and WM_QUIT posted), the window
    // procedure given back, the object detached, then PostNcDestroy.
    void EndOfWindow();
};

// A scroll bar control's object; OnHScroll and OnVScroll get one for a scroll bar control and
// null for a window's own scroll bars.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)

public:
    static CScrollBar* FromHandle(HWND hWnd);
};

// The framework's own flag on tool information: the tool is no button (no status help when
// pressed).
constexpr UINT TTF_NOTBUTTON = 0x80000000;

namespace px::mfc {

// While it lives, the message CWnd::GetCurrentMessage reports (and CWnd::Default passes on) is
// this one; the previous one comes back after. For window procedures outside the framework
// that hand a message to a CWnd's handlers themselves (a subclassing hook chain), as the
// framework's own window procedure does.
class ScopedCurrentMessage {
public:
    ScopedCurrentMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    ~ScopedCurrentMessage();
    ScopedCurrentMessage(const ScopedCurrentMessage&) = delete;
    ScopedCurrentMessage& operator=(const ScopedCurrentMessage&) = delete;

private:
    MSG saved_;
};

}  // namespace px::mfc

// The window procedure of every window the framework attached: its object's WindowProc, with the
// message recorded for GetCurrentMessage.
LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Calls pWnd's WindowProc as AfxWndProc does (the message recorded meanwhile).
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
