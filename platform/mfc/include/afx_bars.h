// The frame's ordinary bars over the layer's controls: the tool bar, the rebar holding bars as
// bands, and the status bar.
//
// Each bar is the control's own window (made by the bar's Create and attached to the bar);
// GetToolBarCtrl/GetReBarCtrl give a control wrapper of the same window, not in the handle map. Notifications
// the control sends to its parent are reflected to the bar's map first (a tool bar's TBN_GETINFOTIPW tips);
// commands and notifications a bar does not handle go on to its owner, the frame, also through a rebar.
#pragma once

#include <vector>

#include "afx_controls.h"
#include "afx_docking.h"

// An indicator of the status bar that shows no command's text.
constexpr UINT ID_SEPARATOR = 0;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar() = default;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    // dwCtrlStyle: TBSTYLE_*; CBRS_TOOLTIPS in dwStyle makes the control ask TBN_GETINFOTIPW.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);

    // Buttons, sizes and images of the tool-bar resource nIDResource (and its bitmap).
    BOOL LoadToolBar(UINT nIDResource);
    // The images: the bitmap's strip cut in button-image widths.
    BOOL LoadBitmap(UINT nIDResource);
    // Buttons of the commands (ID_SEPARATOR: a separator); a null array makes nIDCount empty
    // buttons for SetButtonInfo.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    // The bar as its control.
    CToolBarCtrl& GetToolBarCtrl() const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    // Enables and checks each button through the update handlers of pTarget's routing.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // A button under the point: the control takes the press, else the bar (dragging).
    bool OverButton(CPoint point) const;
    // Size of the images as SetSizes or LoadToolBar set them, and the images LoadBitmap made.
    CSize imageSize_{16, 15};
    CImageList images_;
    mutable CToolBarCtrl control_;
};

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)

public:
    CReBar() = default;

    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    // pBar becomes a band: the rebar's child, as long as its layout (a control bar) or window.
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS);
    CReBarCtrl& GetReBarCtrl() const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    BOOL AddBand(CWnd* pBar, REBARBANDINFO& band, LPCTSTR pszText);
    mutable CReBarCtrl control_;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

public:
    CStatusBar() = default;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id: ID_SEPARATOR a stretching pane without text, another id a pane showing
    // its string (and as wide as it).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // The panes' texts through the update handlers (SetText).
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    struct Pane {
        UINT id = ID_SEPARATOR;
        int width = 0;  // 0: stretches
        CString text;
    };
    // The parts' right edges from the panes' widths and the window's.
    void UpdateParts();
    std::vector<Pane> panes_;
};
