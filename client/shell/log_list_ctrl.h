// The log pane (CLogListCtrl): the operation-log records of this run as they are written, the
// newest last, at most 300. Its context menu (menu 178, pop-up 2) clears the pane for an
// operator with right 128; the stored records stay.
//
// The menu is a plain CMenu standing in for the toolkit's owner-drawn one.
#pragma once

#include "afxwin.h"
#include "core/oper_log.h"
#include "core/user_rights.h"

class CLogListCtrl : public CListCtrl {
public:
    static constexpr UINT kPaneId = 20006;
    static constexpr int kMaxRows = 300;

    // Makes the pane under `parent` with its columns and icon; `session` checks the right to
    // clear it.
    BOOL CreatePane(CWnd* parent, const UserSession& session, UINT id = kPaneId);

    // AddLogListItem: appends the record, removing the oldest row when the pane is full.
    void AddRecord(const OperLogRecord& record);
    // The column titles from the language in force.
    void ApplyLanguage();

protected:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnClearLog();
    DECLARE_MESSAGE_MAP()

private:
    const UserSession* session_ = nullptr;
    CImageList icons_;
};
