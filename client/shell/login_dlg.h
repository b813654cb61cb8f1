// The login window (dialog 219): a window shaped and painted from data\login.bmp and the skin,
// with the user name, password and the remember-me, auto-login and auto-logout boxes. Mode 1
// logs in at start-up, mode 2 anew from the main window, both against tbUser; mode 0 has the
// logged-in operator confirm who they are before leaving the program. Errors are shown in the
// window, blinking, never in a message box. The rules are the core's (login_rules.h).
//
// The OK and Cancel buttons are CBitmapButton stand-ins for the toolkit's shaped bitmap button,
// behind the same members.
#pragma once

#include "afxwin.h"
#include "core/login_rules.h"
#include "zu_sqlite3.h"

class CLogin : public CDialog {
public:
    // `session` is the logged-in operator, whom mode 0 checks.
    CLogin(CWnd* pParent, int nMode, const UserSession& session);

    // What the caller reads after IDOK.
    CString m_strUser;
    CString m_strPassword;
    // The rights value: 0 for the super administrator, else the stored mask.
    UserRights m_nUserAuth = 0;
    // The account's stored mask (kSuperAdministrator for the super administrator), for the
    // session.
    UserRights m_nStoredRights = 0;
    BOOL m_bRememberMe = FALSE;
    BOOL m_bAutoLogin = FALSE;
    // [REMEMBERME] "auto logout", read when the window opens and written with a login.
    BOOL m_bAutoLogout = TRUE;
    // [LOGOLIST] "CurrentLogo", set by the caller: a picture in the program's Logo folder.
    CString m_strLogo;

    // The error shown and the ticks of its blinking that are left.
    const CString& ErrorText() const { return error_; }
    int BlinkTicks() const { return blinkTicks_; }

    // The blink timer and the message of the auto login.
    static constexpr UINT_PTR kBlinkTimer = 1;
    static constexpr UINT kBlinkPeriodMs = 700;
    static constexpr int kBlinkTicks = 11;
    static constexpr UINT WM_AUTO_LOGIN = WM_USER + 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnRememberMe();
    afx_msg void OnAutoLogin();
    afx_msg LRESULT OnAutoLoginMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceCheckBoxes();
    void LoadBackground();
    void ShapeFromBackground();
    void AttachButtonImages();
    bool AttachImages(CBitmapButton& button, int id, int normal, int pressed);
    void ReadRememberMe();
    void LoginStep();
    void ShowError(UINT id);
    void EnableAutoLoginControls(BOOL enable);
    void DrawPicture(CDC& dc, CBitmap& picture, int x, int y, bool whiteTransparent = false);

    const int mode_;
    const UserSession& session_;
    ZUSqlite3Record users_;
    CFont font_;
    CBitmap background_;
    CBrush backgroundBrush_;  // the background as the labels' and boxes' fill
    CBitmap logo_;
    CBitmap emblem_;  // skin image 1, or 2 in mode 0
    CBitmap strip_;   // skin image 3
    CBitmapButton okButton_;
    CBitmapButton cancelButton_;
    CString error_;
    int blinkTicks_ = 0;
};
