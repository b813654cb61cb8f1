// The main window as it stands until the real frame (menus, bars, docking pages, video wall)
// takes its place: a frame whose client area is the log pane, with the operation-log writers
// the application calls. The real frame keeps these members.
#pragma once

#include "afxwin.h"
#include "core/oper_log.h"
#include "log_list_ctrl.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    // An operation-log record into the log pane, and into the store.
    void AddLogListItem(const OperLogRecord& record);
    void SaveOperLog(const OperLogRecord& record);

    CLogListCtrl m_wndLogList;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The document this frame shows without a view (a view would end it with itself): it ends
    // with the frame.
    CDocument* document_ = nullptr;
};
