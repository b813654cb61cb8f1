// The screen lock (dialog 283): shown modally over the running program until the logged-in
// operator types their name and password again. Every other top-level window of the program is
// disabled meanwhile and the lock stays above them all. After 5 s without input it shrinks to
// a 150 x 28 bar at the top right of the main window, so the video stays visible; a double
// click on its caption brings it back (or shrinks it at once). Esc and the close box do
// nothing.
#pragma once

#include <vector>

#include "afxwin.h"

class CLockDlg : public CDialog {
public:
    explicit CLockDlg(CWnd* pParent = nullptr);

    // Set by the creator before the dialog is shown: the logged-in operator.
    CString m_strExpectedUser;
    CString m_strExpectedPassword;

    bool IsShrunk() const { return shrunk_; }

    static constexpr UINT_PTR kIdleTimer = 1000;
    static constexpr UINT kIdlePeriodMs = 1000;
    static constexpr int kIdleTicksToShrink = 5;
    static constexpr SIZE kShrunkSize{150, 28};

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    afx_msg void OnClose() {}
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void DisableOtherWindows();
    // Shrinks to the bar `rightInset` pixels left of the main window's right edge.
    void Shrink(int rightInset);
    void Restore();

    CRect savedRect_;
    bool shrunk_ = false;
    int idleSeconds_ = 0;
    std::vector<HWND> disabled_;
};
