/*
 * Blocks the program's other windows for as long as the dialog exists and gives them back when it
 * is destroyed. A one-second timer counts the time without input, PreTranslateMessage resets the
 * count, and Shrink and Restore swap the full dialog for the bar, stopping and restarting the
 * timer. The dialog ends through OnOK alone, once CheckUnlock accepts the typed name and password.
 */
#include "lock_dlg.h"

#include "common/language.h"
#include "core/login_rules.h"
#include "ostrel_resource.h"

namespace {

// Where the bar goes: from the main window's right edge by the idle shrink and by a double click.
constexpr int kIdleShrinkInset = 150;
// For a main window whose right edge is at 1920, the bar starts at 1720 after a double click and
// at 1770 after the idle time. Being 150 wide, it then ends 50 pixels short of the edge or exactly
// on it.
constexpr int kClickShrinkInset = 200;
constexpr int kMaxAccountChars = 31;

bool IsInput(UINT message) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: return true;
        default: return false;
    }
}

}  // namespace

CLockDlg::CLockDlg(CWnd* pParent) : CDialog(IDD_LOCK, pParent) {}

BEGIN_MESSAGE_MAP(CLockDlg, CDialog)
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CLockDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_LOCK);
    for (const int id : {IDC_LOCK_USER, IDC_LOCK_PASSWORD})
        SendDlgItemMessage(id, EM_LIMITTEXT, kMaxAccountChars);
    DisableOtherWindows();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetTimer(kIdleTimer, kIdlePeriodMs, nullptr);
    return TRUE;
}

// Pop-outs, pop-up players and the error box are top-level windows of their own: none of them
// may be used while the program is locked.
void CLockDlg::DisableOtherWindows() {
    struct Walk {
        HWND lock;
        std::vector<HWND>* disabled;
    } walk{m_hWnd, &disabled_};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* w = reinterpret_cast<Walk*>(param);
            // Windows that were already disabled are not recorded, so OnDestroy doesn't enable
            // something that was disabled for another reason.
            if (window != w->lock && ::IsWindowEnabled(window)) {
                ::EnableWindow(window, FALSE);
                w->disabled->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
}

void CLockDlg::OnDestroy() {
    // A recorded window may have been destroyed during the lock, hence the check before its handle
    // is used.
    for (const HWND window : disabled_)
        if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    disabled_.clear();
    CDialog::OnDestroy();
}

// Sees the messages of the child controls too, so typing in the edits counts as input.
BOOL CLockDlg::PreTranslateMessage(MSG* pMsg) {
    if (IsInput(pMsg->message)) idleSeconds_ = 0;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CLockDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kIdleTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (++idleSeconds_ >= kIdleTicksToShrink) Shrink(kIdleShrinkInset);
}

// The caption's double click only switches between the full dialog and the bar.
void CLockDlg::OnNcLButtonDblClk(UINT, CPoint) {
    if (shrunk_)
        Restore();
    else
        Shrink(kClickShrinkInset);
}

void CLockDlg::Shrink(int rightInset) {
    // The rectangle saved here is what Restore returns to, so Shrink must run only at full size.
    // The shrunk_ test and the stopped timer see to that.
    GetWindowRect(&savedRect_);
    CRect main;
    if (CWnd* frame = AfxGetMainWnd(); frame && frame != this)
        frame->GetWindowRect(&main);
    else
        ::GetWindowRect(::GetDesktopWindow(), &main);
    MoveWindow(main.right - rightInset, main.top, kShrunkSize.cx, kShrunkSize.cy);
    shrunk_ = true;
    KillTimer(kIdleTimer);
}

void CLockDlg::Restore() {
    MoveWindow(&savedRect_);
    shrunk_ = false;
    idleSeconds_ = 0;
    SetTimer(kIdleTimer, kIdlePeriodMs, nullptr);
}

void CLockDlg::OnOK() {
    CString user, password;
    GetDlgItemText(IDC_LOCK_USER, user);
    GetDlgItemText(IDC_LOCK_PASSWORD, password);
    if (!CheckUnlock(m_strExpectedUser, m_strExpectedPassword, user, password)) {
        AfxMessageBox(LoadLangString(IDS_WRONG_USER_OR_PASSWORD), MB_OK);
        // A wrong entry leaves the dialog open and the other windows disabled.
        return;
    }
    KillTimer(kIdleTimer);
    EndDialog(0);
}
