// The owner-drawn tab window: one child window per tab, the selected tab's window shown below a
// strip of tabs the window draws itself (21 pixels unless the owner sets another height), with
// two image buttons at the strip's right end that ask the main window to open or close all
// video (WM_TAB_OPENALL, WM_TAB_CLOSEALL).
//
// A click on a tab tells the parent (WM_TAB_SELCHANGE) and selects it; removing a tab hands its
// window back to the main window (WM_TAB_REMOVED). The tab window never creates or destroys the
// windows of its tabs: whoever adds a window keeps owning it (it must be a child of the tab
// window already). Only the selected tab's window is visible.
#pragma once

#include <memory>
#include <vector>

#include "afxwin.h"
#include "image_file.h"

// To the tab window's parent (sent): wParam the index selected before the click, lParam the
// clicked index.
constexpr UINT WM_TAB_SELCHANGE = WM_USER + 202;
// To the application's main window (sent) from the strip buttons; wParam and lParam 0.
constexpr UINT WM_TAB_OPENALL = WM_USER + 205;
constexpr UINT WM_TAB_CLOSEALL = WM_USER + 206;
// To the main window (sent) once a tab is gone: wParam the tab's window.
constexpr UINT WM_TAB_REMOVED = WM_USER + 40;

// One image button of the strip.
class CToolButton {
public:
    virtual ~CToolButton() = default;
    // A sunken frame when pushed, a raised one when hovered, then the image over the whole
    // rectangle.
    virtual void Draw(CDC* pDC);
    CRect Rect() const { return CRect(m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight); }

    BOOL m_bPushed = FALSE;
    BOOL m_bHover = FALSE;
    CImageFile m_image;
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 14;
    int m_nHeight = 14;
    CString m_strTip;
};

class CGuiTabWnd : public CWnd {
public:
    // One tab: its window (not owned), caption, image index (kept, not drawn) and the rectangle
    // it was drawn in, which clicks hit.
    struct CGuiTab {
        CWnd* pWnd = nullptr;
        CString strCaption;
        int nImage = -1;
        CRect rect;
    };

    // Loads the strip buttons' skin images 102 and 103 and their tips (strings 370, 371).
    CGuiTabWnd();
    ~CGuiTabWnd() override;

    // With the framework's class, no title, WS_CLIPCHILDREN and WS_CLIPSIBLINGS added.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual void DrawTabs(CDC* pDC);
    virtual void CalcTabRects();
    // WM_TAB_CLOSEALL / WM_TAB_OPENALL to the main window, when there is one.
    virtual void OnCloseAll();
    virtual void OnOpenAll();

    // Inserts a tab at the position (clamped to the count; -1 appends). The first tab is
    // selected and shown, later ones hidden.
    void AddTab(CWnd* pWnd, LPCTSTR lpszCaption, int nImage, int nPosition);
    // Removes every tab of the window; WM_TAB_REMOVED follows each removal once the selection
    // is settled (a neighbour selected and shown). The window is neither hidden nor destroyed.
    void DeleteTab(CWnd* pWnd);
    BOOL HasTab(HWND hWnd) const;
    void SetActiveTab(CWnd* pWnd);
    // Nothing for an index out of range or the selected one.
    void SelectTab(int nIndex);
    // Nothing for an index out of range.
    void SetTabCaption(int nIndex, LPCTSTR lpszCaption);
    int GetCurSel() const { return m_nSelected; }
    int GetCount() const { return static_cast<int>(m_tabs.size()); }
    const CGuiTab* GetTab(int nIndex) const;

    std::vector<std::unique_ptr<CGuiTab>> m_tabs;
    int m_nImageWidth = 15;
    int m_nImageHeight = 15;
    int m_nCursor = 0;  // the next tab's x while CalcTabRects runs
    int m_nSelected = -1;
    CRect m_rcClient;
    CRect m_rcStrip;
    CToolTipCtrl m_toolTip;
    CFont m_fontNormal;
    CFont m_fontSelected;
    CToolButton m_btnOpenAll;
    CToolButton m_btnCloseAll;
    BOOL m_bStripButtons = TRUE;  // cleared: the strip buttons are neither shown nor pressed
    int m_nStripHeight = 21;      // set before the first layout

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    // Moves every tab's window to the page area, recomputes the tabs and repaints.
    void Layout();
    // Hover tracking of one strip button; true when its hover state changed.
    bool TrackHover(CToolButton& button, CPoint point);
    void RedrawButton(const CToolButton& button);
    // Ends a press that no left release will finish: nothing is sent.
    void CancelPress();
    static void ShowTabWindow(CWnd* pWnd, bool show);
};
