/*
 * Hosts the tab window as the view's only child and keeps it as large as the client area.
 * WM_CREATE makes it, WM_SIZE stretches it, pages can join only after that, and tab changes are
 * sent up to the parent frame.
 */
#include "haldor_view.h"

IMPLEMENT_DYNCREATE(C_HaldorView, CView)

BEGIN_MESSAGE_MAP(C_HaldorView, CView)
END_MESSAGE_MAP()

BOOL C_HaldorView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CView::PreCreateWindow(cs);
}

void C_HaldorView::AddPage(CWnd* page, LPCTSTR caption, int image, int position) {
    // Until WM_CREATE has made the tab window, or for a page without a window of its own, nothing
    // is added.
    if (!page || !page->m_hWnd || !tabs_.m_hWnd) return;
    page->SetParent(&tabs_);
    tabs_.AddTab(page, caption, image, std::min(position, tabs_.GetCount()));
}

void C_HaldorView::ActivatePage(CWnd* page) {
    if (page && tabs_.HasTab(page->m_hWnd)) tabs_.SetActiveTab(page);
}

LRESULT C_HaldorView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            const LRESULT result = CView::WindowProc(message, wParam, lParam);
            if (result == -1) return -1;
            return tabs_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this, kTabId)
                       ? 0
                       : -1;
        }
        case WM_SIZE:
            if (tabs_.m_hWnd)
                tabs_.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                                   SWP_NOZORDER | SWP_NOREDRAW);
            break;
        // The tab window covers the whole view, so erasing behind it would only flicker.
        case WM_ERASEBKGND: return 1;
        case WM_TAB_SELCHANGE:
            if (CWnd* frame = GetParentFrame()) return frame->SendMessage(message, wParam, lParam);
            return 0;
        default: break;
    }
    return CView::WindowProc(message, wParam, lParam);
}
