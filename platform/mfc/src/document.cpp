// CDocument: the data a program's views show, and the list of those views.
#include "afx_frame.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument() {
    // Views outliving their document (it was deleted by hand) no longer point at it.
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;)
        static_cast<CView*>(m_viewList.GetNext(pos))->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle) {
    m_strTitle = lpszTitle;
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        if (CFrameWnd* frame = static_cast<CView*>(m_viewList.GetNext(pos))->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
    }
}

BOOL CDocument::OnNewDocument() {
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::AddView(CView* pView) {
    if (!pView || pView->m_pDocument == this) return;
    if (pView->m_pDocument) pView->m_pDocument->RemoveView(pView);
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    const POSITION pos = m_viewList.Find(pView);
    if (!pos) return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // A document lives as long as something shows it.
    if (m_viewList.IsEmpty() && m_bAutoDelete) delete this;
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    return static_cast<CView*>(const_cast<void*>(m_viewList.GetNext(rPosition)));
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
        CView* view = static_cast<CView*>(m_viewList.GetNext(pos));
        if (view != pSender) view->OnUpdate(pSender, lHint, pHint);
    }
}
