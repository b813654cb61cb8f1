// The frame's docking members. Placeholders until the control bars and dock bars exist: the
// frame keeps its list of bars, and has no dock bars to put them in.
#include "afx_frame.h"

void CFrameWnd::EnableDocking(DWORD) {}
void CFrameWnd::DockControlBar(CControlBar*, UINT, LPCRECT) {}
void CFrameWnd::DockControlBar(CControlBar*, CDockBar*, LPCRECT) {}
void CFrameWnd::FloatControlBar(CControlBar*, CPoint, DWORD) {}
void CFrameWnd::ReDockControlBar(CControlBar*, CDockBar*, LPCRECT) {}
void CFrameWnd::ShowControlBar(CControlBar*, BOOL, BOOL) {}
CControlBar* CFrameWnd::GetControlBar(UINT) { return nullptr; }
DWORD CFrameWnd::CanDock(CRect, DWORD, CDockBar**) { return 0; }
void CFrameWnd::AddControlBar(CControlBar* pBar) { m_listControlBars.AddTail(pBar); }

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    if (const POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD) { return nullptr; }
void CFrameWnd::NotifyFloatingWindows(DWORD) {}
BOOL CFrameWnd::OnBarCheck(UINT) { return FALSE; }
void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
