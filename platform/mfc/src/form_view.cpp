// CFormView: a view made by the dialog manager from a child dialog template.
#include <algorithm>
#include <utility>

#include "afx_app.h"
#include "afx_frame.h"
#include "dialog_template.h"
#include "thread_state.h"
#include "winuser.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// The form's dialog procedure: the template's combo-box strings, and the focus left alone (the
// frame gives it to the active view).
INT_PTR FormDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    if (lParam) px::win::AddDialogItems(hWnd, reinterpret_cast<LPCDLGTEMPLATE>(lParam));
    return FALSE;
}

}  // namespace

CFormView::CFormView(UINT nIDTemplate)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate) {}

CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext) {
    const LPCDLGTEMPLATE dialogTemplate = px::mfc::FindDialogTemplate(m_lpszTemplateName);
    if (!dialogTemplate || !pParentWnd || m_hWnd) {
        PostNcDestroy();
        return FALSE;
    }
    auto& state = px::mfc::CurrentThreadState();
    createContext_ = pContext;
    CWnd* const outer = std::exchange(state.windowInit, this);
    const HWND hwnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), dialogTemplate, pParentWnd->m_hWnd,
                                                  &FormDlgProc, reinterpret_cast<LPARAM>(dialogTemplate));
    const bool neverMade = state.windowInit == this;
    state.windowInit = outer;
    if (!hwnd) {
        // A window that failed has deleted its object; one never made has not yet.
        if (neverMade) PostNcDestroy();
        return FALSE;
    }
    createContext_ = nullptr;
    if (!(GetStyle() & WS_CHILD)) {
        // A pop-up template cannot be a view: the window goes, and the object with it.
        DestroyWindow();
        return FALSE;
    }
    // The template's size is what there is to scroll.
    CRect templateRect;
    GetWindowRect(&templateRect);
    SetScrollSizes(MM_TEXT, templateRect.Size());
    SetDlgCtrlID(static_cast<int>(nID));
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // The dialog manager has no room for the creation context: it comes from the member.
    CREATESTRUCT withContext = *lpCreateStruct;
    withContext.lpCreateParams = createContext_;
    return CScrollView::OnCreate(&withContext);
}

void CFormView::OnInitialUpdate() {
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
    if (CScrollView::PreTranslateMessage(pMsg)) return TRUE;
    // The dialog keys would swallow the frames' accelerators: the frames above go first.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame()) {
        if (frame->PreTranslateMessage(pMsg)) return TRUE;
    }
    return PreTranslateInput(pMsg);
}

void CFormView::ResizeParentToFit(BOOL bShrinkOnly) {
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    // The view's own frame and edges stay; its client area becomes the template's size.
    CRect window;
    CRect client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const DWORD style = GetStyle();
    const int edgesX =
        window.Width() - client.Width() - ((style & WS_VSCROLL) ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int edgesY =
        window.Height() - client.Height() - ((style & WS_HSCROLL) ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    int dx = m_totalLog.cx + edgesX - window.Width();
    int dy = m_totalLog.cy + edgesY - window.Height();
    if (bShrinkOnly) {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + dx, frameRect.Height() + dy,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
