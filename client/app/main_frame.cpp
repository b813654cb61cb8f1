#include "main_frame.h"

#include "common/menu_translation.h"
#include "haldor_app.h"
#include "ostrel_resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// The title is the application's name alone, as the application sets it.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~FWS_ADDTOTITLE;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    if (pContext) document_ = pContext->m_pCurrentDoc;
    TranslateMenu(::GetMenu(m_hWnd), IDR_MAINFRAME);
    return m_wndLogList.CreatePane(this, HaldorApp().m_session);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
    CFrameWnd::OnSize(nType, cx, cy);
    if (m_wndLogList.m_hWnd) m_wndLogList.MoveWindow(0, 0, cx, cy);
}

void CMainFrame::OnDestroy() {
    delete document_;
    document_ = nullptr;
    CFrameWnd::OnDestroy();
}

void CMainFrame::AddLogListItem(const OperLogRecord& record) { m_wndLogList.AddRecord(record); }

void CMainFrame::SaveOperLog(const OperLogRecord& record) { StoreOperLog(record); }
