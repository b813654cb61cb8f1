#include "pop_wnd_pane.h"

#include "common/helpers.h"
#include "ostrel_resource.h"

using namespace liveview;

namespace {

constexpr DWORD kFrameStyles = WS_CAPTION | WS_THICKFRAME;

}  // namespace

CPopWndPane::CPopWndPane() : CDialog(IDD_POP_WND_PANE) {}

CPopWndPane::~CPopWndPane() {
    if (m_hWnd) DestroyWindow();
}

BOOL CPopWndPane::Create(CWnd* mainWindow) {
    mainWindow_ = mainWindow ? mainWindow->m_hWnd : 0;
    return CDialog::Create(IDD_POP_WND_PANE, mainWindow);
}

BEGIN_MESSAGE_MAP(CPopWndPane, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CPopWndPane::OnInitDialog() {
    CDialog::OnInitDialog();
    // A "Soft.ico" beside the program brands the window; else the program's own icon.
    fileIcon_ = static_cast<HICON>(
        ::LoadImage(0, GetAppPath() + L"Soft.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    SetIcon(fileIcon_ ? fileIcon_ : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME)), TRUE);
    return TRUE;
}

void CPopWndPane::OnDestroy() {
    CDialog::OnDestroy();
    if (fileIcon_) ::DestroyIcon(fileIcon_);
    fileIcon_ = 0;
}

void CPopWndPane::AttachPane(CWnd* page) {
    if (!page || !page->m_hWnd) return;
    if (page_ && page_ != page->m_hWnd)
        ::PostMessage(mainWindow_, WM_PANE_RETURNED, static_cast<WPARAM>(page_), 0);
    page_ = page->m_hWnd;
    page->SetParent(this);
    CRect client;
    GetClientRect(&client);
    page->MoveWindow(&client);
    page->ShowWindow(SW_SHOW);
}

void CPopWndPane::OnClose() {
    // The pane in full screen leaves only by its own command or Escape in a tile.
    if (fullScreen_) return;
    if (page_) ::PostMessage(mainWindow_, WM_PANE_RETURNED, static_cast<WPARAM>(page_), 0);
    page_ = 0;
    ShowWindow(SW_HIDE);
}

void CPopWndPane::EnterFullScreen() {
    if (fullScreen_) return;
    ModifyStyle(kFrameStyles, 0);
    fullScreen_ = true;
    placement_.length = sizeof(placement_);
    GetWindowPlacement(&placement_);
    if (IsZoomed()) ShowWindow(SW_RESTORE);
    SetWindowPos(nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                 SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CPopWndPane::ExitFullScreen() {
    if (!fullScreen_) return;
    ModifyStyle(0, kFrameStyles);
    // The window goes back to its former place and disappears there.
    WINDOWPLACEMENT placement = placement_;
    placement.showCmd = SW_HIDE;
    SetWindowPlacement(&placement);
    if (page_) ::SendMessage(mainWindow_, WM_PANE_RETURNED, static_cast<WPARAM>(page_), 0);
    page_ = 0;
    fullScreen_ = false;
}

void CPopWndPane::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (page_ && ::IsWindow(page_)) ::MoveWindow(page_, 0, 0, cx, cy, TRUE);
}

BOOL CPopWndPane::OnEraseBkgnd(CDC*) {
    // The page covers the whole client area.
    return TRUE;
}

void CPopWndPane::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = CPoint(kPopOutMinWidth, kPopOutMinHeight);
    CDialog::OnGetMinMaxInfo(info);
}
