// The recording schedule dialog: lists the main window's schedules and adds, changes and deletes
// them in place, each change at once under the main window's schedule lock. A deleted schedule's
// id is sent to the main window first (WM_SCHEDULE_DELETED), so that devices drop it.
#pragma once

#include <vector>

#include "afxwin.h"
#include "core/registry_references.h"
#include "schedule_wnd.h"

// To the main window before a schedule goes: wParam its id.
constexpr UINT WM_SCHEDULE_DELETED = 0x421;

// The id of a schedule added at `tick`: the tick count unless it is 0 or in use, else the
// largest id + 1 (never 0 and never another's).
int NewScheduleId(const std::vector<ScheduleTable>& schedules, DWORD tick);

class CScheduleConfig : public CDialog {
public:
    explicit CScheduleConfig(CWnd* pParent = nullptr);

    // The main window's schedules and the lock its readers take; set before DoModal.
    void SetSchedules(std::vector<ScheduleTable>* schedules, CCriticalSection* lock);

    CListCtrl m_list;
    CScheduleWnd m_grid;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnAdd();
    afx_msg void OnSave();
    afx_msg void OnDelete();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CString TrimmedName();
    // Another schedule than `except` (an index, -1 none) has the name (letter case counts).
    bool NameTaken(const CString& name, int except) const;
    bool CurrentInside() const;
    void EnableEditing(bool enable);
    void ClearGrid();

    std::vector<ScheduleTable>* schedules_ = nullptr;  // the main window's
    CCriticalSection* lock_ = nullptr;
    int current_ = -1;
};
