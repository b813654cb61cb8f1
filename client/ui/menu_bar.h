// The menu bar: a dockable control bar that stands in for a frame's own menu. It shows the
// top-level entries of a menu as flat buttons, highlights them under the mouse, opens their
// pop-ups (owned by the frame, so its command handling and cool menu manager see them), lets
// the user slide between pop-ups with the mouse and the arrow keys, and gives keyboard access
// through Alt, F10 and mnemonics (the frame's PreTranslateMessage calls
// TranslateFrameMessage first and drops what it takes).
#pragma once

#include <memory>
#include <vector>

#include "afxwin.h"
#include "gui_tool_button.h"

class CMenuBar;

// One bar entry.
class CMenuItem {
public:
    virtual ~CMenuItem() = default;
    virtual void Draw(CDC* pDC) = 0;
    // Places the item at (x, y) and returns its size.
    virtual CSize Layout(CPoint point, BOOL bHorz) = 0;
    virtual void TrackPopup(CMenuBar* pBar, CWnd* pFrame) = 0;
    virtual void Update() = 0;
    virtual void OnSysColorChange() = 0;

    // m_fsState bits
    static constexpr BYTE kTrackable = 0x01;
    static constexpr BYTE kMayBreak = 0x02;
    // m_fsStyle bits
    static constexpr BYTE kSelected = 0x01;
    static constexpr BYTE kPressed = 0x02;
    static constexpr BYTE kHorizontal = 0x04;
    static constexpr BYTE kHidden = 0x08;
    static constexpr BYTE kWrap = 0x10;  // a row ends after this item

    BYTE m_fsState = 0;
    BYTE m_fsStyle = 0;
    CRect m_rcItem;
    CSize m_sizeHorz;
    wchar_t m_cAccessKey = 0;  // upper-cased mnemonic, 0 none
};

// The child button that shows an entry in its normal state; a press tells the bar.
class CGuiMenuButton : public CGuiToolButton {
protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A top-level entry of the menu.
class CMenuButton : public CMenuItem {
public:
    CMenuButton(HMENU hMenu, int nIndex, CMenuBar* pBar);
    ~CMenuButton() override;

    void Draw(CDC* pDC) override;
    CSize Layout(CPoint point, BOOL bHorz) override;
    void TrackPopup(CMenuBar* pBar, CWnd* pFrame) override;
    void Update() override;
    void OnSysColorChange() override;

    CString m_strBtn;  // caption with "&"
    CGuiMenuButton m_wndButton;
    HMENU m_hSubMenu = 0;
    UINT m_nID = 0;  // the command of an entry without pop-up
    CMenuBar* m_pBar;
};

class CMenuBar : public CControlBar {
    DECLARE_DYNAMIC(CMenuBar)

public:
    // Tracking states
    static constexpr int kNone = 0;
    static constexpr int kButton = 1;  // keyboard mode, an entry selected
    static constexpr int kPopup = 2;   // a pop-up is open
    static constexpr int kHot = 3;     // the mouse is over an entry
    static constexpr UINT kBarId = 59398;

    CMenuBar();
    ~CMenuBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = kBarId);
    // Loads menu 128 as the bar's menu (the frame's own menu goes) and builds the entries.
    BOOL LoadMenu();
    BOOL LoadMenu(UINT nIDResource);
    // One entry per top-level item of m_hMenu (run again after the frame edited or translated it).
    void InitItems();
    void RefreshBar();
    // TRUE when the bar took the frame's message.
    BOOL TranslateFrameMessage(MSG* pMsg);
    void TrackPopup(int nIndex);
    void UpdateBar(int nState, int nIndex);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    std::vector<std::unique_ptr<CMenuItem>> m_arrItem;
    HMENU m_hMenu = 0;
    int m_nTrackingState = kNone;
    int m_nCurIndex = -1;
    BOOL m_bProcessRightArrow = FALSE;  // continue tracking: the open pop-up is replaced
    BOOL m_bIgnoreAlt = FALSE;          // Alt used while a pop-up was open
    CPoint m_ptMouse{-1, -1};
    UINT_PTR m_nIDEvent = 0;  // hover timer
    BOOL m_bMDIApp = FALSE;   // MDI entries (child icon and buttons) are never built here
    int m_nGripperStyle = 0x8001;

    // The bar's fonts and metrics, made once per process.
    static CFont* MenuFont();
    static int TextHeight();
    static int VerticalOffset();

    // The private message a child button's press sends (wParam: the entry's index).
    static constexpr UINT kButtonPressed = WM_USER + 0x402;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnButtonPressed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMenuNull(WPARAM wParam, LPARAM lParam);
    void DoPaint(CDC* pDC) override;
    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT MenuBarMsgFilterProc(int code, WPARAM wParam, LPARAM lParam);
    bool IsTrackable(int nIndex) const;
    int HitTest(CPoint point) const;  // -1 outside every entry
    // The next trackable visible entry after (or before) nIndex, cyclic; -1 none.
    int NextTrackable(int nIndex, bool forward) const;
    int FindMnemonic(wchar_t key) const;
    // Places the entries in rows no wider than nWidth (a column when !bHorz); the size they take.
    CSize LayoutItems(int nWidth, BOOL bHorz);
    // Filter of the thread's messages while a pop-up of the bar is open; TRUE when taken.
    BOOL OnMenuInput(MSG& msg);
    void CancelPopup();
    int WrapWidth() const;
};

// "CMenuBar::MB_SET_MENU_NULL": asks the bar to take the frame's own menu away (wParam: frame).
UINT MenuBarSetMenuNullMessage();
